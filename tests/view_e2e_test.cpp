// The view and the export on the real wpinfo in a pseudo-terminal: what the
// user sees after each key, and the file that F2 leaves.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/terminal/cells.h"
#include "sound/settings.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"

namespace {

using testing_support::Bytes;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;

void AppendUtf8(std::string& into, char32_t letter) {
  if (letter < 0x80) {
    into += static_cast<char>(letter);
  } else if (letter < 0x800) {
    into += static_cast<char>(0xC0 | letter >> 6);
    into += static_cast<char>(0x80 | (letter & 0x3F));
  } else {
    into += static_cast<char>(0xE0 | letter >> 12);
    into += static_cast<char>(0x80 | (letter >> 6 & 0x3F));
    into += static_cast<char>(0x80 | (letter & 0x3F));
  }
}

// Line `index` of the built-in text as the terminal shows it, in the screen font.
std::string ShownLine(int index) {
  std::string shown;
  for (const std::uint8_t code : data::InfoText().subspan(80 * index, 80))
    AppendUtf8(shown, platform::terminal::CellCharacter(code, data::kMazovia));
  return shown;
}

// The file F2 must write: each line without its trailing spaces, then CR LF.
Bytes ExportOfBuiltInText() {
  Bytes bytes;
  for (std::size_t index = 0; index < data::kTextLines; ++index) {
    auto line = data::InfoText().subspan(80 * index, 80);
    while (!line.empty() && line.back() == ' ') line = line.first(line.size() - 1);
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
  }
  return bytes;
}

class ViewOnTerminal : public ::testing::Test {
 protected:
  ViewOnTerminal() {
    directory_ = std::filesystem::temp_directory_path() /
                 ("wpinfo-view-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(directory_);
  }
  ~ViewOnTerminal() override { std::filesystem::remove_all(directory_); }

  void PutMusicFile(const Bytes& bytes) {
    testing_support::WriteBytes(directory_ / sound::kMusicFileName, bytes);
  }

  void Start() {
    PtyOptions options;
    options.directory = directory_;
    terminal_ = std::make_unique<PtyTerminal>(testing_support::WpinfoBinary(), options);
    ASSERT_TRUE(terminal_->WaitForText(24, "F1 - informacja")) << terminal_->screen().RowText(24);
  }

  bool WindowShows(int top) const {
    for (int k = 0; k < 17; ++k) {
      if (terminal_->screen().RowText(7 + k) != ShownLine(top + k)) return false;
    }
    return true;
  }

  // Presses `key` and waits until rows 7-23 show the lines from `top` on.
  void PressAndExpect(Key key, int top, const char* name) {
    terminal_->Press(key);
    EXPECT_TRUE(terminal_->WaitUntil([&] { return WindowShows(top); }))
        << name << ": row 7 shows \"" << terminal_->screen().RowText(7) << "\", expected line "
        << top;
    EXPECT_TRUE(terminal_->WaitForQuiet());
  }

  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (int row = 0; row < 25; ++row) rows.push_back(terminal_->screen().RowText(row));
    return rows;
  }

  std::filesystem::path directory_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(ViewOnTerminal, KeysMoveThroughTheWholeText) {
  Start();
  ASSERT_TRUE(terminal_->WaitUntil([&] { return WindowShows(0); }));
  ASSERT_TRUE(terminal_->WaitForQuiet());
  const std::vector<std::string> start = Rows();

  PressAndExpect(Key::kPageDown, 17, "PgDn");
  PressAndExpect(Key::kEnd, 589, "End");
  PressAndExpect(Key::kDown, 589, "Down on the last page");
  PressAndExpect(Key::kUp, 588, "Up");
  PressAndExpect(Key::kHome, 0, "Home");
  PressAndExpect(Key::kUp, 0, "Up on the first line");
  PressAndExpect(Key::kDown, 1, "Down");
  PressAndExpect(Key::kUp, 0, "Up");

  const std::vector<std::string> end = Rows();
  for (int row : {0, 1, 2, 3, 4, 5, 6, 24}) EXPECT_EQ(end[row], start[row]) << "row " << row;
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// The music file's trailer gives 100 lines: End stops at the page that ends with line 99.
TEST_F(ViewOnTerminal, TheTrailersLineCountBoundsTheView) {
  Bytes music(64, 0);
  music.insert(music.end(), {0x64, 0x00, 0x00});
  PutMusicFile(music);
  Start();
  PressAndExpect(Key::kEnd, 83, "End");
  PressAndExpect(Key::kPageDown, 83, "PgDn on the last page");
  PressAndExpect(Key::kPageUp, 66, "PgUp");
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// Down and Up move the window's rows: the terminal gets a scroll and one new line,
// not seventeen rows drawn again.
TEST_F(ViewOnTerminal, OneLineStepsReachTheTerminalAsAScroll) {
  Start();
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
  Start();
  PressAndExpect(Key::kPageDown, 17, "PgDn");
  const std::vector<std::string> before = Rows();
  const std::size_t mark = terminal_->output().size();
  const auto export_path = directory_ / "W-PARTY.NFO";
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
