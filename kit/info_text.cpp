#include "kit/info_text.h"

#include <algorithm>

#include "data/blocks.h"
#include "kit/lines.h"

namespace kit {

namespace {

// The lines of `text` as ForEachLine counts them, and where the `kept`th ends.
struct LineCount {
  std::size_t lines = 0;
  std::size_t kept_bytes = 0;
};
LineCount CountLines(std::string_view text, std::size_t kept) {
  LineCount count;
  for (std::size_t start = 0; start < text.size(); ++count.lines) {
    const std::size_t end = text.find('\n', start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (count.lines < kept) count.kept_bytes = start;
  }
  return count;
}

}  // namespace

std::vector<std::uint8_t> ConvertInfoText(std::string_view utf8, const data::CodePageTable& table,
                                          Faults& faults) {
  // Only the lines that can be shown are converted: a file of line ends alone holds
  // millions, each a line kept in memory.
  const LineCount count = CountLines(utf8, data::kMostTextLines);
  const std::vector<Line> lines =
      ConvertLines(utf8.substr(0, count.kept_bytes), kInfoFile, table, data::kTextColumns, faults);
  if (lines.empty()) faults.Add(kInfoFile, 1, 1, "the text has no lines");
  if (count.lines > data::kMostTextLines) {
    faults.Add(kInfoFile, data::kMostTextLines + 1, 1,
               "the text has " + std::to_string(count.lines) + " lines; at most " +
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
