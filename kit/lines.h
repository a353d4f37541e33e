#pragma once
// UTF-8 lines into a code page's codes: what every text file of a pack goes through.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/codepage.h"
#include "kit/faults.h"

namespace kit {

using Line = std::vector<std::uint8_t>;  // codes of one line, without padding

// UTF-8 lines into codes of `table`: LF or CR LF line ends, a first byte order mark
// skipped, tabs to the next multiple of 8, at most `columns` characters a line.
std::vector<Line> ConvertLines(std::string_view utf8, std::string_view file,
                               const data::CodePageTable& table, std::size_t columns,
                               Faults& faults);

// A part of a line that starts at `place` into codes of `table`, as ConvertLines does, of
// any length: its caller bounds it.
Line ConvertPart(std::string_view utf8, std::string_view file, Place place,
                 const data::CodePageTable& table, Faults& faults);

// Calls take(line, number) for each line without its LF (and CR before it).
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    take(line, ++number);
    start = end + 1;
  }
}

// Why `letter` cannot be shown: a control character, or one the code page lacks.
std::string Unshown(char32_t letter);

}  // namespace kit
