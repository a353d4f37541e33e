// The venue screen mode on the real wpinfo in a pseudo-terminal, at a fast pace:
// the text scrolls from the first line to the last and back without a key, a key
// hands it to the reader, and it scrolls again after the idle time.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Key;
using testing_support::PtyTerminal;
using testing_support::TextWindowShows;

constexpr int kLastTopLine = 606 - 17;
// Bounds for waits that end as soon as their condition holds: only a hang reaches them.
constexpr auto kSettleLimit = 30s;

class VenueOnTerminal : public ::testing::Test {
 protected:
  // Started with `arguments`, no device stored, and showing the first page.
  bool Start(std::vector<std::string> arguments) {
    testing_support::WriteBytes(directory_.MusicFile(), module_);
    testing_support::PtyOptions options = testing_support::SessionOptions(directory_.path());
    options.arguments = std::move(arguments);
    terminal_ = testing_support::StartWpinfo(options);
    return terminal_ != nullptr && WaitForLine(0);
  }
  bool WaitForLine(int top_line) {
    return terminal_->WaitUntil([&] { return TextWindowShows(*terminal_, top_line); },
                                kSettleLimit);
  }
  bool WaitForMove() {
    return terminal_->WaitUntil([&] { return !TextWindowShows(*terminal_, 0); }, kSettleLimit);
  }
  void EndWithEsc() {
    terminal_->Press(Key::kEsc);
    EXPECT_EQ(terminal_->WaitForExit(kSettleLimit), 0);
    EXPECT_FALSE(terminal_->screen().alternate_screen());
    EXPECT_EQ(terminal_->ModesNow(), terminal_->modes_at_start());
    // libvterm keeps the cursor's visibility with the position that ncurses saves
    // around its scrolls (ESC 7), and puts it back as the alternate screen is left;
    // a terminal does not, so what counts is that the cursor was shown last.
    const std::string& output = terminal_->output();
    const std::size_t shown = output.rfind("\x1b[?25h");
    const std::size_t hidden = output.rfind("\x1b[?25l");
    EXPECT_TRUE(shown != std::string::npos && (hidden == std::string::npos || shown > hidden))
        << "the cursor stays hidden";
    EXPECT_EQ(testing_support::ReadBytes(directory_.MusicFile()), module_) << "a device was stored";
  }

  const testing_support::ScratchDirectory directory_{"venue"};
  const testing_support::Bytes module_ = testing_support::DefaultModule(platform::pc::kNoDevice);
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(VenueOnTerminal, ScrollsFromTheFirstLineToTheLastAndBackWithoutAKeyOrADialog) {
  ASSERT_TRUE(Start({"--venue=0.005"})) << "row 8: " << terminal_->screen().RowText(8);
  EXPECT_TRUE(WaitForLine(kLastTopLine)) << "row 7: " << terminal_->screen().RowText(7);
  EXPECT_TRUE(WaitForLine(0)) << "row 7: " << terminal_->screen().RowText(7);
  EndWithEsc();
}

// Every device as the command line names it, silence too: the text scrolls without a
// dialog, and nothing is stored.
TEST_F(VenueOnTerminal, ScrollsWithoutADialogWhateverTheDevice) {
  for (const char* device : {"silence", "pc-speaker", "1"}) {
    ASSERT_TRUE(Start({"--venue=0.005", std::string("--venue-device=") + device}))
        << device << ", row 8: " << terminal_->screen().RowText(8);
    EXPECT_TRUE(WaitForMove()) << device << ", row 8: " << terminal_->screen().RowText(8);
    EndWithEsc();
  }
}

// Without the key's hand-over the first page would move again after its hold of a second.
TEST_F(VenueOnTerminal, AKeyHandsTheViewToTheReaderUntilTheIdleTimeHasPassed) {
  ASSERT_TRUE(Start({"--venue=0.005", "--venue-resume=1.5"}));
  ASSERT_TRUE(WaitForMove());
  const auto pressed = std::chrono::steady_clock::now();  // before the key: never too late
  terminal_->Press(Key::kHome);
  ASSERT_TRUE(WaitForLine(0)) << "Home did nothing";
  ASSERT_TRUE(WaitForMove()) << "the text did not scroll again";
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, 1500ms + 1000ms);
  EndWithEsc();
}

// Between two lines the program waits: it does not spin until the time has passed.
TEST_F(VenueOnTerminal, WaitsBetweenLinesWithoutUsingTheProcessor) {
  ASSERT_TRUE(Start({"--venue=60"}));  // the first page stands for 17 minutes
  testing_support::ExpectIdle(*terminal_);
  EndWithEsc();
}

TEST(VenueOptionsOnTerminal, AnUnreadableOneEndsTheProgramBeforeItShowsAnything) {
  const testing_support::ScratchDirectory directory{"venue-option"};
  testing_support::PtyOptions options = testing_support::SessionOptions(directory.path());
  options.arguments = {"--venue=fast"};
  options.stderr_file = directory.path() / "stderr.txt";
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  EXPECT_EQ(terminal.WaitForExit(kSettleLimit), 2);
  EXPECT_FALSE(terminal.screen().alternate_screen());
  const auto said = testing_support::ReadBytes(directory.path() / "stderr.txt");
  ASSERT_TRUE(said);
  EXPECT_EQ(std::string(said->begin(), said->end()),
            "wpinfo: --venue=fast: seconds from 0.001 to 3600 expected; try 'wpinfo --help'\n");
  EXPECT_EQ(terminal.output(), "");
}

}  // namespace
