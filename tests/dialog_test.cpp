/*
 * Runs the dialog box, the centred line and the bar menu on a headless machine and inspects the
 * character and attribute bytes they leave on its text screen. The parameterised tests first fill
 * the screen with known values, make one call and then check every cell, so a write in the wrong
 * place fails as surely as a missing one. The box and the line share state: drawing leaves the
 * inner origin in the program, and a line takes its row from there. The menu is driven by a hook
 * on the key wait, which feeds the keys and notes the lit bar.
 */
#include "screen/dialog.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using testing_support::CharByte;
using testing_support::HeadlessProgram;
using testing_support::kCells;
using testing_support::MatchesGolden;

// The result is built from the string's own address, so keep the string alive until the drawing
// call returns.
screen::Text AsText(const std::string& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// A screen where every cell differs from its neighbours and no attribute is one the
// dialogs use, so that every stray or missing write shows.
void MarkScreen(HeadlessProgram& run) {
  // A row of 80 cells is five runs of 16 attributes, so a column has one attribute all the way
  // down. The character tells the rows apart: 80 % 26 = 2, so column 0 shows 'A' in row 0 and 'C'
  // in row 1.
  for (int cell = 0; cell < kCells; ++cell) {
    run.machine.video.screen[CharByte(cell)] = static_cast<std::uint8_t>('A' + cell % 26);
    run.machine.video.screen[CharByte(cell) + 1] = static_cast<std::uint8_t>(0x40 + cell % 16);
  }
}

// ---------------------------------------------------------------------------
// DrawDialog

struct BoxCase {
  const char* name;  // also the golden file's: dialog_<name>
  // The size inside the frame. The box is two columns and two rows larger, and the shadow comes on
  // top of that.
  std::uint8_t inner_width, inner_height;
  std::string title;
  // The column and row expected in the program afterwards: the first cell inside the frame.
  int text_column, text_row;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const BoxCase& box, std::ostream* out) { *out << box.name; }

class DrawDialogCases : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DrawDialogCases, DrawsBoxShadowAndTitleAndNothingElse) {
  const BoxCase& box = GetParam();
  HeadlessProgram run;
  MarkScreen(run);

  screen::DrawDialog(run.program, box.inner_width, box.inner_height, AsText(box.title));

  // The golden screen holds the whole marked background, so it also proves that the cells around
  // the box and its shadow kept their values.
  EXPECT_TRUE(MatchesGolden(run.machine.video.screen, std::string("dialog_") + box.name));
  EXPECT_EQ(run.program.DialogTextColumn, box.text_column);
  EXPECT_EQ(run.program.DialogTextRow, box.text_row);
}

// The expected origins follow from centring on 80 by 25 cells, rounded down. For the first case 40
// + 2 = 42 columns leave 38, so the frame starts in column 19 and the text in 20; 9 + 2 = 11 rows
// leave 14, so the frame starts in row 7 and the text in 8.
INSTANTIATE_TEST_SUITE_P(
    Boxes, DrawDialogCases,
    ::testing::Values(
        // The two dialogs of the viewer: columns 19-60, rows 7-17; columns 25-54, rows 8-16.
        BoxCase{"information", 40, 9, "Informacja", 20, 8},
        BoxCase{"sound", 28, 7, "Konfiguracja", 26, 9},
        // A title as wide as the box is written over both top corners.
        BoxCase{"title_covers_corners", 8, 3, "0123456789", 36, 11},
        // No bottom edge between the corners; odd free rows leave the extra one below.
        BoxCase{"no_inner_width", 0, 2, "ab", 40, 11},
        // No side edges; odd free columns leave the extra one on the right.
        BoxCase{"no_inner_height", 9, 0, "T", 35, 12},
        // The title is centred on the screen, not on the box: column 39, where the box's
        // own middle would give 38.
        BoxCase{"title_centred_on_screen", 9, 1, "ab", 35, 12}),
    [](const auto& param_info) { return param_info.param.name; });

// Restoring brings back the cells but must leave the two origin fields alone. The background has
// to be saved before the box is drawn, or the restore would bring back the box itself.
TEST(DrawDialog, InnerOriginSurvivesTheRestoreOfTheScreen) {
  HeadlessProgram run;
  screen::SaveDialogBackground(run.program);
  screen::DrawDialog(run.program, 28, 7, AsText("Konfiguracja"));
  screen::RestoreDialogBackground(run.program);
  EXPECT_EQ(run.program.DialogTextColumn, 26);
  EXPECT_EQ(run.program.DialogTextRow, 9);
}

// ---------------------------------------------------------------------------
// WriteDialogLine

struct LineCase {
  const char* name;
  // Both are signed and the line's row is their sum, so either may be negative as long as the sum
  // is a row of the screen.
  std::int8_t text_row, row_offset;
  int length;
  int column, row;  // where the line must start
};

void PrintTo(const LineCase& line, std::ostream* out) { *out << line.name; }

class WriteDialogLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(WriteDialogLineCases, CentresOnTheScreenAndWritesCharactersOnly) {
  const LineCase& line = GetParam();
  HeadlessProgram run;
  MarkScreen(run);
  const auto before = run.machine.video.screen;
  run.program.DialogTextRow = line.text_row;
  run.program.DialogTextColumn = 26;  // the box's inner column plays no part
  std::string text;
  // Small letters, while the marked screen has only capitals, so every character that is written
  // differs from the one it replaces.
  for (int i = 0; i < line.length; ++i) text += static_cast<char>('a' + i % 26);

  screen::WriteDialogLine(run.program, line.row_offset, AsText(text));

  // The cell number counted from the top left corner: column 24 of row 9 is 80 * 9 + 24 = 744.
  const int first = pc::kColumns * line.row + line.column;
  for (int cell = 0; cell < kCells; ++cell) {
    const bool in_line = cell >= first && cell < first + line.length;
    const std::uint8_t expected =
        in_line ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(cell - first)])
                : before[CharByte(cell)];
    ASSERT_EQ(run.machine.video.screen[CharByte(cell)], expected)
        << "column " << cell % pc::kColumns << " row " << cell / pc::kColumns;
    // Checked for the line's own cells too: the text takes on whatever colours lie beneath it.
    ASSERT_EQ(run.machine.video.screen[CharByte(cell) + 1], before[CharByte(cell) + 1])
        << "attribute of column " << cell % pc::kColumns << " row " << cell / pc::kColumns;
  }
}

// The column is half of what the length leaves of 80, rounded down: 33 characters leave 47 and
// start in column 23, a single one in column 39. The row is the sum of the two offsets, as in -2 +
// 5 = 3.
INSTANTIATE_TEST_SUITE_P(Lines, WriteDialogLineCases,
                         ::testing::Values(LineCase{"key_line_32", 8, 1, 32, 24, 9},
                                           LineCase{"credit_line_33", 8, 6, 33, 23, 14},
                                           LineCase{"one_character", 9, 0, 1, 39, 9},
                                           LineCase{"wider_than_any_box", 9, 3, 60, 10, 12},
                                           LineCase{"whole_row", 8, 16, pc::kColumns, 0, 24},
                                           LineCase{"negative_offset", 8, -3, 10, 35, 5},
                                           LineCase{"back_to_row_0", 10, -10, 8, 36, 0},
                                           LineCase{"negative_origin", -2, 5, 33, 23, 3}),
                         [](const auto& param_info) { return param_info.param.name; });

// ---------------------------------------------------------------------------
// PickFromMenu

constexpr int kBarColumn = 30;
constexpr int kFirstRow = 10;
constexpr int kBarWidth = 12;
constexpr std::uint8_t kHighlight = 2;  // background colours: bars 20h and 50h
constexpr std::uint8_t kNormal = 5;
// Neither bar colour, so a cell the menu never coloured can be told from one it put back to
// normal.
constexpr std::uint8_t kUntouched = 0x4E;
constexpr int kNoBar = -1;

struct PickCase {
  const char* name;
  // The start index counts from 0 but the result from 1, so Enter on start index 2 returns 3. Esc
  // returns 255 wherever the bar is.
  std::uint8_t item_count, start_index;
  std::vector<std::uint8_t> keys;         // typed while the menu waits
  std::vector<std::uint8_t> typed_ahead;  // already waiting when the menu is called
  std::uint8_t result;
  int last_highlight;  // the bar lit when the last key was read
};

void PrintTo(const PickCase& pick, std::ostream* out) { *out << pick.name; }

class PickFromMenuCases : public ::testing::TestWithParam<PickCase> {
 protected:
  // The item whose bar is lit, when exactly its bar_width cells are lit; kNoBar otherwise.
  int LitItem() const {
    std::vector<int> lit;
    for (int cell = 0; cell < kCells; ++cell)
      if (run.machine.video.screen[CharByte(cell) + 1] == 16 * kHighlight) lit.push_back(cell);
    // The cells were gathered in ascending order, so the right number of them with the last one
    // bar width minus one after the first means one unbroken bar. For item 2 these are cells 990
    // to 1001 of row 12.
    if (lit.size() != kBarWidth) return kNoBar;
    const int row = lit.front() / pc::kColumns;
    if (lit.front() % pc::kColumns != kBarColumn || lit.back() != lit.front() + kBarWidth - 1)
      return kNoBar;
    return row - kFirstRow;
  }

  HeadlessProgram run;
};

TEST_P(PickFromMenuCases, ReturnsTheChosenItemAndLeavesNoBarLit) {
  const PickCase& pick = GetParam();
  for (int cell = 0; cell < kCells; ++cell) {
    run.machine.video.screen[CharByte(cell)] = 'x';
    run.machine.video.screen[CharByte(cell) + 1] = kUntouched;
  }
  auto& keyboard = run.machine.keyboard;
  keyboard.keys.assign(pick.typed_ahead.begin(), pick.typed_ahead.end());
  std::vector<int> lit_at_wait;
  std::vector<std::string> journal_at_first_wait;
  // Each call notes the bar lit at that moment. The first one also replaces the queue with the
  // case's keys and keeps a copy of the journal, which shows that the flush came before the menu
  // asked for a key.
  keyboard.on_key_wait = [&] {
    if (lit_at_wait.empty()) {
      journal_at_first_wait = run.machine.journal;
      keyboard.keys.assign(pick.keys.begin(), pick.keys.end());
    }
    lit_at_wait.push_back(LitItem());
  };

  const std::uint8_t result =
      screen::PickFromMenu(run.program, kBarColumn, kFirstRow, kBarWidth, pick.item_count,
                           pick.start_index, kHighlight, kNormal);

  EXPECT_EQ(result, pick.result);
  // Counts codes, not key presses: Down is two codes, so Down and Enter make three.
  EXPECT_EQ(keyboard.keys_read, pick.keys.size()) << "the menu must stop at Enter or Esc";
  EXPECT_EQ(journal_at_first_wait, std::vector<std::string>{"flush"});
  // The journal is unchanged since the first wait, so the menu flushes once and not again on its
  // way out.
  EXPECT_EQ(run.machine.journal, std::vector<std::string>{"flush"});
  for (std::size_t wait = 0; wait < lit_at_wait.size(); ++wait)
    ASSERT_NE(lit_at_wait[wait], kNoBar) << "no single bar lit at key wait " << wait;
  // Guards front() and back() below, which are undefined on an empty vector.
  ASSERT_FALSE(lit_at_wait.empty());
  EXPECT_EQ(lit_at_wait.front(), pick.start_index);
  EXPECT_EQ(lit_at_wait.back(), pick.last_highlight);

  // On return every bar the menu touched is in the normal colour, the last one included.
  for (int cell = 0; cell < kCells; ++cell) {
    const int column = cell % pc::kColumns, item = cell / pc::kColumns - kFirstRow;
    const std::uint8_t attribute = run.machine.video.screen[CharByte(cell) + 1];
    const bool on_a_bar = column >= kBarColumn && column < kBarColumn + kBarWidth && item >= 0 &&
                          item < pick.item_count;
    // A bar the selection never reached may still have its old colour, so both values pass on a
    // bar. Outside the bars only the old one does.
    ASSERT_TRUE(attribute == kUntouched || (on_a_bar && attribute == 16 * kNormal))
        << "column " << column << " row " << cell / pc::kColumns << " attribute " << +attribute;
    ASSERT_EQ(run.machine.video.screen[CharByte(cell)], 'x');
  }
  // The loop above would accept an untouched bar, so the last lit one is checked for the normal
  // colour by itself.
  for (int column = kBarColumn; column < kBarColumn + kBarWidth; ++column)
    EXPECT_EQ(run.AttrAt(column, kFirstRow + pick.last_highlight), 16 * kNormal);
}

// Extended keys as their two codes.
constexpr std::uint8_t X = pc::kExtendedKey;
using pc::kDelete, pc::kDown, pc::kEnd, pc::kEnter, pc::kEsc, pc::kF1, pc::kF10, pc::kHome,
    pc::kInsert, pc::kLeft, pc::kPageDown, pc::kPageUp, pc::kRight, pc::kUp;

// Moves stop at both ends: from index 2 of four items, three times Down stays at 3 and Enter
// returns 4. The arrows, Home and End count only behind the extended prefix, while Enter and Esc
// end the menu with or without it.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickFromMenuCases,
    ::testing::Values(
        PickCase{"enter_at_once", 4, 0, {kEnter}, {}, 1, 0},
        PickCase{"down_enter", 4, 0, {X, kDown, kEnter}, {}, 2, 1},
        PickCase{"down_down_enter", 4, 0, {X, kDown, X, kDown, kEnter}, {}, 3, 2},
        PickCase{"end_enter", 4, 0, {X, kEnd, kEnter}, {}, 4, 3},
        PickCase{"no_wrap_at_the_end", 4, 0, {X, kEnd, X, kDown, kEnter}, {}, 4, 3},
        PickCase{"down_past_the_last", 4, 2, {X, kDown, X, kDown, X, kDown, kEnter}, {}, 4, 3},
        PickCase{"no_wrap_at_the_start", 4, 0, {X, kUp, kEnter}, {}, 1, 0},
        PickCase{"up_from_the_third", 4, 2, {X, kUp, kEnter}, {}, 2, 1},
        PickCase{"home_from_the_last", 4, 3, {X, kHome, kEnter}, {}, 1, 0},
        PickCase{"start_index_is_the_default", 4, 2, {kEnter}, {}, 3, 2},
        PickCase{"esc_at_once", 4, 0, {kEsc}, {}, 255, 0},
        PickCase{"esc_after_moving", 4, 0, {X, kDown, X, kDown, kEsc}, {}, 255, 2},
        // 'H', 'P', 'G' and 'O' carry the scan codes of Up, Down, Home and End.
        PickCase{"plain_keys_ignored",
                 4,
                 1,
                 {'a', ' ', '2', kUp, kDown, kHome, kEnd, pc::kBackspace, pc::kTab, 0xA2, kEnter},
                 {},
                 2,
                 1},
        PickCase{"other_extended_keys_ignored",
                 4,
                 1,
                 {X, kLeft, X, kRight, X, kPageUp, X, kPageDown, X, kF1, X, kF10, X, kInsert, X,
                  kDelete, kEnter},
                 {},
                 2,
                 1},
        PickCase{"one_item_stays", 1, 0, {X, kUp, X, kDown, X, kHome, X, kEnd, kEnter}, {}, 1, 0},
        PickCase{"one_item_esc", 1, 0, {X, kEnd, kEsc}, {}, 255, 0},
        PickCase{"typed_ahead_enter_dropped", 4, 0, {X, kDown, kEnter}, {kEnter}, 2, 1},
        PickCase{"typed_ahead_moves_dropped", 4, 0, {kEnter}, {X, kDown, X, kDown, kEnter}, 1, 0},
        PickCase{"typed_ahead_esc_dropped", 4, 1, {X, kUp, kEnter}, {kEsc}, 1, 0},
        PickCase{"extended_enter", 4, 0, {X, kDown, X, kEnter}, {}, 2, 1},
        PickCase{"extended_esc", 4, 0, {X, kDown, X, kEsc}, {}, 255, 1}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
