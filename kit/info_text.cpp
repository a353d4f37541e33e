#include "kit/info_text.h"

#include <algorithm>

#include "data/blocks.h"
#include "kit/lines.h"

namespace kit {

std::vector<std::uint8_t> ConvertInfoText(std::string_view utf8, const data::CodePageTable& table,
                                          Faults& faults) {
  const std::vector<Line> lines = ConvertLines(utf8, kInfoFile, table, data::kTextColumns, faults);
  if (lines.empty()) faults.Add(kInfoFile, 1, 1, "the text has no lines");
  if (lines.size() > data::kMostTextLines) {
    faults.Add(kInfoFile, data::kMostTextLines + 1, 1,
               "the text has " + std::to_string(lines.size()) + " lines; at most " +
                   std::to_string(data::kMostTextLines) + " can be shown");
  }
  std::vector<std::uint8_t> codes;
  codes.reserve(std::min(lines.size(), data::kMostTextLines) * data::kTextColumns);
  for (std::size_t line = 0; line < lines.size() && line < data::kMostTextLines; ++line) {
    Line padded = lines[line];
    padded.resize(data::kTextColumns, ' ');
    codes.insert(codes.end(), padded.begin(), padded.end());
  }
  return codes;
}

}  // namespace kit
