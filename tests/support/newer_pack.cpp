/*
 * Derives sheets from the built-in one in which texts carry a caller's mark, so that a test can
 * tell which sheet a viewer shows. MarkedSheet builds its lines and status row with MarkedLine and
 * MarkedStatus, so a test calling these with the same mark gets the very text to look for.
 */
#include "support/newer_pack.h"

#include <algorithm>

#include "data/codepage.h"
#include "data/pack_file.h"
#include "support/default_sheet.h"

namespace testing_support {
namespace {

std::vector<std::uint8_t> Codes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::string MarkedLine(const std::string& mark, int index) {
  std::string line = mark + " line " + std::to_string(index);
  // Pads or cuts to the full width: sheet.text holds its lines end to end with no separator, so
  // each must fill its row.
  line.resize(data::kTextColumns, ' ');
  return line;
}

std::string MarkedStatus(const std::string& mark) { return " " + mark + " status row"; }

data::Sheet MarkedSheet(const std::string& mark, int lines) {
  data::Sheet sheet = BuiltIn();
  sheet.text.clear();
  for (int index = 0; index < lines; ++index) {
    const std::string line = MarkedLine(mark, index);
    sheet.text.insert(sheet.text.end(), line.begin(), line.end());
  }
  const std::string banner = mark + " banner";
  // Blanked first, so that nothing of the built-in banner remains after a shorter text.
  std::fill(sheet.banner.begin(), sheet.banner.end(), ' ');
  std::copy(banner.begin(), banner.end(), sheet.banner.begin());
  sheet.texts[static_cast<std::size_t>(data::TextId::kStatus)] = Codes(MarkedStatus(mark));
  sheet.texts[static_cast<std::size_t>(data::TextId::kInformationTitle)] = Codes(mark + " info");
  sheet.texts[static_cast<std::size_t>(data::TextId::kSoundTitle)] = Codes(mark + " sound");
  sheet.credits = {Codes(mark + " credit one"), Codes(mark + " credit two")};
  // Code 0xDB, the full block, drawn as a checkerboard.
  for (std::size_t line = 0; line < 16; ++line)
    sheet.font[0xDB * 16 + line] = line % 2 == 0 ? 0xAA : 0x55;
  sheet.code_page = data::kCp437;
  return sheet;
}

std::vector<std::uint8_t> PackFileOf(const data::Sheet& sheet) {
  return data::WritePackFile(sheet);
}

}  // namespace testing_support
