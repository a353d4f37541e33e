/*
 * Converts the credits with ConvertLines at the information dialog's width, then holds them to the
 * number of lines the dialog has room for.
 */
#include "kit/credits.h"

#include "data/blocks.h"

namespace kit {

std::vector<Line> ConvertCredits(std::string_view utf8, const data::CodePageTable& table,
                                 Faults& faults) {
  std::vector<Line> lines =
      ConvertLines(utf8, kCreditsFile, table, data::kInformationWidth, faults);
  if (lines.size() > data::kCreditLines) {
    // The fault stands at the first line too many.
    faults.Add(kCreditsFile, data::kCreditLines + 1, 1,
               "the information dialog has room for " + std::to_string(data::kCreditLines) +
                   " lines of credits; this file has " + std::to_string(lines.size()));
    // Cut even after the fault, so that callers never get more than kCreditLines.
    lines.resize(data::kCreditLines);
  }
  return lines;
}

}  // namespace kit
