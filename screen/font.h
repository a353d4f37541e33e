#pragma once
// The sheet's screen font, the ROM font, and the sheet's banner.

#include "core/program.h"

namespace screen {

// The banner zone's colours where a banner gives none of its own.
inline constexpr std::uint8_t kBannerForeground = platform::pc::kDarkGrey;
inline constexpr std::uint8_t kBannerBackground = platform::pc::kLightGrey;
inline constexpr std::uint8_t kBannerAttribute =
    static_cast<std::uint8_t>(16 * kBannerBackground + kBannerForeground);

void LoadScreenFont(core::Program& program);
void RestoreRomFont(core::Program& program);
void DrawBanner(core::Program& program);

}  // namespace screen
