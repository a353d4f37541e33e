#include "kit/credits.h"

#include "data/blocks.h"

namespace kit {

std::vector<Line> ConvertCredits(std::string_view utf8, const data::CodePageTable& table,
                                 Faults& faults) {
  std::vector<Line> lines =
      ConvertLines(utf8, kCreditsFile, table, data::kInformationWidth, faults);
  if (lines.size() > data::kCreditLines) {
    faults.Add(kCreditsFile, data::kCreditLines + 1, 1,
               "the information dialog has room for " + std::to_string(data::kCreditLines) +
                   " lines of credits; this file has " + std::to_string(lines.size()));
    lines.resize(data::kCreditLines);
  }
  return lines;
}

std::vector<Line> DefaultCredits(const data::CodePageTable& table, Faults& faults) {
  std::vector<Line> credits;
  for (const std::u8string_view credit : data::kDefaultCredits) {
    Faults found;
    const std::string_view utf8(reinterpret_cast<const char*>(credit.data()), credit.size());
    const auto lines = ConvertLines(utf8, kCreditsFile, table, data::kInformationWidth, found);
    if (!found.empty()) {
      faults.Add(kCreditsFile, 1, 1,
                 "missing, and the default credits are not in the font's code page");
      return {};
    }
    credits.push_back(lines.front());
  }
  return credits;
}

}  // namespace kit
