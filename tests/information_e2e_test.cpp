// F1 on the real binary in a pseudo-terminal, read back as a terminal shows it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

using namespace std::chrono_literals;

using testing_support::Key;
using testing_support::PtyTerminal;
using testing_support::ScreenCell;
using testing_support::VtScreen;

int Red(std::uint32_t rgb) { return static_cast<int>(rgb >> 16 & 0xFF); }
int Green(std::uint32_t rgb) { return static_cast<int>(rgb >> 8 & 0xFF); }
int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

// Colours by how they look, whichever palette depth the terminal was driven at.
bool IsBlack(std::uint32_t rgb) { return Red(rgb) < 0x30 && Green(rgb) < 0x30 && Blue(rgb) < 0x30; }
bool IsCyan(std::uint32_t rgb) { return Red(rgb) < 0x40 && Green(rgb) > 0x80 && Blue(rgb) > 0x80; }
bool IsBlue(std::uint32_t rgb) { return Red(rgb) < 0x40 && Green(rgb) < 0x40 && Blue(rgb) > 0x80; }
bool IsLightGrey(std::uint32_t rgb) {
  return Red(rgb) >= 0x90 && Red(rgb) <= 0xF0 && Green(rgb) >= 0x90 && Green(rgb) <= 0xF0 &&
         Blue(rgb) >= 0x90 && Blue(rgb) <= 0xF0;
}

// The text of `cells` cells from (column, row), in UTF-8.
std::string CellsText(const VtScreen& screen, int column, int row, int cells) {
  std::string text;
  for (int i = 0; i < cells; ++i) text += screen.CellAt(column + i, row).text;
  return text;
}

struct SeenCell {
  std::string text;
  std::uint32_t foreground, background;
  bool bold;
  bool operator==(const SeenCell&) const = default;
};

std::vector<SeenCell> Snapshot(const VtScreen& screen) {
  std::vector<SeenCell> cells;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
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
    ASSERT_TRUE(terminal_->WaitForQuiet());
  }

  const testing_support::ScratchDirectory directory_{"information"};
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(InformationOnTerminal, F1ShowsTheDialogAndAKeyPutsTheViewBack) {
  PtyTerminal& terminal = *terminal_;
  const std::vector<SeenCell> before = Snapshot(terminal.screen());

  terminal.Press(Key::kF1);
  ASSERT_TRUE(terminal.WaitForText(16, "ModPlay: Lein T. Hob")) << "the dialog did not open";
  ASSERT_TRUE(terminal.WaitForQuiet());
  const VtScreen& screen = terminal.screen();

  EXPECT_EQ(CellsText(screen, 19, 7, 42), "┌               Informacja               ┐");
  EXPECT_EQ(CellsText(screen, 24, 9, 32), "F2  - zapis informacji do pliku ");
  EXPECT_EQ(CellsText(screen, 24, 10, 32), "F3  - ekran konfiguracji dźwięku");
  EXPECT_EQ(CellsText(screen, 24, 11, 32), "ESC - wyjście z programu        ");
  EXPECT_EQ(CellsText(screen, 36, 13, 8), "Autorzy:");
  EXPECT_EQ(CellsText(screen, 23, 14, 33), "Kod i tekst: Tiska / Velto Design");
  EXPECT_EQ(CellsText(screen, 23, 15, 33), "     Muzyka: Kelbo / Durnavel    ");
  EXPECT_EQ(CellsText(screen, 23, 16, 33), "    ModPlay: Lein T. Hob         ");
  EXPECT_EQ(CellsText(screen, 19, 12, 2), "│ ");
  std::string bottom_edge = "└";
  for (int i = 0; i < 40; ++i) bottom_edge += "─";
  EXPECT_EQ(CellsText(screen, 19, 17, 42), bottom_edge + "┘");

  const ScreenCell title = screen.CellAt(35, 7);
  EXPECT_TRUE(IsCyan(title.background.rgb)) << std::hex << title.background.rgb;
  EXPECT_TRUE(IsBlack(title.foreground.rgb)) << std::hex << title.foreground.rgb;
  const ScreenCell letter = screen.CellAt(50, 10);  // the ź of "dźwięku"
  EXPECT_EQ(letter.text, "ź");
  EXPECT_TRUE(IsLightGrey(letter.background.rgb)) << std::hex << letter.background.rgb;
  EXPECT_TRUE(IsBlack(letter.foreground.rgb)) << std::hex << letter.foreground.rgb;
  EXPECT_TRUE(IsBlack(screen.CellAt(20, 18).background.rgb)) << "shadow below";
  EXPECT_TRUE(IsBlack(screen.CellAt(62, 8).background.rgb)) << "shadow on the right";
  EXPECT_TRUE(IsBlue(screen.CellAt(19, 18).background.rgb)) << "the text window left of the shadow";
  EXPECT_TRUE(IsBlue(screen.CellAt(63, 12).background.rgb))
      << "the text window right of the shadow";

  terminal.Press(Key::kEsc);
  ASSERT_TRUE(terminal.WaitUntil([&] { return Snapshot(terminal.screen()) == before; }))
      << "the view did not come back as it was";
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
  terminal.Press(Key::kF1);
  ASSERT_TRUE(terminal.WaitUntil([&] { return Snapshot(terminal.screen()) == before; }));
  ASSERT_TRUE(terminal.WaitForQuiet(300ms));
  EXPECT_TRUE(Snapshot(terminal.screen()) == before) << "the dialog opened again";

  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
