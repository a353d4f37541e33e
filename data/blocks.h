#pragma once
// The three blocks built into the program, and the ROM font that the window
// target draws with before the screen font is loaded and after it is gone.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/pc.h"

namespace data {

inline constexpr std::size_t kTextLines = 606;
inline constexpr std::size_t kTextColumns = 80;
inline constexpr std::size_t kBannerRows = 7;

// 256 glyphs of 16 scan lines, bit 7 leftmost: code page 437 with the Polish letters.
std::span<const std::uint8_t, platform::pc::kFontBytes> ScreenFont();
// The same font as the adapter has it: code page 437 at all 256 positions.
std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont();
// 7 rows of 80 character codes.
std::span<const std::uint8_t, kBannerRows * kTextColumns> BannerBlock();
// 606 lines of 80 Mazovia codes, space-padded, no line ends.
std::span<const std::uint8_t, kTextLines * kTextColumns> InfoText();

}  // namespace data
