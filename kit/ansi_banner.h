#pragma once
// banner.ans: a CP437 picture with ANSI colour sequences and cursor moves, as the
// scene's editors save it, interpreted into 7 rows of 80 cells by libvterm.

#include <cstdint>
#include <span>

#include "tools/pack_check.h"

namespace tools::pack {

struct AnsiBanner {
  BannerCells codes;    // in the pack's code page
  BannerCells colours;  // attribute bytes
};

inline constexpr std::string_view kAnsiBannerFile = "banner.ans";

AnsiBanner ConvertAnsiBanner(std::span<const std::uint8_t> file, const data::CodePageTable& table,
                             Faults& faults);

}  // namespace tools::pack
