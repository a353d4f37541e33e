#pragma once
// banner.txt: the banner as 7 lines of UTF-8, in the pack's code page.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "data/codepage.h"
#include "kit/faults.h"

namespace kit {

inline constexpr std::string_view kBannerFile = "banner.txt";
inline constexpr std::size_t kBannerCells = 7 * 80;
using BannerCells = std::array<std::uint8_t, kBannerCells>;

// 7 lines of at most 80 characters, space-padded.
BannerCells ConvertPlainBanner(std::string_view utf8, const data::CodePageTable& table,
                               Faults& faults);

}  // namespace kit
