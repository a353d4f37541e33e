// F1 on the real binary in a pseudo-terminal, read back as a terminal shows it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/golden_screen.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

using namespace std::chrono_literals;

using testing_support::Key;
using testing_support::PtyTerminal;
using testing_support::ScreenCell;
using testing_support::TerminalShowsGolden;
using testing_support::VtScreen;

// One cell as the terminal shows it, with colours as RGB values. The defaulted comparison lets two
// snapshots be compared as whole vectors.
struct SeenCell {
  std::string text;
  std::uint32_t foreground, background;
  bool bold;
  bool operator==(const SeenCell&) const = default;
};

std::vector<SeenCell> Snapshot(const VtScreen& screen) {
  std::vector<SeenCell> cells;
  for (int row = 0; row < platform::pc::kRows; ++row) {
    for (int column = 0; column < platform::pc::kColumns; ++column) {
      const ScreenCell cell = screen.CellAt(column, row);
      cells.push_back({cell.text, cell.foreground.rgb, cell.background.rgb, cell.bold});
    }
  }
  return cells;
}

class InformationOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal_ = testing_support::StartWpinfo(testing_support::SessionOptions(directory_.path()));
    ASSERT_TRUE(terminal_) << "the viewer did not start";
    // The tests take their first snapshot right after this, so the view must be fully drawn or the
    // later comparisons would be against half a screen.
    ASSERT_TRUE(terminal_->WaitForQuiet());
  }

  // Declared before the terminal and so destroyed after it: the folder outlives the session that
  // runs in it.
  const testing_support::ScratchDirectory directory_{"information"};
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(InformationOnTerminal, F1ShowsTheDialogAndAKeyPutsTheViewBack) {
  PtyTerminal& terminal = *terminal_;
  const std::vector<SeenCell> before = Snapshot(terminal.screen());

  terminal.Press(Key::kF1);
  ASSERT_TRUE(terminal.WaitForText(16, "ModPlay: Lein T. Hob")) << "the dialog did not open";
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_TRUE(TerminalShowsGolden(terminal, "view_information"));

  terminal.Press(Key::kEsc);
  ASSERT_TRUE(terminal.WaitUntil([&] { return Snapshot(terminal.screen()) == before; }))
      << "the view did not come back as it was";
  // The match above may be a passing state. Looking again once the output has settled catches
  // anything drawn later.
  ASSERT_TRUE(terminal.WaitForQuiet());
  EXPECT_TRUE(Snapshot(terminal.screen()) == before);

  // That Esc closed only the dialog; the next one ends the viewer.
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST_F(InformationOnTerminal, F1ClosesItAndDoesNotOpenItAgain) {
  PtyTerminal& terminal = *terminal_;
  const std::vector<SeenCell> before = Snapshot(terminal.screen());

  terminal.Press(Key::kF1);
  ASSERT_TRUE(terminal.WaitForText(7, "Informacja"));
  // F1 arrives as two codes and the dialog closes on the first; the second is left for the command
  // loop, which must not take it as a new F1. The wait below gives a second dialog time to appear.
  terminal.Press(Key::kF1);
  ASSERT_TRUE(terminal.WaitUntil([&] { return Snapshot(terminal.screen()) == before; }));
  ASSERT_TRUE(terminal.WaitForQuiet(300ms));
  EXPECT_TRUE(Snapshot(terminal.screen()) == before) << "the dialog opened again";

  // A single Esc is enough only if no dialog is open, since an open one would use it up and the
  // viewer would not exit.
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
