/*
 * Checks the scrolling text view at two levels. The View fixture calls the text:: operations
 * directly on a prepared screen, and after a step compares TopLine, the window's characters and
 * colours, and the rows around the window. ProgramRun instead feeds keys to the whole program and
 * looks at the screen at its key waits. Both rely on WindowShows, which takes the expected lines
 * straight from the text. The fixture's screen and text must be set up before Start draws the
 * first page, since later steps build on what is already there.
 */
#include "text/view.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "platform/pc.h"
#include "screen/primitives.h"
#include "sound/settings.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/sample_text.h"

namespace {

namespace keys = testing_support::keys;
namespace pc = platform::pc;
using testing_support::HeadlessProgram;

constexpr int kTextLines = 606;
// The attribute byte holds the background in its high half and the foreground in its low half:
// blue 1, white 0xF.
constexpr std::uint8_t kWindowAttribute = 0x1F;

// Lines lie one after another at a fixed width, without separators. The index must be within the
// text, because subspan does not check its range.
std::string LineOf(std::span<const std::uint8_t> text, int index) {
  const auto line = text.subspan(static_cast<std::size_t>(index) * pc::kColumns, pc::kColumns);
  return std::string(line.begin(), line.end());
}

// Rows 7-23 show lines top..top+16 of `text` on the window's colours.
::testing::AssertionResult WindowShows(const HeadlessProgram& run,
                                       std::span<const std::uint8_t> text, int top) {
  // Characters are compared before colours, so a wrong line is reported by its text rather than by
  // a column.
  for (int k = 0; k < 17; ++k) {
    const int row = 7 + k;
    if (run.RowChars(row) != LineOf(text, top + k)) {
      return ::testing::AssertionFailure() << "row " << row << " shows \"" << run.RowChars(row)
                                           << "\" instead of line " << top + k;
    }
    for (int column = 0; column < pc::kColumns; ++column) {
      if (run.AttrAt(column, row) != kWindowAttribute)
        return ::testing::AssertionFailure() << "attribute changed at " << column << "," << row;
    }
  }
  return ::testing::AssertionSuccess();
}

// The view over a numbered 606-line text, on a screen whose rows outside the
// window hold bytes that the view never writes.
class View : public ::testing::Test {
 protected:
  View() {
    auto& screen = run.machine.video.screen;
    // Neighbouring bytes get different values (5, 18, 31 and so on, modulo 256), so a stray write
    // or a shifted row outside the window is very likely to show.
    for (std::size_t i = 0; i < screen.size(); ++i)
      screen[i] = static_cast<std::uint8_t>(i * 13 + 5);
    // The window is cleared to the colours that WindowShows expects. The copy must be taken after
    // this and before any drawing, as Shows compares later screens with it.
    screen::FillArea(program, 0, 7, 79, 23, pc::kWhite, pc::kBlue);
    outside_ = screen;
    program.TextBase = text_;
  }

  // The count and the top line must be set before DrawPage, which gets nothing but the program.
  void Start(std::uint16_t line_count) {
    program.LineCount = line_count;
    program.TopLine = 0;
    text::DrawPage(program);
  }

  ::testing::AssertionResult Shows(int top) const {
    // TopLine comes first, so that a wrong position is told apart from a right position drawn
    // wrongly.
    if (program.TopLine != top)
      return ::testing::AssertionFailure() << "TopLine " << program.TopLine << ", expected " << top;
    if (auto shown = WindowShows(run, text_, top); !shown) return shown;
    // These are all the rows outside the window, which covers 7 to 23. Both bytes of each cell are
    // compared, so a changed colour counts too.
    for (int row : {0, 1, 2, 3, 4, 5, 6, 24}) {
      const auto row_start = static_cast<std::size_t>(pc::kRowBytes * row);
      for (std::size_t byte = row_start; byte < row_start + pc::kRowBytes; ++byte) {
        if (run.machine.video.screen[byte] != outside_[byte])
          return ::testing::AssertionFailure() << "row " << row << " outside the window changed";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Spoils one cell of the window. If the mark is still there after an operation, that cell was
  // not drawn again.
  void PutMarker(std::uint16_t column, std::uint16_t row) {
    screen::PutCharAt(program, column, row, '#');
  }

  HeadlessProgram run;
  // A reference into `run`, so `run` has to stay declared before it.
  core::Program& program = run.program;
  testing_support::TextBlock text_ = testing_support::NumberedText(kTextLines);

 private:
  std::array<std::uint8_t, pc::kScreenBytes> outside_;
};

using Operation = void (*)(core::Program&);

struct Step {
  const char* key;
  Operation operation;
  int top;  // TopLine after the key
};

struct CountCase {
  std::uint16_t line_count;
  int last_top;  // TopLine on the last page
};

void PrintTo(const CountCase& count, std::ostream* out) {
  *out << "LineCount " << count.line_count;
}

// View is already a test class, so the parameter comes through WithParamInterface; TestWithParam
// would bring in a second Test base.
class LineCounts : public View, public ::testing::WithParamInterface<CountCase> {};

TEST_P(LineCounts, EveryKeyShowsTheLinesFromTopLine) {
  const int last = GetParam().last_top;
  // Each step starts where the one before ended, so their order matters. For 100 lines `last` is
  // 83 and the tops run 0, 1, 0, 83, 83, 82, 83, 83, 66, 0, 0, 17. For 17 lines `last` is 0, and
  // min and max keep every step at 0.
  const std::vector<Step> steps = {
      {"Up", text::ScrollUp, 0},
      {"Down", text::ScrollDown, std::min(1, last)},
      {"Up", text::ScrollUp, 0},
      {"End", text::GoEnd, last},
      {"Down", text::ScrollDown, last},
      {"Up", text::ScrollUp, std::max(last - 1, 0)},
      {"Down", text::ScrollDown, last},
      {"PgDn", text::PageDown, last},
      {"PgUp", text::PageUp, std::max(last - 17, 0)},
      {"Home", text::GoHome, 0},
      {"PgUp", text::PageUp, 0},
      {"PgDn", text::PageDown, std::min(17, last)},
  };
  Start(GetParam().line_count);
  ASSERT_TRUE(Shows(0)) << "first page";
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].operation(program);
    ASSERT_TRUE(Shows(steps[i].top)) << "after key " << i << ", " << steps[i].key;
  }
}

TEST_P(LineCounts, PageDownStopsAtTheLastPage) {
  const int last = GetParam().last_top;
  Start(GetParam().line_count);
  // 37 presses go past the end even for the longest text: press 34 reaches 578, press 35 would
  // give 595 and stops at 589, and the last two stay there.
  for (int press = 1; press <= 37; ++press) {
    text::PageDown(program);
    ASSERT_TRUE(Shows(std::min(17 * press, last))) << "PgDn press " << press;
  }
}

// Counts outside 17..606, the 0 of a missing music file among them, mean the whole text.
INSTANTIATE_TEST_SUITE_P(Counts, LineCounts,
                         ::testing::Values(CountCase{606, 589}, CountCase{17, 0},
                                           CountCase{100, 83}, CountCase{0, 589}, CountCase{5, 589},
                                           CountCase{607, 589}, CountCase{65535, 589}),
                         [](const auto& param_info) {
                           return "count_" + std::to_string(param_info.param.line_count);
                         });

TEST_F(View, PageDownWalksTheWholeTextInPages) {
  // The last move is shorter than a page: from 578 to 589 is 11 lines, so six lines of the
  // previous page stay in view. The repeated 589 is a press with nowhere to go.
  const std::vector<int> tops = {17,  34,  51,  68,  85,  102, 119, 136, 153, 170, 187, 204,
                                 221, 238, 255, 272, 289, 306, 323, 340, 357, 374, 391, 408,
                                 425, 442, 459, 476, 493, 510, 527, 544, 561, 578, 589, 589};
  Start(606);
  for (std::size_t press = 0; press < tops.size(); ++press) {
    text::PageDown(program);
    ASSERT_TRUE(Shows(tops[press])) << "PgDn press " << press + 1;
  }
}

TEST_F(View, EndShowsTheLastSeventeenLines) {
  Start(606);
  text::GoEnd(program);
  EXPECT_TRUE(Shows(589));
  // Row 23 is the seventeenth row of the window: 589 + 16 = 605, the last line of the text.
  EXPECT_EQ(run.RowChars(23), LineOf(text_, 605));
  text::GoHome(program);
  EXPECT_TRUE(Shows(0));
}

TEST_F(View, PageUpFromTenGoesToTheFirstLine) {
  Start(606);
  // Ten is less than a page, so PageUp would land at -7 and must stop at 0.
  for (int i = 0; i < 10; ++i) text::ScrollDown(program);
  ASSERT_TRUE(Shows(10));
  text::PageUp(program);
  EXPECT_TRUE(Shows(0));
}

// A step that cannot move draws nothing; a page key always redraws its page.
TEST_F(View, UpOnTheFirstLineAndDownOnTheLastPageDrawNothing) {
  Start(606);
  // Marks on the first and the last row catch both a shift of the window and a newly drawn line at
  // either edge.
  PutMarker(40, 7);
  PutMarker(40, 23);
  text::ScrollUp(program);
  EXPECT_EQ(run.CharAt(40, 7), '#');
  EXPECT_EQ(run.CharAt(40, 23), '#');

  text::GoEnd(program);
  // GoEnd has drawn over the first marks, so they are set again before the step under test.
  PutMarker(40, 7);
  PutMarker(40, 23);
  text::ScrollDown(program);
  EXPECT_EQ(program.TopLine, 589);
  EXPECT_EQ(run.CharAt(40, 7), '#');
  EXPECT_EQ(run.CharAt(40, 23), '#');
}

TEST_F(View, PageKeysAtTheEndsRedrawThePage) {
  Start(606);
  // TopLine stays the same here, so only the vanished mark proves that the page was drawn: Shows
  // fails on a '#' left in row 15.
  PutMarker(79, 15);
  text::PageUp(program);
  EXPECT_TRUE(Shows(0));

  text::GoEnd(program);
  PutMarker(79, 15);
  text::PageDown(program);
  EXPECT_TRUE(Shows(589));
}

// The one-line steps move whole cells, so a colour moves with its character.
TEST_F(View, OneLineStepsCarryTheAttributesAlong) {
  Start(606);
  // Two odd colours, one inside the window and one on its last row, follow the cells through a
  // step down and back.
  screen::PutAttrAt(program, 3, 8, 0x4E);
  screen::PutAttrAt(program, 3, 23, 0x2A);
  text::ScrollDown(program);
  EXPECT_EQ(run.AttrAt(3, 7), 0x4E);
  EXPECT_EQ(run.AttrAt(3, 22), 0x2A);
  EXPECT_EQ(run.AttrAt(3, 23), 0x2A) << "row 23 keeps its own colours";
  // Row 8 now has the cell that was on row 9, with the usual colours.
  EXPECT_EQ(run.AttrAt(3, 8), kWindowAttribute);

  text::ScrollUp(program);
  // The step back moves 0x4E from row 7 to row 8 and 0x2A from row 22 to row 23.
  EXPECT_EQ(run.AttrAt(3, 8), 0x4E);
  EXPECT_EQ(run.AttrAt(3, 23), 0x2A);
  EXPECT_EQ(run.AttrAt(3, 7), 0x4E) << "row 7 keeps its own colours";
  EXPECT_EQ(run.RowChars(7), LineOf(text_, 0));
  EXPECT_EQ(run.RowChars(23), LineOf(text_, 16));
}

// A text shorter than a page is shown as far as it goes, and never scrolled.
TEST_F(View, ATextShorterThanAPageShowsOnlyItsOwnLines) {
  const auto short_text = testing_support::NumberedText(5);
  program.TextBase = short_text;
  // The count still says 606, which alone would let TopLine run to 589; the text's own length must
  // hold it at 0.
  Start(606);
  for (const Operation move : {text::PageDown, text::GoEnd, text::ScrollDown}) {
    move(program);
    EXPECT_EQ(program.TopLine, 0);
  }
  for (int k = 0; k < 5; ++k) EXPECT_EQ(run.RowChars(7 + k), LineOf(short_text, k));
  EXPECT_EQ(run.RowChars(12), std::string(pc::kColumns, ' ')) << "rows past the text stay blank";
}

// The whole program, keys from the keyboard, the line count from the music file.
struct RunCase {
  const char* name;
  // No value means that no file is written, which differs from a file with a bad count.
  std::optional<testing_support::Bytes> music_file;
  std::vector<int> tops;  // TopLine at each key wait: before End, Home, PgDn, Down, Up, Esc
};

void PrintTo(const RunCase& run_case, std::ostream* out) { *out << run_case.name; }

class ProgramRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, KeysMoveTheViewWithinTheLineCount) {
  HeadlessProgram run;
  if (GetParam().music_file)
    testing_support::WriteBytes(run.machine.PathOf(sound::kMusicFileName), *GetParam().music_file);
  std::vector<int> tops;
  run.machine.keyboard.on_key_wait = [&] {
    // An extended key is read as two codes, with a wait before each. Only at an even number of
    // codes read is the previous key finished, so the wait in between is skipped.
    if (run.machine.keyboard.keys_read % 2 != 0) return;  // the scan code of an extended key
    tops.push_back(run.program.TopLine);
    EXPECT_TRUE(WindowShows(run, testing_support::BuiltInText(), run.program.TopLine))
        << "wait " << tops.size();
  };
  // Five extended keys make ten codes, so waits are recorded after 0, 2, 4, 6, 8 and 10 codes: the
  // six entries of `tops`. This order must match the one that RunCase names.
  for (const auto key : {keys::kEnd, keys::kHome, keys::kPageDown, keys::kDown, keys::kUp})
    run.Type(key);
  run.Type({keys::kEsc});

  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(tops, GetParam().tops);
}

// The count is the two bytes before the last, low byte first: 0x64 gives 100 and a last top of 83,
// while 0x5E, 0x02 gives 606 and 589. A count of 5 is below a page and so acts like a missing
// file, with End at 589.
INSTANTIATE_TEST_SUITE_P(
    Runs, ProgramRun,
    ::testing::Values(
        RunCase{"count_100", testing_support::Bytes{'M', 0x64, 0x00, 0x00}, {0, 83, 0, 17, 18, 17}},
        RunCase{
            "count_606", testing_support::Bytes{'M', 0x5E, 0x02, 0x00}, {0, 589, 0, 17, 18, 17}},
        RunCase{"count_5", testing_support::Bytes{'M', 0x05, 0x00, 0x00}, {0, 589, 0, 17, 18, 17}},
        RunCase{"no_music_file", std::nullopt, {0, 589, 0, 17, 18, 17}}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
