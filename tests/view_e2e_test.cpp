// The view and the export on the real wpinfo in a pseudo-terminal: what the
// user sees after each key, and the file that F2 leaves.

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/golden_screen.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

using testing_support::Bytes;
using testing_support::Key;
using testing_support::PtyTerminal;
using testing_support::TerminalShowsGolden;
using testing_support::TextWindowShows;

// The file F2 must write: each line without its trailing spaces, then CR LF.
Bytes ExportOfBuiltInText() {
  Bytes bytes;
  for (std::size_t index = 0; index < testing_support::BuiltInText().size() / data::kTextColumns;
       ++index) {
    auto line =
        testing_support::BuiltInText().subspan(data::kTextColumns * index, data::kTextColumns);
    while (!line.empty() && line.back() == ' ') line = line.first(line.size() - 1);
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
  }
  return bytes;
}

class ViewOnTerminal : public ::testing::Test {
 protected:
  // Started and showing its status row; false (and a failure) when it does not come.
  bool Start() {
    terminal_ = testing_support::StartWpinfo(testing_support::SessionOptions(directory_.path()));
    return terminal_ != nullptr;
  }

  // Presses `key` and waits until rows 7-23 show the lines from `top` on.
  void PressAndExpect(Key key, int top, const char* name) {
    terminal_->Press(key);
    EXPECT_TRUE(terminal_->WaitUntil([&] { return TextWindowShows(*terminal_, top); }))
        << name << ": row 7 shows \"" << terminal_->screen().RowText(7) << "\", expected line "
        << top;
    EXPECT_TRUE(terminal_->WaitForQuiet());
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < platform::pc::kRows; ++row)
      rows.push_back(terminal_->screen().RowText(row));
    return rows;
  }

  const testing_support::ScratchDirectory directory_{"view"};
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(ViewOnTerminal, KeysMoveThroughTheWholeText) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(terminal_->WaitUntil([&] { return TextWindowShows(*terminal_, 0); }));
  ASSERT_TRUE(terminal_->WaitForQuiet());
  EXPECT_TRUE(TerminalShowsGolden(*terminal_, "view_start"));
  const std::vector<std::string> start = Rows();

  PressAndExpect(Key::kPageDown, 17, "PgDn");
  PressAndExpect(Key::kEnd, 589, "End");
  EXPECT_TRUE(TerminalShowsGolden(*terminal_, "view_end"));
  PressAndExpect(Key::kDown, 589, "Down on the last page");
  PressAndExpect(Key::kUp, 588, "Up");
  PressAndExpect(Key::kHome, 0, "Home");
  PressAndExpect(Key::kUp, 0, "Up on the first line");
  PressAndExpect(Key::kDown, 1, "Down");
  PressAndExpect(Key::kUp, 0, "Up");

  const std::vector<std::string> end = Rows();
  for (std::size_t row : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 24u})
    EXPECT_EQ(end[row], start[row]) << "row " << row;
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// The music file's trailer gives 100 lines: End stops at the page that ends with line 99.
TEST_F(ViewOnTerminal, TheTrailersLineCountBoundsTheView) {
  Bytes music(64, 0);
  music.insert(music.end(), {0x64, 0x00, 0x00});
  testing_support::WriteBytes(directory_.MusicFile(), music);
  ASSERT_TRUE(Start());
  PressAndExpect(Key::kEnd, 83, "End");
  PressAndExpect(Key::kPageDown, 83, "PgDn on the last page");
  PressAndExpect(Key::kPageUp, 66, "PgUp");
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// Down and Up move the window's rows: the terminal gets a scroll and one new line,
// not seventeen rows drawn again.
TEST_F(ViewOnTerminal, OneLineStepsReachTheTerminalAsAScroll) {
  ASSERT_TRUE(Start());
  ASSERT_TRUE(terminal_->WaitForQuiet());
  for (const Key key : {Key::kDown, Key::kUp}) {
    const std::size_t mark = terminal_->output().size();
    PressAndExpect(key, key == Key::kDown ? 1 : 0, key == Key::kDown ? "Down" : "Up");
    EXPECT_LT(terminal_->BytesSince(mark), 300u) << (key == Key::kDown ? "Down" : "Up");
  }
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

TEST_F(ViewOnTerminal, F2WritesTheFileAndTheScreenStaysAsItWas) {
  ASSERT_TRUE(Start());
  PressAndExpect(Key::kPageDown, 17, "PgDn");
  const std::vector<std::string> before = Rows();
  const std::size_t mark = terminal_->output().size();
  const auto export_path = directory_.path() / "W-PARTY.NFO";
  const Bytes expected = ExportOfBuiltInText();

  terminal_->Press(Key::kF2);
  EXPECT_TRUE(terminal_->WaitUntil([&] {
    return testing_support::ReadBytes(export_path).value_or(Bytes{}).size() == expected.size();
  })) << "no export file of the right size";
  EXPECT_TRUE(terminal_->WaitForQuiet());
  EXPECT_EQ(testing_support::ReadBytes(export_path), expected);
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(terminal_->BytesSince(mark), 0u) << "the export sent something to the terminal";

  PressAndExpect(Key::kDown, 18, "Down after the export");
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

}  // namespace
