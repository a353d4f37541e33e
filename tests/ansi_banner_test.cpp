// banner.ans as the converter reads it: each case the file's bytes, then every cell of
// the banner that is not blank (its code and attribute) and the faults reported.

#include "tools/ansi_banner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "support/sauce_record.h"

namespace {

using testing_support::SauceFields;
using testing_support::SauceTail;

// A case's expected cells and those gathered from the converted banner meet as vectors of this
// type, so one comparison covers position, code and attribute. The attribute has the background in
// its high four bits and the foreground in the low four: 0x17 is light grey on blue.
struct Cell {
  int row, column;
  std::uint8_t code, attribute;
  bool operator==(const Cell&) const = default;
};

// The int{} conversions matter: a std::uint8_t goes to a stream as a character, so code 0xDB would
// print as a raw byte.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "row " << cell.row << " column " << cell.column << ": code 0x" << std::hex
       << int{cell.code} << " attribute 0x" << int{cell.attribute};
}

struct AnsiCase {
  const char* name;
  std::string file;
  // Listed row by row and left to right, the order in which the test gathers them, since the
  // vectors are compared element by element.
  std::vector<Cell> cells;  // the rest blank: a space, light grey on black
  // Left empty, it demands that the conversion report no fault at all.
  std::vector<std::string> faults = {};
};

void PrintTo(const AnsiCase& ansi, std::ostream* out) { *out << ansi.name; }

// A picture that ends with the cursor under the banner's 7 rows.
std::string Picture(const std::string& bytes) { return bytes + "\x1B[8H"; }

// Overwrites picture_bytes in its own copy of the fields with the true size, cursor sequence
// included, so a value set by a case is lost here. The case with 9 rows calls SauceTail itself and
// gives 5: one byte for the x, four for ESC [8H.
std::string WithSauce(const std::string& picture, SauceFields fields) {
  fields.picture_bytes = static_cast<std::uint32_t>(picture.size());
  return picture + SauceTail(fields);
}

// ANSI numbers red 1 and blue 4, the text mode the other way round, so ESC [31m gives 0x04 and ESC
// [34m gives 0x01. Bold adds 8 to the foreground: 1;31;42 is 4 + 8 on green 2, or 0x2C. Reverse
// turns 0x14 into 0x41. Blink sets the top bit only with ice colours, making 0x17 into 0x97.
const AnsiCase kAnsiCases[] = {
    {"PlainText", Picture("ab"), {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}}},
    {"Cp437Blocks", Picture("\xDB\xB0"), {{0, 0, 0xDB, 0x07}, {0, 1, 0xB0, 0x07}}},
    {"Foregrounds",
     Picture("\x1B[31mr\x1B[32mg\x1B[34mb\x1B[37mw"),
     {{0, 0, 'r', 0x04}, {0, 1, 'g', 0x02}, {0, 2, 'b', 0x01}, {0, 3, 'w', 0x07}}},
    {"Background", Picture("\x1B[44mx"), {{0, 0, 'x', 0x17}}},
    {"BoldIsBright", Picture("\x1B[1;33my\x1B[1;30mk"), {{0, 0, 'y', 0x0E}, {0, 1, 'k', 0x08}}},
    {"BrightForeground", Picture("\x1B[92mg"), {{0, 0, 'g', 0x0A}}},
    {"ResetToTheDefault",
     Picture("\x1B[1;31;42ma\x1B[0mb\x1B[1;31mc\x1B[md"),
     {{0, 0, 'a', 0x2C}, {0, 1, 'b', 0x07}, {0, 2, 'c', 0x0C}, {0, 3, 'd', 0x07}}},
    {"ReverseSwapsTheColours",
     Picture("\x1B[31;44;7mx\x1B[27my"),
     {{0, 0, 'x', 0x41}, {0, 1, 'y', 0x14}}},
    {"ReverseOfTheDefaults", Picture("\x1B[7mx"), {{0, 0, 'x', 0x70}}},
    {"BlinkDroppedWithoutIce", Picture("\x1B[5;44mx"), {{0, 0, 'x', 0x17}}},
    {"BlinkABrightBackgroundWithIce",
     WithSauce(Picture("\x1B[5;44mx"), {.ice_colours = true}),
     {{0, 0, 'x', 0x97}}},
    {"BrightBackgroundWithoutIceIsDark", Picture("\x1B[104mx"), {{0, 0, 'x', 0x17}}},
    {"CursorPlaced", Picture("\x1B[3;5Hz"), {{2, 4, 'z', 0x07}}},
    {"CursorSavedAndRestored",
     Picture("\r\nab\x1B[s\r\n\r\ncd\x1B[uX"),
     {{1, 0, 'a', 0x07},
      {1, 1, 'b', 0x07},
      {1, 2, 'X', 0x07},
      {3, 0, 'c', 0x07},
      {3, 1, 'd', 0x07}}},
    {"RestoreWithoutSaveGoesHome",
     Picture("\r\n\r\nab\x1B[uX"),
     {{0, 0, 'X', 0x07}, {2, 0, 'a', 0x07}, {2, 1, 'b', 0x07}}},
    {"SauceWithoutComments", WithSauce(Picture("\x1B[31mx"), {}), {{0, 0, 'x', 0x04}}},
    {"SauceWithComments",
     WithSauce(Picture("\x1B[31mx"), {.comments = {"drawn for the party", "second line"}}),
     {{0, 0, 'x', 0x04}}},
    {"EndOfFileMarkWithoutSauce", Picture("x") + "\x1Ay", {{0, 0, 'x', 0x07}}},
    {"SequenceNotUnderstood",
     Picture("ab\x1B[1q"),
     {{0, 0, 'a', 0x07}, {0, 1, 'b', 0x07}},
     {"banner.ans:1:3: ANSI sequence \"ESC [1q\" is not understood"}},
    {"ColourBeyondTheTextMode",
     Picture("\x1B[38;5;100mx"),
     {{0, 0, 'x', 0x07}},
     {"banner.ans:1:1: picture cell: a colour beyond the 16 of the text mode"}},
    {"SauceOfAnotherHeightIsAFault",
     Picture("x") + SauceTail({.picture_bytes = 5, .rows = 9}),
     {{0, 0, 'x', 0x07}},
     {"banner.ans:1:105: SAUCE record: the picture is 9 rows high; 7 expected"}},
    {"FewerThanSevenRows",
     "one\r\n",
     {{0, 0, 'o', 0x07}, {0, 1, 'n', 0x07}, {0, 2, 'e', 0x07}},
     {"banner.ans:2:1: the picture has 1 rows; the banner needs 7"}},
};

class AnsiBannerFiles : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiBannerFiles, GivesTheCellsAndFaults) {
  const AnsiCase& ansi = GetParam();
  tools::pack::Faults faults;
  // The cells are checked even where faults are expected, so the converter has to return what it
  // could read beside its faults.
  const auto banner = tools::pack::ConvertAnsiBanner(
      std::span(reinterpret_cast<const std::uint8_t*>(ansi.file.data()), ansi.file.size()),
      data::kMazovia, faults);
  std::vector<Cell> shown;
  for (int row = 0; row < static_cast<int>(data::kBannerRows); ++row) {
    for (int column = 0; column < static_cast<int>(data::kTextColumns); ++column) {
      const auto at =
          static_cast<std::size_t>(row) * data::kTextColumns + static_cast<std::size_t>(column);
      const Cell cell{row, column, banner.codes[at], banner.colours[at]};
      // A space is blank only in the default attribute; one on a coloured background would count
      // as an extra cell.
      if (cell.code != ' ' || cell.attribute != 0x07) shown.push_back(cell);
    }
  }
  EXPECT_EQ(shown, ansi.cells);
  std::vector<std::string> described;
  for (const auto& fault : faults.list()) described.push_back(tools::pack::Describe(fault));
  EXPECT_EQ(described, ansi.faults);
}

INSTANTIATE_TEST_SUITE_P(Kit, AnsiBannerFiles, testing::ValuesIn(kAnsiCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
