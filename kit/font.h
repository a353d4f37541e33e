#pragma once
// font.f16: the pack's own 8x16 screen font, drawn in its code page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/faults.h"
#include "kit/settings.h"

namespace kit {

inline constexpr std::string_view kFontFile = "font.f16";

// The font's bytes, or none for a pack without one: then the project's font serves,
// which has only Mazovia's and code page 437's letters.
std::optional<std::vector<std::uint8_t>> ConvertFont(const std::optional<std::string>& file,
                                                     const Settings& settings, Faults& faults);

}  // namespace kit
