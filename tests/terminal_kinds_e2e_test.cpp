// The real wpinfo on the kinds of terminal it meets: an 8-bit one under an
// ISO-8859-2 or a C locale, and one whose terminfo entry takes RGB colours.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;

bool HasC1Byte(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 0x80 && code < 0xA0) return true;
  }
  return false;
}

class EightBitTerminal : public testing::Test {
 protected:
  // An ISO-8859-2 locale of our own: the machine may have none built.
  static void SetUpTestSuite() {
    locales_ = std::make_unique<testing_support::ScratchDirectory>("locales");
    const std::string command = "localedef -i pl_PL -f ISO-8859-2 '" +
                                (locales_->path() / "pl_PL.ISO-8859-2").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() { locales_.reset(); }

  std::unique_ptr<PtyTerminal> Start(const char* lang) {
    PtyOptions options = testing_support::SessionOptions(directory_.path());
    options.utf8 = false;
    options.environment.push_back(std::string("LANG=") + lang);
    options.environment.push_back("LOCPATH=" + locales_->path().string());
    auto terminal = std::make_unique<PtyTerminal>(testing_support::WpinfoBinary(), options);
    EXPECT_TRUE(terminal->WaitForText(24, "F1 - informacja"))
        << lang << ": " << terminal->screen().RowText(24);
    EXPECT_TRUE(terminal->WaitForQuiet());
    return terminal;
  }

  static std::unique_ptr<testing_support::ScratchDirectory> locales_;
  const testing_support::ScratchDirectory directory_{"eight-bit"};
};

std::unique_ptr<testing_support::ScratchDirectory> EightBitTerminal::locales_;

// libvterm shows no 8-bit letters (its G1 set is ASCII): they are looked for in the
// bytes sent, the lines on the screen.
TEST_F(EightBitTerminal, Latin2ShowsThePolishLettersAndTheLinesOfTheTerminal) {
  const auto terminal = Start("pl_PL.ISO-8859-2");
  EXPECT_NE(terminal->output().find("g\xF3ra, d\xF3\xB3, prawo"), std::string::npos);

  terminal->Press(Key::kF1);
  ASSERT_TRUE(terminal->WaitForText(17, "└────"));
  ASSERT_TRUE(terminal->WaitForQuiet());
  EXPECT_NE(terminal->screen().RowText(7).find("┌"), std::string::npos);
  EXPECT_NE(terminal->output().find("d\xBCwi\xEAku"), std::string::npos);
  EXPECT_FALSE(HasC1Byte(terminal->output())) << "a C1 control reached the terminal";

  // ź typed in ISO-8859-2 is a key: it closes the dialog.
  terminal->Send("\xBC");
  EXPECT_TRUE(terminal->WaitUntil([&] {
    return terminal->screen().RowText(7).find("Informacja") == std::string::npos;
  })) << "the letter was not read as a key";
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(*terminal);
}

TEST_F(EightBitTerminal, CLocaleShowsAsciiAndTheLinesOfTheTerminal) {
  const auto terminal = Start("C");
  EXPECT_NE(terminal->screen().RowText(24).find("g?ra, d??, prawo"), std::string::npos)
      << terminal->screen().RowText(24);
  terminal->Press(Key::kF1);
  ASSERT_TRUE(terminal->WaitForText(17, "└────")) << terminal->screen().RowText(17);
  ASSERT_TRUE(terminal->WaitForQuiet());
  for (const char byte : terminal->output()) {
    ASSERT_LT(static_cast<unsigned char>(byte), 0x80) << "not ASCII";
  }
  terminal->Press(Key::kEsc);
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(*terminal);
}

// A direct-colour entry of our own, with the RGB values sent as 38;2;R;G;B.
std::filesystem::path CompileDirectColourEntry(const std::filesystem::path& directory) {
  const std::filesystem::path source = directory / "direct.ti";
  std::ofstream(source) << "wpinfo-direct|xterm with direct colour,\n"
                           "\tRGB, colors#0x1000000, pairs#0x10000,\n"
                           "\tsetab=\\E[48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
                           "%p1%{255}%&%dm,\n"
                           "\tsetaf=\\E[38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
                           "%p1%{255}%&%dm,\n"
                           "\tuse=xterm-256color,\n";
  const std::filesystem::path entries = directory / "terminfo";
  const std::string command = "tic -x -o '" + entries.string() + "' '" + source.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return entries;
}

TEST(DirectColourTerminal, GetsTheVgaPaletteExactly) {
  const testing_support::ScratchDirectory directory("direct-colour");
  PtyOptions options = testing_support::SessionOptions(directory.path());
  options.term = "wpinfo-direct";
  options.environment.push_back("TERMINFO=" + CompileDirectColourEntry(directory.path()).string());
  const auto terminal = testing_support::StartWpinfo(options);
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->WaitForQuiet());
  using platform::pc::kVgaPalette;
  struct Expected {
    int column, row;
    std::uint8_t foreground, background;
  };
  // The text window (white on blue), the banner (dark grey on light grey), the status row.
  for (const Expected cell :
       {Expected{5, 10, 15, 1}, Expected{5, 3, 8, 7}, Expected{0, 24, 0, 7}}) {
    const testing_support::ScreenCell shown = terminal->screen().CellAt(cell.column, cell.row);
    EXPECT_EQ(shown.foreground.rgb, kVgaPalette[cell.foreground]) << cell.column << "," << cell.row;
    EXPECT_EQ(shown.background.rgb, kVgaPalette[cell.background]) << cell.column << "," << cell.row;
  }
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

}  // namespace
