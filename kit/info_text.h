#pragma once
// info.txt: the information sheet, 1 to 32,767 lines of UTF-8.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/codepage.h"
#include "kit/faults.h"

namespace kit {

inline constexpr std::string_view kInfoFile = "info.txt";

// The sheet as lines of 80 codes, space-padded.
std::vector<std::uint8_t> ConvertInfoText(std::string_view utf8, const data::CodePageTable& table,
                                          Faults& faults);

}  // namespace kit
