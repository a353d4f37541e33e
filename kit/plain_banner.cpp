/*
 * Turns the banner's text into one fixed block of code page bytes, row after row, and fills it
 * even when the number of lines is a fault.
 */
#include "kit/plain_banner.h"

#include <algorithm>
#include <vector>

#include "data/blocks.h"
#include "kit/lines.h"

namespace kit {

BannerCells ConvertPlainBanner(std::string_view utf8, const data::CodePageTable& table,
                               Faults& faults) {
  const std::vector<Line> lines =
      ConvertLines(utf8, kBannerFile, table, data::kTextColumns, faults);
  if (lines.size() != data::kBannerRows) {
    faults.Add(kBannerFile, std::min(lines.size(), data::kBannerRows) + 1, 1,
               "the banner has " + std::to_string(lines.size()) + " lines; it must have " +
                   std::to_string(data::kBannerRows));
  }
  BannerCells cells;
  // Short lines and missing rows stay blank, as the copy writes only the characters there are.
  cells.fill(' ');
  for (std::size_t row = 0; row < lines.size() && row < data::kBannerRows; ++row)
    std::copy(lines[row].begin(), lines[row].end(), cells.begin() + row * data::kTextColumns);
  return cells;
}

}  // namespace kit
