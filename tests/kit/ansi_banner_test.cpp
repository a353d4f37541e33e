// banner.ans as the converter reads it: each case the file's bytes, then every cell of
// the banner that is not blank (its code and attribute) and the faults reported.

#include "kit/ansi_banner.h"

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

// Feeds small hand-written pictures to kit::ConvertAnsiBanner and compares the banner's cells and
// the reported faults with a table. Each AnsiCase holds the file's bytes, its visible cells as
// runs, and the fault lines. The test collects the cells that are not a light grey blank, row by
// row, splits the runs into single cells and compares the two lists in order, so a case must give
// its runs from top to bottom and left to right. Rows and columns of cells count from 0, those in
// escape sequences and faults from 1.
struct Cell {
  int row, column;
  std::uint8_t code, attribute;
  bool operator==(const Cell&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails. The int casts keep
// the bytes from printing as characters, and std::hex comes after row and column so that those
// stay decimal.
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "row " << cell.row << " column " << cell.column << ": code 0x" << std::hex
       << int{cell.code} << " attribute 0x" << int{cell.attribute};
}

// Cells side by side on a row, of one attribute.
struct CellRun {
  int row, column;
  // One byte for each cell, from `column` rightwards.
  std::string codes;
  std::uint8_t attribute;
};

struct AnsiCase {
  const char* name;
  std::string file;
  std::vector<CellRun> cells;  // the rest blank: a space, light grey on black
  std::vector<std::string> faults = {};
};

// Names a failing case by its name instead of dumping its bytes.
void PrintTo(const AnsiCase& ansi, std::ostream* out) { *out << ansi.name; }

// A picture that ends with the cursor under the banner's 7 rows.
std::string Picture(const std::string& bytes) { return bytes + "\x1B[8H"; }

// Sets the record's size field to the picture's real length, whatever the caller put there. A case
// that wants another fault in the record calls SauceTail itself, as SauceOfAnotherHeight does with
// 5 bytes: the x and the four of ESC [8H.
std::string WithSauce(const std::string& picture, SauceFields fields) {
  fields.picture_bytes = static_cast<std::uint32_t>(picture.size());
  return picture + SauceTail(fields);
}

// Stands before kAnsiCases because the table copies from it, and objects in one source file are
// initialised from top to bottom.
const std::string kComments[] = {"drawn for the party", "second line"};

// One case a line: the file, the cells it gives, the faults.
// clang-format off
const AnsiCase kAnsiCases[] = {
  {"PlainText",              Picture("ab"),                              {{0, 0, "ab", 0x07}}},
  {"Cp437Blocks",            Picture("\xDB\xB0"),                        {{0, 0, "\xDB\xB0", 0x07}}},
  {"Red",                    Picture("\x1B[31mr"),                       {{0, 0, "r", 0x04}}},
  {"Green",                  Picture("\x1B[32mg"),                       {{0, 0, "g", 0x02}}},
  {"Blue",                   Picture("\x1B[34mb"),                       {{0, 0, "b", 0x01}}},
  {"Background",             Picture("\x1B[44mx"),                       {{0, 0, "x", 0x17}}},
  {"BoldIsBright",           Picture("\x1B[1;33my"),                     {{0, 0, "y", 0x0E}}},
  {"BoldBlackIsDarkGrey",    Picture("\x1B[1;30mk"),                     {{0, 0, "k", 0x08}}},
  {"BrightForeground",       Picture("\x1B[92mg"),                       {{0, 0, "g", 0x0A}}},
  {"ResetWithZero",          Picture("\x1B[1;31;42ma\x1B[0mb"),           {{0, 0, "a", 0x2C}, {0, 1, "b", 0x07}}},
  {"ResetWithNothing",       Picture("\x1B[1;31mc\x1B[md"),               {{0, 0, "c", 0x0C}, {0, 1, "d", 0x07}}},
  {"ReverseSwapsTheColours", Picture("\x1B[31;44;7mx\x1B[27my"),          {{0, 0, "x", 0x41}, {0, 1, "y", 0x14}}},
  {"ReverseOfTheDefaults",   Picture("\x1B[7mx"),                        {{0, 0, "x", 0x70}}},
  {"BlinkDroppedWithoutIce", Picture("\x1B[5;44mx"),                     {{0, 0, "x", 0x17}}},
  {"BlinkBrightWithIce",     WithSauce(Picture("\x1B[5;44mx"), {.ice_colours = true}), {{0, 0, "x", 0x97}}},
  {"BrightBackgroundDark",   Picture("\x1B[104mx"),                      {{0, 0, "x", 0x17}}},
  {"CursorPlaced",           Picture("\x1B[3;5Hz"),                      {{2, 4, "z", 0x07}}},
  {"CursorSavedRestored",    Picture("\r\nab\x1B[s\r\n\r\ncd\x1B[uX"),     {{1, 0, "abX", 0x07}, {3, 0, "cd", 0x07}}},
  {"RestoreWithoutSave",     Picture("\r\n\r\nab\x1B[uX"),                 {{0, 0, "X", 0x07}, {2, 0, "ab", 0x07}}},
  {"SauceWithoutComments",   WithSauce(Picture("\x1B[31mx"), {}),          {{0, 0, "x", 0x04}}},
  {"SauceWithComments",      WithSauce(Picture("\x1B[31mx"), {.comments = {kComments[0], kComments[1]}}), {{0, 0, "x", 0x04}}},
  {"EndOfFileMarkNoSauce",   Picture("x") + "\x1Ay",                     {{0, 0, "x", 0x07}}},
  {"SequenceNotUnderstood",  Picture("ab\x1B[1q"),                       {{0, 0, "ab", 0x07}}, {"banner.ans:1:3: ANSI sequence \"ESC [1q\" is not understood"}},
  {"ColourBeyondSixteen",    Picture("\x1B[38;5;100mx"),                 {{0, 0, "x", 0x07}}, {"banner.ans:1:1: picture cell: a colour beyond the 16 of the text mode"}},
  {"SauceOfAnotherHeight",   Picture("x") + SauceTail({.picture_bytes = 5, .rows = 9}), {{0, 0, "x", 0x07}}, {"banner.ans:1:105: SAUCE record: the picture is 9 rows high; 7 expected"}},
  {"FewerThanSevenRows",     "one\r\n",                                  {{0, 0, "one", 0x07}}, {"banner.ans:2:1: the picture has 1 rows; the banner needs 7"}},
};
// clang-format on

class AnsiBannerFiles : public testing::TestWithParam<AnsiCase> {};

TEST_P(AnsiBannerFiles, GivesTheCellsAndFaults) {
  const AnsiCase& ansi = GetParam();
  kit::Faults faults;
  // The span takes its length from the string, so a zero byte inside a SAUCE record does not end
  // the file early.
  const auto banner = kit::ConvertAnsiBanner(
      std::span(reinterpret_cast<const std::uint8_t*>(ansi.file.data()), ansi.file.size()),
      data::kMazovia, faults);
  std::vector<Cell> shown;
  for (int row = 0; row < static_cast<int>(data::kBannerRows); ++row) {
    for (int column = 0; column < static_cast<int>(data::kTextColumns); ++column) {
      // Cells are stored row after row: CursorPlaced's z, at row 2 and column 4, is at 2 *
      // kTextColumns + 4.
      const auto at =
          static_cast<std::size_t>(row) * data::kTextColumns + static_cast<std::size_t>(column);
      const Cell cell{row, column, banner.codes[at], banner.colours[at]};
      // Both conditions count: a space on a coloured background is a shown cell too, and would
      // fail a case that does not list it.
      if (cell.code != ' ' || cell.attribute != 0x07) shown.push_back(cell);
    }
  }
  std::vector<Cell> expected;
  // The run {1, 0, "abX", 0x07} becomes the cells at columns 0, 1 and 2 of row 1, each with
  // attribute 0x07.
  for (const CellRun& run : ansi.cells) {
    for (std::size_t at = 0; at < run.codes.size(); ++at) {
      expected.push_back({run.row, run.column + static_cast<int>(at),
                          static_cast<std::uint8_t>(run.codes[at]), run.attribute});
    }
  }
  EXPECT_EQ(shown, expected);
  std::vector<std::string> described;
  for (const auto& fault : faults.list()) described.push_back(kit::Describe(fault));
  // Cases that list no faults expect an empty list, so an unexpected fault fails them as well.
  EXPECT_EQ(described, ansi.faults);
}

INSTANTIATE_TEST_SUITE_P(Kit, AnsiBannerFiles, testing::ValuesIn(kAnsiCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
