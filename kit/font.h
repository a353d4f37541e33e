#pragma once
// font.f16: the pack's own 8x16 screen font, drawn in its code page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/faults.h"

namespace kit {

inline constexpr std::string_view kFontFile = "font.f16";

// The font's bytes, or none for a pack without one: then the project's font drawn in
// the pack's code page serves (data/screen_font.inc, rom_font.inc, cp852_font.inc).
std::optional<std::vector<std::uint8_t>> ConvertFont(const std::optional<std::string>& file,
                                                     Faults& faults);

}  // namespace kit
