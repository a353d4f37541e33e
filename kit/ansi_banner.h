#pragma once
// banner.ans: a CP437 picture with ANSI colour sequences and cursor moves, as the
// scene's editors save it, interpreted into 7 rows of 80 cells by libvterm, and the
// SAUCE record that may end it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "data/codepage.h"
#include "kit/faults.h"
#include "kit/plain_banner.h"

namespace kit {

struct AnsiBanner {
  BannerCells codes;    // in the pack's code page
  BannerCells colours;  // attribute bytes
};

inline constexpr std::string_view kAnsiBannerFile = "banner.ans";

AnsiBanner ConvertAnsiBanner(std::span<const std::uint8_t> file, const data::CodePageTable& table,
                             Faults& faults);

// The SAUCE record at the end of an ANSI file, and where the picture itself ends.
struct Sauce {
  std::uint16_t width = 0;   // TInfo1, 0 when not given
  std::uint16_t height = 0;  // TInfo2
  bool ice_colours = false;  // TFlags bit 0: bit 7 of an attribute is a bright background
};
struct SauceRead {
  std::optional<Sauce> sauce;
  std::size_t picture_bytes = 0;  // before the end-of-file mark, comments and record
};
SauceRead ReadSauce(std::span<const std::uint8_t> file, std::string_view name, Faults& faults);

}  // namespace kit
