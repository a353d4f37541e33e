/*
 * Runs the drawing, cursor, keyboard and screen-saving calls on an in-memory machine, then reads
 * back its video bytes, journal and heap. The fixture gives each test a fresh machine with a blank
 * screen; a test draws through the program and compares the changed cells with the expected ones.
 * Both lists are in ascending cell order and compared whole, so a cell painted outside the target
 * fails just as a missed one does. The last test runs the whole program on a small heap instead.
 */
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "platform/pc.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using testing_support::CharByte;
using testing_support::HeadlessProgram;
using testing_support::kCells;

class Primitives : public ::testing::Test {
 protected:
  // Cells whose character or attribute differ from the blank user screen.
  std::vector<int> ChangedCells() const {
    std::vector<int> changed;
    for (int cell = 0; cell < kCells; ++cell) {
      if (run.machine.video.screen[CharByte(cell)] != pc::kBlankCharacter ||
          run.machine.video.screen[CharByte(cell) + 1] != pc::kBlankAttribute)
        changed.push_back(cell);
    }
    return changed;
  }
  // Counts on in linear cell order without stopping at column 79, so a run may enter the next row:
  // Cells(75, 3, 10) gives 315 to 324.
  static std::vector<int> Cells(int first_column, int row, int count) {
    std::vector<int> cells;
    for (int i = 0; i < count; ++i) cells.push_back(pc::kColumns * row + first_column + i);
    return cells;
  }

  HeadlessProgram run;
  // Bound to a member of run, so run has to be declared first: members are initialised in
  // declaration order.
  core::Program& program = run.program;
};

TEST(Attribute, CombinesForegroundAndBackground) {
  // The background goes in the high four bits and the foreground in the low four: 7 * 16 + 8 is
  // 0x78.
  EXPECT_EQ(screen::MakeAttribute(8, 7), 0x78);
  EXPECT_EQ(screen::MakeAttribute(15, 1), 0x1F);
  EXPECT_EQ(screen::MakeAttribute(0, 3), 0x30);
  EXPECT_EQ(screen::MakeAttribute(15, 16), 0x0F);  // the low byte of the sum
}

struct AreaCase {
  const char* name;
  std::uint8_t first_column, first_row, last_column, last_row;
  // Must be ascending, because the test collects the cleared cells in that order and compares
  // element by element.
  std::vector<int> expected_cells;
};

class FillAreaCases : public Primitives, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(FillAreaCases, ClearsExactlyTheRectangle) {
  const AreaCase& area = GetParam();
  // Mark the screen first so that cleared cells show as spaces with the new attribute.
  for (int cell = 0; cell < kCells; ++cell) run.machine.video.screen[CharByte(cell)] = '#';
  screen::FillArea(program, area.first_column, area.first_row, area.last_column, area.last_row,
                   pc::kYellow, pc::kRed);
  std::vector<int> cleared;
  // Each cell must be in one of two states, so a half-written one, such as a space that kept its
  // old attribute, stops the test. Yellow (14) on red (4) gives 4 * 16 + 14, which is 0x4E.
  for (int cell = 0; cell < kCells; ++cell) {
    const bool is_cleared = run.machine.video.screen[CharByte(cell)] == ' ' &&
                            run.machine.video.screen[CharByte(cell) + 1] == 0x4E;
    const bool is_untouched = run.machine.video.screen[CharByte(cell)] == '#' &&
                              run.machine.video.screen[CharByte(cell) + 1] == pc::kBlankAttribute;
    ASSERT_TRUE(is_cleared || is_untouched) << "cell " << cell;
    if (is_cleared) cleared.push_back(cell);
  }
  EXPECT_EQ(cleared, area.expected_cells);
}

std::vector<int> AllCells() {
  std::vector<int> cells(kCells);
  std::iota(cells.begin(), cells.end(), 0);
  return cells;
}

// Bounds are inclusive: equal ones give one cell, and a last bound below the first gives none.
// Columns past 79 are not clipped, so column 250 of row 0 is cell 250, which lies in row 3 at
// column 10.
INSTANTIATE_TEST_SUITE_P(
    Areas, FillAreaCases,
    ::testing::Values(
        AreaCase{"columns_reversed", 10, 2, 9, 4, {}}, AreaCase{"rows_reversed", 0, 5, 79, 4, {}},
        AreaCase{"one_cell", 33, 12, 33, 12, {80 * 12 + 33}},
        AreaCase{
            "two_by_two", 78, 23, 79, 24, {80 * 23 + 78, 80 * 23 + 79, 80 * 24 + 78, 80 * 24 + 79}},
        AreaCase{"whole_screen", 0, 0, 79, 24, AllCells()},
        // A last column of 255 is reached and the counter stops there.
        AreaCase{"up_to_column_255", 250, 0, 255, 0, {250, 251, 252, 253, 254, 255}}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Primitives, PaintSpanSetsAttributesOnly) {
  run.machine.video.screen[CharByte(pc::kColumns * 3 + 5)] = 'Q';
  screen::PaintSpan(program, 5, 3, 1, pc::kBlack, pc::kLightGrey);
  EXPECT_EQ(run.CharAt(5, 3), 'Q');
  EXPECT_EQ(run.AttrAt(5, 3), 0x70);
  EXPECT_EQ(ChangedCells(), Cells(5, 3, 1));
}

TEST_F(Primitives, PaintSpanWholeRow) {
  screen::PaintSpan(program, 0, 24, pc::kColumns, pc::kBlack, pc::kLightGrey);
  EXPECT_EQ(ChangedCells(), Cells(0, 24, pc::kColumns));
}

TEST_F(Primitives, PaintSpanCountZeroPaintsNothing) {
  // 5 + 0 - 1 puts the last column at 4, before the first, so the span is empty.
  screen::PaintSpan(program, 5, 3, 0, pc::kBlack, pc::kLightGrey);
  EXPECT_TRUE(ChangedCells().empty());
}

TEST_F(Primitives, PaintSpanLastColumnWrapsInEightBits) {
  // 250 + 10 - 1 is 3 in eight bits: the first column is past the last, nothing is painted.
  screen::PaintSpan(program, 250, 0, 10, pc::kBlack, pc::kLightGrey);
  EXPECT_TRUE(ChangedCells().empty());
  // 250 + 6 - 1 is 255: reached, and the counter stops there instead of wrapping.
  screen::PaintSpan(program, 250, 0, 6, pc::kBlack, pc::kLightGrey);
  EXPECT_EQ(ChangedCells(), Cells(250, 0, 6));
}

TEST_F(Primitives, WriteTextAtKeepsAttributes) {
  std::array<std::uint8_t, pc::kColumns> line;
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>('A' + i % 26);
  // Painted before the text is written, because the attribute checked below, 1 * 16 + 15 or 0x1F,
  // has to outlive the write.
  screen::PaintSpan(program, 0, 9, pc::kColumns, pc::kWhite, pc::kBlue);
  screen::WriteTextAt(program, 0, 9, line);
  for (int column = 0; column < pc::kColumns; ++column) {
    EXPECT_EQ(run.CharAt(column, 9), line[static_cast<std::size_t>(column)]);
    EXPECT_EQ(run.AttrAt(column, 9), 0x1F);
  }
  EXPECT_EQ(ChangedCells(), Cells(0, 9, pc::kColumns));
}

TEST_F(Primitives, WriteTextAtRunsOnIntoTheNextRow) {
  const std::array<std::uint8_t, 10> text = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  screen::WriteTextAt(program, 75, 3, text);
  EXPECT_EQ(run.RowChars(3).substr(75), "01234");
  EXPECT_EQ(run.RowChars(4).substr(0, 5), "56789");
  EXPECT_EQ(ChangedCells(), Cells(75, 3, 10));
}

TEST_F(Primitives, PutCharAndPutAttrTouchOneByteEach) {
  screen::PutCharAt(program, 79, 24, 0xDB);
  screen::PutAttrAt(program, 0, 0, 0x4E);
  EXPECT_EQ(run.CharAt(79, 24), 0xDB);
  EXPECT_EQ(run.AttrAt(79, 24), 0x07);
  EXPECT_EQ(run.CharAt(0, 0), ' ');
  EXPECT_EQ(run.AttrAt(0, 0), 0x4E);
}

TEST_F(Primitives, CursorShapes) {
  screen::HideCursor(program);
  screen::RestoreCursor(program);
  EXPECT_EQ(run.machine.journal, (platform::headless::Journal{"cursor 20 00", "cursor 06 07"}));
}

TEST_F(Primitives, FlushDropsKeysTypedAhead) {
  // The last two bytes form one extended key. The flush has to take both, or the read below would
  // return a leftover instead of 'z'.
  run.Type({'a', 'b', pc::kExtendedKey, pc::kF1});
  screen::FlushKeyboard(program);
  run.Type({'z'});
  EXPECT_EQ(screen::ReadKey(program), 'z');
}

TEST_F(Primitives, SlotsGiveBackScreenAndHeap) {
  // Fills characters and attributes with a pattern that repeats every 251 bytes; a row is 160, so
  // a copy shifted by a row would not match.
  for (std::size_t offset = 0; offset < pc::kScreenBytes; ++offset)
    run.machine.video.screen[offset] = static_cast<std::uint8_t>(offset * 7 % 251);
  const auto before = run.machine.video.screen;
  const std::size_t heap_before = run.machine.heap.free_bytes();
  screen::SaveUserScreen(program);
  screen::SaveDialogBackground(program);
  EXPECT_EQ(run.machine.heap.free_bytes(), heap_before - 8000);
  screen::FillArea(program, 0, 0, 79, 24, pc::kWhite, pc::kBlue);
  // The slots are given back in the reverse of the order they were taken. Nothing was drawn
  // between the two saves, so both hold the same picture; the fill after this restore makes the
  // second one prove that it writes the screen too.
  screen::RestoreDialogBackground(program);
  EXPECT_EQ(run.machine.video.screen, before);
  screen::FillArea(program, 3, 3, 40, 20, pc::kBlack, pc::kCyan);
  screen::RestoreUserScreen(program);
  EXPECT_EQ(run.machine.video.screen, before);
  EXPECT_EQ(run.machine.heap.free_bytes(), heap_before);
  EXPECT_EQ(program.DialogBackground, nullptr);
  EXPECT_EQ(program.UserScreen, nullptr);
}

TEST(HeapOverflow, ASlotTooBigForTheHeapEndsWithError203) {
  // One byte less than the 80 * 25 * 2, or 4000, that a saved screen takes.
  HeadlessProgram run(3999);
  const auto before = run.machine.video.screen;
  EXPECT_EQ(run.Run(), pc::kExitHeapOverflow);
  EXPECT_EQ(run.machine.console.output, "Error 203: heap overflow\r\n");
  // Only the cursor had been hidden when the user's screen could not be saved.
  EXPECT_EQ(run.machine.journal, (platform::headless::Journal{"cursor 20 00", "exit 203"}));
  EXPECT_EQ(run.machine.video.screen, before);
}

}  // namespace
