// The terminal target: its cell and key tables, the presenter's output on a
// pty, and the real wpinfo in a pseudo-terminal read back through libvterm.

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "data/codepage.h"
#include "platform/pc.h"
#include "platform/terminal/cells.h"
#include "platform/terminal/curses_screen.h"
#include "platform/terminal/keys.h"
#include "platform/terminal/terminal_size.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/shown_text.h"
#include "support/wpinfo_session.h"

namespace {

namespace pc = platform::pc;
using platform::terminal::ColourDepth;
using platform::terminal::TerminalColours;
using platform::terminal::TerminalKey;
using testing_support::ExpectTerminalGivenBack;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;
using namespace std::chrono_literals;

// ---- Keys as DOS codes -------------------------------------------------------

struct KeyCase {
  // Becomes the last part of the generated test's name, so it must be unique within its table and
  // hold only letters, digits and underscores, as googletest requires.
  const char* name;
  TerminalKey key;
  // The expected codes in order: one byte for a character, 0 and then a scan code for an extended
  // key, and an empty list for a key that has to be dropped.
  std::vector<std::uint8_t> codes;
};

// The plain TEST with this suite name further down does not clash with the fixture: the table
// registers as Keys/KeyMapping, the plain one as KeyMapping.
class KeyMapping : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapping, GivesTheDosCodes) {
  EXPECT_EQ(platform::terminal::DosCodesForKey(GetParam().key), GetParam().codes);
}

// The leading true marks a number as a curses key code rather than a character. The two ranges can
// overlap, so the flag and not the number tells them apart: 3 is a break only as a character.
TerminalKey Keypad(int code) { return {true, static_cast<std::uint32_t>(code)}; }
TerminalKey Letter(char32_t letter) { return {false, letter}; }
// The third member says that Alt was held. Letter leaves it out, so there it keeps its default.
TerminalKey Alt(char32_t letter) { return {false, letter, true}; }

// F1 to F10 run on from 3Bh, so F3 is 3Bh + 2 = 3Dh and F10 is 3Bh + 9 = 44h, while F11 and F12
// stand apart at 85h and 86h. A key past kPcScanCodeKey carries its scan code as the offset:
// kPcScanCodeKey + 73h gives 0,73h. Letters go through the Mazovia table, where 92h is ł; that
// leaves no code for Æ, which has that place in code page 437.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyMapping,
    testing::Values(
        KeyCase{"F1", Keypad(KEY_F(1)), {0, 0x3B}}, KeyCase{"F3", Keypad(KEY_F(3)), {0, 0x3D}},
        KeyCase{"F10", Keypad(KEY_F(10)), {0, 0x44}}, KeyCase{"F11", Keypad(KEY_F(11)), {0, 0x85}},
        KeyCase{"F12", Keypad(KEY_F(12)), {0, 0x86}}, KeyCase{"Up", Keypad(KEY_UP), {0, 0x48}},
        KeyCase{"Down", Keypad(KEY_DOWN), {0, 0x50}}, KeyCase{"Left", Keypad(KEY_LEFT), {0, 0x4B}},
        KeyCase{"Right", Keypad(KEY_RIGHT), {0, 0x4D}},
        KeyCase{"Home", Keypad(KEY_HOME), {0, 0x47}}, KeyCase{"End", Keypad(KEY_END), {0, 0x4F}},
        KeyCase{"PgUp", Keypad(KEY_PPAGE), {0, 0x49}},
        KeyCase{"PgDn", Keypad(KEY_NPAGE), {0, 0x51}}, KeyCase{"Insert", Keypad(KEY_IC), {0, 0x52}},
        KeyCase{"Delete", Keypad(KEY_DC), {0, 0x53}},
        KeyCase{"KeypadEnter", Keypad(KEY_ENTER), {13}},
        KeyCase{"UnknownKeypadKey", Keypad(KEY_F(20)), {}}, KeyCase{"Esc", Letter(27), {27}},
        KeyCase{"EnterAsCr", Letter(U'\r'), {13}}, KeyCase{"EnterAsLf", Letter(U'\n'), {13}},
        KeyCase{"Backspace", Letter(0x7F), {8}}, KeyCase{"Plain", Letter(U'a'), {'a'}},
        // Ctrl+Space: as a lone 0 it would make the next key an extended one.
        KeyCase{"CtrlAt", Letter(0), {0, 0x03}},
        KeyCase{"UnknownSequence", platform::terminal::kKeyWithoutCode, {}},
        KeyCase{"ShiftTab", Keypad(KEY_BTAB), {0, 0x0F}},
        KeyCase{"ShiftHomeAsHome", Keypad(KEY_SHOME), {0, 0x47}},
        KeyCase{"ModifiedKeyByItsScanCode",
                Keypad(static_cast<int>(platform::terminal::kPcScanCodeKey) + 0x73),
                {0, 0x73}},
        KeyCase{"AltA", Alt(U'a'), {0, 0x1E}}, KeyCase{"AltShiftA", Alt(U'A'), {0, 0x1E}},
        KeyCase{"AltDigit", Alt(U'0'), {0, 0x81}}, KeyCase{"AltBackspace", Alt(0x7F), {0, 0x0E}},
        // 0,1Bh would end the viewer as Esc does.
        KeyCase{"AltClosingBracketHasNoCode", Alt(U']'), {}},
        KeyCase{"AltPolishLetterHasNoCode", Alt(U'ą'), {}}, KeyCase{"CtrlA", Letter(1), {1}},
        KeyCase{"Space", Letter(U' '), {' '}}, KeyCase{"PolishSmallL", Letter(U'ł'), {0x92}},
        KeyCase{"PolishCapitalZDot", Letter(U'Ż'), {0xA1}},
        KeyCase{"PolishSmallO", Letter(U'ó'), {0xA2}}, KeyCase{"Cp437Letter", Letter(U'ü'), {0x81}},
        KeyCase{"WithoutMazoviaCode", Letter(U'€'), {}},
        KeyCase{"CapitalAeGaveWayToL", Letter(U'Æ'), {}}),
    [](const testing::TestParamInfo<KeyCase>& param_info) {
      return std::string(param_info.param.name);
    });

// Three keys that are easily confused: the character 3 that Ctrl+C makes, a keypad code with the
// same number, and the plain letter c. The first one alone may end the program.
TEST(KeyMapping, CtrlCReadAsACharacterIsABreak) {
  EXPECT_TRUE(platform::terminal::IsBreakKey(Letter(3)));
  EXPECT_FALSE(platform::terminal::IsBreakKey(Keypad(3)));
  EXPECT_FALSE(platform::terminal::IsBreakKey(Letter(U'c')));
}

// ---- Cells and colours -------------------------------------------------------

TEST(CellMapping, CharactersGoThroughTheActiveFont) {
  using platform::terminal::CellCharacter;
  // The same byte gives ł in one font and Æ in the other, so a cell cannot be turned into a
  // character without knowing which font is active.
  EXPECT_EQ(CellCharacter(0x92, data::kMazovia), U'ł');
  EXPECT_EQ(CellCharacter(0x92, data::kCp437), U'Æ');
  EXPECT_EQ(CellCharacter(0xA2, data::kMazovia), U'ó');
  EXPECT_EQ(CellCharacter(0xC9, data::kMazovia), U'╔');
  // Codes below 20h, and 7Fh, are drawn as glyphs in PC screen memory. Here they have to come out
  // as the Unicode characters of those glyphs, not as the control characters with the same
  // numbers.
  EXPECT_EQ(CellCharacter(0x01, data::kCp437), U'☺');
  EXPECT_EQ(CellCharacter(0x1B, data::kCp437), U'←');
  EXPECT_EQ(CellCharacter(0x7F, data::kCp437), U'⌂');
}

// Goes through all 256 codes of both fonts, so a font table entry that is changed later cannot let
// a control character through unnoticed.
TEST(CellMapping, NoCodeBecomesAControlCharacter) {
  for (const auto* font : {&data::kCp437, &data::kMazovia}) {
    for (int code = 0; code < 256; ++code) {
      const char32_t letter =
          platform::terminal::CellCharacter(static_cast<std::uint8_t>(code), *font);
      // The excluded ranges are 00h-1Fh, then 7Fh together with 80h-9Fh. A terminal acts on such
      // characters or ignores them instead of filling a cell, which would put the rest of the row
      // out of step.
      EXPECT_FALSE(letter < 0x20 || (letter >= 0x7F && letter < 0xA0)) << "code " << code;
    }
    // Three different codes look empty on the PC. They must all become the ordinary space: FFh
    // must not turn into a no-break space, nor 00h into a NUL.
    const std::uint8_t blanks[] = {0x00, 0x20, 0xFF};
    for (const std::uint8_t blank : blanks) {
      EXPECT_EQ(platform::terminal::CellCharacter(blank, *font), U' ') << int{blank};
    }
  }
}

struct ColourCase {
  const char* name;
  // The low four bits are the foreground and the high four the background: 1Fh is 15 on 1. The top
  // bit counts as a bright background, not as blinking, so 9Eh is 14 on 9.
  std::uint8_t attribute;
  ColourDepth depth;
  // Foreground, background, bold. VGA and ANSI number the colours with the red and blue bits
  // swapped, so in 16 colours 9Eh (14 on 9) becomes 11 on 12. With 8 colours the foreground loses
  // its bright bit and bold stands in for it: 78h, 8 on 7, becomes 0 on 7 in bold.
  TerminalColours colours;
};

class AttributeColours : public testing::TestWithParam<ColourCase> {};

TEST_P(AttributeColours, MapToTheTerminal) {
  EXPECT_EQ(platform::terminal::ColoursForAttribute(GetParam().attribute, GetParam().depth),
            GetParam().colours);
}

// xterm-256: 19 is (0,0,175), 231 white, 240 grey 88, 248 grey 168, 16 black.
INSTANTIATE_TEST_SUITE_P(
    Depths, AttributeColours,
    testing::Values(
        ColourCase{"WhiteOnBlue256", 0x1F, ColourDepth::k256, {231, 19, false}},
        ColourCase{"DarkGreyOnLightGrey256", 0x78, ColourDepth::k256, {240, 248, false}},
        ColourCase{"BlackOnLightGrey256", 0x70, ColourDepth::k256, {16, 248, false}},
        ColourCase{"WhiteOnBlue16", 0x1F, ColourDepth::k16, {15, 4, false}},
        ColourCase{"RedOnCyan16", 0x34, ColourDepth::k16, {1, 6, false}},
        ColourCase{"BrownOnMagenta16", 0x56, ColourDepth::k16, {3, 5, false}},
        ColourCase{"BrightBackgroundNoBlink16", 0x9E, ColourDepth::k16, {11, 12, false}},
        ColourCase{"WhiteOnBlue8", 0x1F, ColourDepth::k8, {7, 4, true}},
        ColourCase{"DarkGreyOnLightGrey8", 0x78, ColourDepth::k8, {0, 7, true}},
        ColourCase{"BlackOnLightGrey8", 0x70, ColourDepth::k8, {0, 7, false}}),
    [](const testing::TestParamInfo<ColourCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(AttributeColours, Nearest256EntriesMatchTheVgaPalette) {
  using platform::terminal::NearestXterm256;
  // The palette has no exact AAh blue. The cube levels are 0, 95, 135, 175, 215 and 255, and 175
  // is the closest to 170.
  EXPECT_EQ(NearestXterm256(0x0000AA), 19);
  EXPECT_EQ(NearestXterm256(0xAA5500), 130);  // brown: (175,95,0)
  // 85 is closest to level 95 and 255 is a level itself, so the cube steps are 1, 1 and 5: 16 + 36
  // + 6 + 5 = 63.
  EXPECT_EQ(NearestXterm256(0x5555FF), 63);
  // 19 is 16 + 3: no red, no green and the blue level of step 3, which is 175 or AFh.
  EXPECT_EQ(platform::terminal::Xterm256Rgb(19), 0x0000AFu);
  // From 232 on the entries are a grey ramp, 8 + 10 per step: 240 is step 8, so 88 or 58h.
  EXPECT_EQ(platform::terminal::Xterm256Rgb(240), 0x585858u);
}

// ---- The presenter on a pty --------------------------------------------------

using Memory = std::array<std::uint8_t, pc::kScreenBytes>;

// Fills one row with `text` repeated up to the right edge, all in one attribute. The text must not
// be empty, because its size is the divisor that wraps the column.
void PutRow(Memory& memory, int row, const std::string& text, std::uint8_t attribute) {
  for (int column = 0; column < pc::kColumns; ++column) {
    // With the ten characters of "= banner =", column 13 takes index 3, the first 'a'. The byte
    // goes in as a screen code, which is the same as the character just for ASCII.
    memory[pc::CellOffset(column, row)] =
        static_cast<std::uint8_t>(text[static_cast<std::size_t>(column) % text.size()]);
    // A cell is two bytes, the code and then its attribute.
    memory[pc::CellOffset(column, row) + 1] = attribute;
  }
}

// 80 characters that share no column with the lines next to it.
std::string TextLine(int line) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text += static_cast<char>('!' + (line * 31 + column * 7) % 90);
  }
  return text;
}

// The layout the viewer shows, with the text window at `top_line`.
Memory ViewerScreen(int top_line) {
  // The array starts with undefined bytes. The steps below fill rows 0-6, 7-23 and 24, codes and
  // attributes both; a row left out would hold junk, and two screens meant to be equal could
  // differ.
  Memory memory;
  for (int row = 0; row < 7; ++row) PutRow(memory, row, "= banner =", 0x78);
  // Row 7 shows `top_line` and row 23 shows `top_line` + 16. So row 7 of ViewerScreen(1) equals
  // row 8 of ViewerScreen(0), which is what lets the presenter send a scroll.
  for (int row = 7; row < 24; ++row) PutRow(memory, row, TextLine(top_line + row - 7), 0x1F);
  PutRow(memory, 24, " status ", 0x70);
  return memory;
}

// A CursesScreen on the slave side of an 80x25 pty, its output read on the master.
class PresenterOnPty : public testing::Test {
 protected:
  // The size is given to openpty itself, so the terminal has its 25 rows and 80 columns before
  // curses is started on it.
  void SetUp() override {
    winsize size = {};
    size.ws_row = pc::kRows;
    size.ws_col = pc::kColumns;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    // The read loops run until nothing is left. On a blocking master the last read would wait
    // forever; here it returns -1 and ends the loop.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Each stream gets a duplicate of its own, because fclose closes the descriptor under it.
    // `slave_` thus stays open for poll and is closed once, in TearDown.
    out_ = fdopen(dup(slave_), "w");
    in_ = fdopen(dup(slave_), "r");
    curses_.emplace(out_, in_, "xterm-256color");
  }
  void TearDown() override {
    // The screen was built on the two streams, so it has to be destroyed before they are closed.
    curses_.reset();
    std::fclose(out_);
    std::fclose(in_);
    close(slave_);
    close(master_);
  }

  // Presents `memory`; the bytes it sent, also fed to the emulator.
  std::string PresentAndRead(const Memory& memory) {
    // The font is fixed to Mazovia here. A test that needs another font has to call the presenter
    // and drain the master itself.
    curses_->Present(memory, data::kMazovia);
    std::string sent;
    char buffer[4096];
    for (ssize_t count; (count = read(master_, buffer, sizeof buffer)) > 0;) {
      sent.append(buffer, static_cast<std::size_t>(count));
    }
    // The emulator must get the whole stream, unchanged presents included, since its cursor,
    // colours and scroll region depend on what came before.
    vt_.Feed(sent);
    return sent;
  }
  // For tests that need just the cost in bytes; the emulator is still fed on the way.
  std::size_t Present(const Memory& memory) { return PresentAndRead(memory).size(); }

  // The terminal, ncurses and the emulator at `rows` x `columns`.
  void Resize(int rows, int columns) {
    // The pty, the presenter and the emulator each hold a size of their own. All three have to
    // change before the next Present, or the bytes would be laid out for one width and read back
    // at another.
    winsize size = {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    // Both ends of a pty share one window size, so setting it on the master changes what the slave
    // reports.
    ioctl(master_, TIOCSWINSZ, &size);
    curses_->Resize(rows, columns);
    vt_.Resize(rows, columns);
  }

  // Compares characters and not colours, over the 25 rows and 80 columns of the PC screen.
  void ExpectShown(const Memory& memory) {
    for (int row = 0; row < pc::kRows; ++row) {
      std::string expected;
      for (int column = 0; column < pc::kColumns; ++column) {
        // The code is taken as a character without going through the font, so this suits screens
        // with ASCII codes alone. A cell with 92h would be read back as the UTF-8 letter ł and not
        // match.
        expected += static_cast<char>(memory[pc::CellOffset(column, row)]);
      }
      EXPECT_EQ(vt_.RowText(row), expected) << "row " << row;
    }
  }

  // The DOS codes that `bytes`, typed on the terminal in one go, make, key by key.
  std::vector<std::uint8_t> CodesTyped(const std::string& bytes) {
    // Writing to the master is what typing is for the program on the slave side. One write keeps
    // an Esc and what follows it together, which decides whether it is read as Alt, a sequence or
    // the Esc key.
    EXPECT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Waits up to five seconds for the bytes to arrive, so that the first ReadTypedKey does not
    // find an empty terminal and end the loop too early.
    pollfd typed = {slave_, POLLIN, 0};
    EXPECT_EQ(poll(&typed, 1, 5000), 1);
    std::vector<std::uint8_t> codes;
    // A key without a code adds nothing, but the loop goes on: "\x1b[99~x" is one dropped sequence
    // and then x, and gives just 'x'.
    while (const std::optional<TerminalKey> key = curses_->ReadTypedKey()) {
      for (const std::uint8_t code : platform::terminal::DosCodesForKey(*key))
        codes.push_back(code);
    }
    return codes;
  }

  int master_ = -1;
  int slave_ = -1;
  std::FILE* out_ = nullptr;
  std::FILE* in_ = nullptr;
  // Optional because it can be built only once SetUp has opened the streams, and must be gone
  // before TearDown closes them.
  std::optional<platform::terminal::CursesScreen> curses_;
  testing_support::VtScreen vt_{pc::kRows, pc::kColumns};
};

// ---- The terminal's size ----------------------------------------------------

TEST(TerminalSize, IsWhatThePtyReportsAndNoneForZeroOrNoTerminal) {
  using platform::terminal::TerminalSizeOf;
  int master = -1;
  int slave = -1;
  winsize size = {};
  // Rows and columns differ from each other and from the usual 25 by 80, so swapped fields or a
  // built-in default would show.
  size.ws_row = 30;
  size.ws_col = 100;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  const auto reported = TerminalSizeOf(slave);
  ASSERT_TRUE(reported);
  EXPECT_EQ(reported->row_count, 30);
  EXPECT_EQ(reported->column_count, 100);
  // A terminal that does not know its size reports zero. One zero dimension is enough for the
  // result to be none, even though the rows still say 30.
  size.ws_col = 0;
  ioctl(master, TIOCSWINSZ, &size);
  EXPECT_FALSE(TerminalSizeOf(slave));
  close(slave);
  close(master);
  // A pipe has no window size, so asking for one fails. This is the case of input or output that
  // is not a terminal.
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  EXPECT_FALSE(TerminalSizeOf(pipe_ends[0]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// ---- Keys typed on the terminal, through ncurses ------------------------------

struct TypedCase {
  const char* name;
  std::string bytes;
  // "\x1b[1;7P" carries 7 = 1 + 2 + 4, so Alt and Ctrl; Alt wins and F1 gives 68h, the same as
  // with Alt alone. When the bytes make several keys, their codes follow one another here without
  // a separator.
  std::vector<std::uint8_t> codes;
};

// Gives googletest the case's name to print in place of a dump of the object's bytes.
void PrintTo(const TypedCase& typed, std::ostream* out) { *out << typed.name; }

// PresenterOnPty is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class KeysTyped : public PresenterOnPty, public testing::WithParamInterface<TypedCase> {};

// Each case gets a new pty and a new CursesScreen from SetUp, so bytes left over from one sequence
// cannot reach the next.
TEST_P(KeysTyped, GiveTheDosCodes) { EXPECT_EQ(CodesTyped(GetParam().bytes), GetParam().codes); }

// Shared by the two tables below. Each has its own instantiation prefix, so a name such as
// ShiftTab needs to be unique only within its table.
const auto kCaseName = [](const testing::TestParamInfo<TypedCase>& param_info) {
  return std::string(param_info.param.name);
};

// xterm's modifier numbers, 1 + (1 Shift, 2 Alt, 4 Ctrl), as the PC's scan codes: Alt
// before Ctrl before Shift; keys the terminfo entry names and keys it does not.
INSTANTIATE_TEST_SUITE_P(Modifiers, KeysTyped,
                         testing::Values(TypedCase{"CtrlLeft", "\x1b[1;5D", {0, 0x73}},
                                         TypedCase{"AltLeft", "\x1b[1;3D", {0, 0x9B}},
                                         TypedCase{"CtrlRight", "\x1b[1;5C", {0, 0x74}},
                                         TypedCase{"ShiftUpAsUp", "\x1b[1;2A", {0, 0x48}},
                                         TypedCase{"ShiftF1", "\x1b[1;2P", {0, 0x54}},
                                         TypedCase{"CtrlF1", "\x1b[1;5P", {0, 0x5E}},
                                         TypedCase{"AltF1", "\x1b[1;3P", {0, 0x68}},
                                         TypedCase{"CtrlAltF1AsAlt", "\x1b[1;7P", {0, 0x68}},
                                         TypedCase{"CtrlShiftF3AsCtrl", "\x1b[1;6R", {0, 0x60}},
                                         TypedCase{"ShiftF5", "\x1b[15;2~", {0, 0x58}},
                                         TypedCase{"AltF12", "\x1b[24;3~", {0, 0x8C}},
                                         TypedCase{"CtrlHome", "\x1b[1;5H", {0, 0x77}},
                                         TypedCase{"AltEnd", "\x1b[1;3F", {0, 0x9F}},
                                         TypedCase{"AltPgUp", "\x1b[5;3~", {0, 0x99}},
                                         TypedCase{"CtrlPgDn", "\x1b[6;5~", {0, 0x76}},
                                         TypedCase{"AltInsert", "\x1b[2;3~", {0, 0xA2}},
                                         TypedCase{"CtrlDelete", "\x1b[3;5~", {0, 0x93}},
                                         TypedCase{"AltShiftDownAsAlt", "\x1b[1;4B", {0, 0xA0}},
                                         TypedCase{"ShiftTab", "\x1b[Z", {0, 0x0F}}),
                         kCaseName);

// An Esc with a key right behind it is Alt with that key; the Esc key alone, or
// before another Esc or a keypad key, is Esc; a sequence no entry names is dropped whole.
INSTANTIATE_TEST_SUITE_P(
    EscPlusKey, KeysTyped,
    testing::Values(TypedCase{"EscAlone", "\x1b", {27}}, TypedCase{"AltX", "\x1bx", {0, 0x2D}},
                    TypedCase{"AltShiftX", "\x1bX", {0, 0x2D}},
                    TypedCase{"AltEnter", "\x1b\r", {0, 0x1C}},
                    TypedCase{"AltBackspace", "\x1b\x7f", {0, 0x0E}},
                    TypedCase{"AltTab", "\x1b\t", {0, 0xA5}},
                    TypedCase{"AltDigit",
                              "\x1b"
                              "1",
                              {0, 0x78}},
                    TypedCase{"AltClosingBracketHasNoCode", "\x1b]", {}},
                    TypedCase{"EscEsc", "\x1b\x1b", {27, 27}},
                    TypedCase{"EscThenDown", "\x1b\x1b[B", {27, 0, 0x50}},
                    TypedCase{"EscThenCtrlLeft", "\x1b\x1b[1;5D", {27, 0, 0x73}},
                    TypedCase{"UnnamedSequence", "\x1b[99~", {}},
                    TypedCase{"UnnamedSequenceThenKey", "\x1b[99~x", {'x'}},
                    TypedCase{"UnnamedSs3Sequence", "\x1bOZ", {}}),
    kCaseName);

TEST_F(PresenterOnPty, OneLineScrollIsSentAsAScroll) {
  // The first present paints the whole screen and its size is not used; what is measured are the
  // steps that start from a known picture.
  Present(ViewerScreen(0));
  const std::size_t scroll_bytes = Present(ViewerScreen(1));
  ExpectShown(ViewerScreen(1));
  const std::size_t redraw_bytes = Present(ViewerScreen(40));
  ExpectShown(ViewerScreen(40));
  std::printf("one-line scroll: %zu bytes, 17-row redraw: %zu bytes\n", scroll_bytes, redraw_bytes);
  EXPECT_LT(scroll_bytes, 200u);  // a scroll region, one scroll and one line of 80 cells
  // The redraw takes at least 1360 bytes, one for each cell; at exactly that size the scroll would
  // have to stay under 170.
  EXPECT_LT(scroll_bytes * 8, redraw_bytes);
}

// Whether `bytes` hold an SGR sequence (colours, bold, reset): ESC [, digits and ';', then m.
bool HoldsGraphicRendition(const std::string& bytes) {
  // Looks at each ESC [ in turn, since cursor moves and scroll regions start the same way.
  // "\x1b[38;5;19m" stops at m and counts, "\x1b[8;24r" stops at r and does not.
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    // With no parameters the first byte looked at is already the final one, so the bare reset
    // "\x1b[m" counts too. A sequence cut off by the end of the bytes does not.
    const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm') return true;
  }
  return false;
}

// ncurses ends each update in pair 0: the text window's colours, where a scroll
// ends, so that a scroll sends no colour at all and its new row is still coloured.
TEST_F(PresenterOnPty, OneLineScrollSendsNoColours) {
  // The first paint does send colours, so its bytes are left out of the check.
  Present(ViewerScreen(0));
  const std::string sent = PresentAndRead(ViewerScreen(1));
  EXPECT_FALSE(HoldsGraphicRendition(sent)) << testing::PrintToString(sent);
  // The two edges of the scrolled window. Row 23 is the one that has just come in, and its colours
  // have to be right although none were sent for it.
  for (const int row : {7, 23}) {
    EXPECT_EQ(vt_.CellAt(0, row).background.index, 19) << row;
    EXPECT_EQ(vt_.CellAt(0, row).foreground.index, 231) << row;
  }
}

// Pair 0 has the text window's colours; the cells beyond the screen are blank on black still.
TEST_F(PresenterOnPty, CellsBeyondTheScreenStayBlack) {
  // Ten rows and twenty columns more than the PC screen, set before the first present so that this
  // is painted into the larger terminal from the start.
  Resize(30, 100);
  Present(ViewerScreen(0));
  // One cell to the right of the screen, one below it and the far corner. Each must be a real
  // blank on black rather than take on the blue of pair 0.
  for (const auto& [column, row] : {std::pair{90, 10}, std::pair{10, 27}, std::pair{99, 29}}) {
    EXPECT_EQ(vt_.CellAt(column, row).background.rgb, 0u) << column << "," << row;
    EXPECT_EQ(vt_.CellAt(column, row).text, " ");
  }
  // The contrast to the cells above: inside the text window the background is still blue, so the
  // black ones are not just a screen left unpainted.
  EXPECT_EQ(vt_.CellAt(40, 10).background.index, 19);
}

TEST_F(PresenterOnPty, ScrollBackUpIsSentAsAScrollToo) {
  Present(ViewerScreen(5));
  const std::size_t scroll_bytes = Present(ViewerScreen(4));
  ExpectShown(ViewerScreen(4));
  EXPECT_LT(scroll_bytes, 200u);
}

TEST_F(PresenterOnPty, ClosingADialogSendsOnlyTheCellsUnderIt) {
  const Memory view = ViewerScreen(0);
  Present(view);
  Memory dialog = view;
  for (int row = 9; row <= 15; ++row) {
    for (int column = 20; column < 60; ++column) {
      // Neither the horizontal line nor the x matters by itself; with the attribute below, each of
      // the 7 x 40 cells differs from the view, so opening and closing must both send all 280.
      dialog[pc::CellOffset(column, row)] = row == 9 ? 0xCD : 'x';
      dialog[pc::CellOffset(column, row) + 1] = 0x30;
    }
  }
  const std::size_t open_bytes = Present(dialog);
  const std::size_t close_bytes = Present(view);
  ExpectShown(view);
  std::printf("dialog of 7x40 cells: %zu bytes to open, %zu to close\n", open_bytes, close_bytes);
  // The lower bound shows that the covered cells really were sent again: one byte each, and at
  // least a cursor move on top.
  EXPECT_GT(close_bytes, 7u * 40u);
  EXPECT_LT(close_bytes, 7u * 40u * 3u);  // the 280 cells and a few moves and colours
}

TEST_F(PresenterOnPty, UnchangedScreenSendsNothing) {
  Present(ViewerScreen(0));
  // The second screen is built anew, so the presenter has to compare contents; being handed the
  // same array would prove less. Not even a cursor move may be sent.
  EXPECT_EQ(Present(ViewerScreen(0)), 0u);
}

TEST_F(PresenterOnPty, FontChangeRedrawsTheCellsThatLookDifferent) {
  Memory memory = ViewerScreen(0);
  // Among the cells of this screen, this one alone looks different in the two fonts; the rest is
  // ASCII.
  memory[pc::CellOffset(3, 24)] = 0x92;
  Present(memory);
  EXPECT_EQ(vt_.CellAt(3, 24).text, "ł");
  // The memory has not changed by a byte, so a presenter that compared codes and attributes alone
  // would send nothing and leave the ł standing.
  curses_->Present(memory, data::kCp437);
  char buffer[4096];
  for (ssize_t count; (count = read(master_, buffer, sizeof buffer)) > 0;) {
    vt_.Feed({buffer, static_cast<std::size_t>(count)});
  }
  EXPECT_EQ(vt_.CellAt(3, 24).text, "Æ");
}

// ---- The real wpinfo in a pseudo-terminal -----------------------------------

constexpr char kRejection[] =
    "\r\nSorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!\r\n\r\n";
// The nine leading spaces put the g in column 9, so ó is in column 10 and ł in column 17, the two
// cells looked at one by one below. The size of this array counts UTF-8 bytes, not columns.
constexpr char kStatusText[] =
    "         góra, dół, prawo, lewo, PgUp, PgDn, Home, End; F1 - informacja";

class Wpinfo : public testing::Test {
 protected:
  // The directory belongs to the fixture object, so each test runs in an empty one and a music
  // file written by one test is not found by another.
  PtyOptions Options() const { return testing_support::SessionOptions(directory_.path()); }
  // Started and showing its first screen.
  static std::unique_ptr<PtyTerminal> Start(const PtyOptions& options) {
    // May come back empty when the program did not start properly, which is why callers assert the
    // pointer before they use it.
    auto terminal = testing_support::StartWpinfo(options);
    // The Linux console has no alternate screen to switch to.
    if (terminal && options.term != "linux") {
      EXPECT_TRUE(terminal->screen().alternate_screen());
    }
    return terminal;
  }
  std::unique_ptr<PtyTerminal> Start() const { return Start(Options()); }

  const testing_support::ScratchDirectory directory_{"terminal"};
};

TEST_F(Wpinfo, ShowsTheThreeZonesInVgaColours) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  const testing_support::VtScreen& screen = terminal->screen();
  // Both sides are UTF-8 and are cut by bytes, so the lengths agree although ó and ł take two
  // bytes each.
  EXPECT_EQ(screen.RowText(24).substr(0, std::string(kStatusText).size()), kStatusText);
  EXPECT_FALSE(screen.cursor_visible());
  struct Zone {
    int row;
    int foreground_index, background_index;
    std::uint32_t foreground_rgb, background_rgb;
  };
  // The first and last row of each zone, so that a border off by one row shows: banner 0-6, text
  // 7-23, status 24.
  for (const Zone zone :
       {Zone{0, 240, 248, 0x585858, 0xA8A8A8}, Zone{6, 240, 248, 0x585858, 0xA8A8A8},
        Zone{7, 231, 19, 0xFFFFFF, 0x0000AF}, Zone{23, 231, 19, 0xFFFFFF, 0x0000AF},
        Zone{24, 16, 248, 0x000000, 0xA8A8A8}}) {
    for (const int column : {0, 40, 79}) {
      const testing_support::ScreenCell cell = screen.CellAt(column, zone.row);
      // The index is the colour number the program sent, the RGB value what the emulator makes of
      // it. Entry 248 is grey step 16: 8 + 160 = 168, or A8h.
      EXPECT_EQ(cell.foreground.index, zone.foreground_index) << zone.row << "," << column;
      EXPECT_EQ(cell.background.index, zone.background_index) << zone.row << "," << column;
      EXPECT_EQ(cell.foreground.rgb, zone.foreground_rgb) << zone.row << "," << column;
      EXPECT_EQ(cell.background.rgb, zone.background_rgb) << zone.row << "," << column;
    }
  }
  EXPECT_EQ(screen.CellAt(10, 24).text, "ó");
  EXPECT_EQ(screen.CellAt(17, 24).text, "ł");
}

TEST_F(Wpinfo, EscEndsWithCodeZeroAndGivesTheTerminalBack) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  terminal->Press(Key::kEsc);
  // The exit has to be waited for before the terminal is looked at, because giving it back is part
  // of ending.
  EXPECT_EQ(terminal->WaitForExit(), 0);
  ExpectTerminalGivenBack(*terminal);
}

TEST_F(Wpinfo, KeysWithoutCommandsLeaveTheProgramRunning) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  for (const Key key : {Key::kUp, Key::kDown, Key::kPageUp, Key::kPageDown, Key::kHome, Key::kEnd,
                        Key::kLeft, Key::kInsert, Key::kF12, Key::kEnter}) {
    terminal->Press(key);
  }
  // A letter of two UTF-8 bytes and a plain one: neither the letter nor its separate bytes may be
  // taken for a command.
  terminal->Send("ąx");
  EXPECT_FALSE(terminal->WaitForExit(300ms).has_value());
  // Esc right after an escape sequence is still read as Esc, and answered at once.
  terminal->Press(Key::kEsc);
  // The short limit is part of the check: an Esc held back to see whether a sequence follows must
  // be released well within a second.
  EXPECT_EQ(terminal->WaitForExit(1s), 0);
  ExpectTerminalGivenBack(*terminal);
}

// An Esc with more behind it at once is not the Esc key: Alt with a letter, or a
// sequence the terminal's entry does not name, is read and dropped.
TEST_F(Wpinfo, AltKeysAndUnknownSequencesDoNotEnd) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->WaitForQuiet());
  terminal->Send("\x1bx");                     // Alt+X
  terminal->Send("\x1b[99~");                  // a sequence no entry names
  terminal->Send("\x1bOZ");                    // likewise, in the other form
  // Built from a counted string because a literal would end at the NUL. If Ctrl+Space were passed
  // on as a lone 0, the Q behind it would complete the pair 0,51h and the view would page down.
  terminal->Send(std::string(1, '\0') + "Q");  // Ctrl+Space, then Q (51h, the scan code of PgDn)
  EXPECT_FALSE(terminal->WaitForExit(300ms).has_value());
  // The first line still at the top shows that the Q was not read as PgDn.
  EXPECT_EQ(terminal->screen().RowText(7), testing_support::ShownTextLine(0));
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(1s), 0);
}

// Alt with Enter or Backspace is neither Enter nor Esc: the sound dialog at the
// start stays open, and the choice made after them is the one stored.
TEST_F(Wpinfo, AltEnterAndAltBackspaceDoNotAnswerTheSoundDialog) {
  // A module whose device byte says no device makes the program open the sound dialog before it
  // shows the viewer.
  testing_support::WriteBytes(directory_.MusicFile(),
                              testing_support::DefaultModule(pc::kNoDevice));
  // Started directly and not through Start, since the first thing to wait for is the dialog and
  // not the viewer's screen.
  PtyTerminal terminal(testing_support::WpinfoBinary(), Options());
  ASSERT_TRUE(terminal.WaitForText(8, "Konfiguracja"));
  for (const char* alt_key : {"\x1b\r", "\x1b\x7f"}) {
    terminal.Send(alt_key);
    ASSERT_TRUE(terminal.WaitForQuiet());
    // The zero timeout looks at the screen as it stands after the quiet period; a longer wait
    // would add nothing, as the question is whether the dialog is still there.
    EXPECT_TRUE(terminal.WaitForText(8, "Konfiguracja", 0ms)) << testing::PrintToString(alt_key);
  }
  terminal.Press(Key::kDown);
  terminal.Press(Key::kEnter);
  // Waits for the viewer's first line before Esc, so that the Esc is given to the viewer and not
  // to a dialog still closing.
  ASSERT_TRUE(terminal.WaitUntil([&] { return testing_support::TextWindowShows(terminal, 0); }));
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  const auto module = testing_support::ReadBytes(directory_.MusicFile());
  ASSERT_TRUE(module);
  // The device byte is the last one of the file. It was written as kNoDevice, so 0 can only come
  // from the choice made with Down and Enter.
  EXPECT_EQ(module->back(), 0x00) << "the choice made after the Alt keys was not stored";
}

// Terminals send F1 as ESC O P or ESC [ 1 1 ~ whatever TERM's entry names.
TEST_F(Wpinfo, FunctionKeysOfOtherTerminalsWork) {
  PtyOptions options = Options();
  // This entry names yet another sequence for F1, so neither form below can be recognised through
  // terminfo alone.
  options.term = "linux";
  const auto terminal = Start(options);
  ASSERT_TRUE(terminal);
  for (const char* f1 : {"\x1bOP", "\x1b[11~"}) {
    terminal->Send(f1);
    EXPECT_TRUE(terminal->WaitForText(7, "Informacja")) << f1;
    terminal->Send("x");  // closes it
    // The next F1 may go out only once the dialog is gone; sent earlier it would be the key that
    // closes it, and no second dialog would open.
    EXPECT_TRUE(terminal->WaitUntil(
        [&] { return terminal->screen().RowText(7) == testing_support::ShownTextLine(0); }));
  }
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(1s), 0);
}

TEST_F(Wpinfo, DialogClosingSendsOnlyTheCellsItCovered) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->WaitForQuiet());
  const std::string status_row = terminal->screen().RowText(24);
  // Output is collected from the start of the program, so a step is measured from the length it
  // had before the key.
  std::size_t mark = terminal->output().size();
  terminal->Press(Key::kF1);
  // The first byte is waited for before the quiet: right after the key the terminal is still
  // quiet, and the count would be taken before the program has answered.
  ASSERT_TRUE(terminal->WaitUntil([&] { return terminal->BytesSince(mark) > 0; }));
  ASSERT_TRUE(terminal->WaitForQuiet());
  const std::size_t open_bytes = terminal->BytesSince(mark);
  mark = terminal->output().size();
  terminal->Send("x");  // any key closes the information dialog
  ASSERT_TRUE(terminal->WaitUntil([&] { return terminal->BytesSince(mark) > 0; }));
  ASSERT_TRUE(terminal->WaitForQuiet());
  const std::size_t close_bytes = terminal->BytesSince(mark);
  std::printf("information dialog: %zu bytes to open, %zu to close\n", open_bytes, close_bytes);
  EXPECT_LT(close_bytes, open_bytes);
  // One byte for each cell of a full 80 x 25 redraw would be 2000; the limit is three quarters of
  // that, 1500.
  EXPECT_LT(close_bytes, 2000u * 3u / 4u);  // far below the 2000 cells of a full redraw
  EXPECT_EQ(terminal->screen().RowText(24), status_row);
  // Column 40 of each text row must be blue again, so nothing of the dialog is left in the middle
  // of the window.
  for (int row = 7; row < 24; ++row) {
    EXPECT_EQ(terminal->screen().CellAt(40, row).background.index, 19) << row;
  }
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

struct BreakCase {
  const char* name;
  int signal_number;  // 0: Ctrl+C typed on the terminal
};

class WpinfoBreak : public Wpinfo, public testing::WithParamInterface<BreakCase> {};

TEST_P(WpinfoBreak, EndsWithCode255AndGivesTheTerminalBack) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  if (GetParam().signal_number == 0) {
    // The byte goes in through the terminal like a typed key, whereas the signals are sent to the
    // process itself.
    terminal->Send("\x03");
  } else {
    terminal->SendSignal(GetParam().signal_number);
  }
  EXPECT_EQ(terminal->WaitForExit(), pc::kExitBreak);
  ExpectTerminalGivenBack(*terminal);
}

INSTANTIATE_TEST_SUITE_P(Breaks, WpinfoBreak,
                         testing::Values(BreakCase{"SIGTERM", SIGTERM}, BreakCase{"SIGINT", SIGINT},
                                         BreakCase{"SIGHUP", SIGHUP}, BreakCase{"SIGQUIT", SIGQUIT},
                                         BreakCase{"CtrlC", 0}),
                         [](const testing::TestParamInfo<BreakCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The terminal's window closed: a hang-up, which ends as SIGHUP does.
TEST_F(Wpinfo, EndsAsABreakWhenTheTerminalGoesAway) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  terminal->CloseMaster();
  // Only the exit code can be checked: with the master closed there is no terminal left to
  // compare.
  EXPECT_EQ(terminal->WaitForExit(), pc::kExitBreak);
}

struct AfterCtrlS {
  const char* name;
  // What is done right after the Ctrl+S, with no wait between them, so that it meets the terminal
  // in whatever state XOFF leaves it.
  std::function<void(PtyTerminal&)> then;
  std::optional<int> exit_code;  // nullopt: still running, the view moved on
};

class WpinfoWithoutFlowControl : public Wpinfo, public testing::WithParamInterface<AfterCtrlS> {};

// Ctrl+S stops nothing: the next key is answered, a break or Esc ends at once,
// and the terminal's flow control is back afterwards.
TEST_P(WpinfoWithoutFlowControl, CtrlSStopsNothing) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->WaitForQuiet());
  // With flow control on, the terminal would hold back output from here until Ctrl+Q: the redraw
  // after Down would not arrive.
  terminal->Send("\x13");  // Ctrl+S, XOFF
  GetParam().then(*terminal);
  if (!GetParam().exit_code) {
    // The view one line further down proves both that the key was read and that its output got
    // through.
    EXPECT_TRUE(terminal->WaitUntil(
        [&] { return terminal->screen().RowText(7) == testing_support::ShownTextLine(1); }));
    terminal->Press(Key::kEsc);
    EXPECT_EQ(terminal->WaitForExit(), 0);
  } else {
    // Both sides are optional. The expected one has a value here, so a program that does not end
    // in time fails the comparison.
    EXPECT_EQ(terminal->WaitForExit(), GetParam().exit_code);
  }
  ExpectTerminalGivenBack(*terminal);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WpinfoWithoutFlowControl,
    testing::Values(
        AfterCtrlS{"Down", [](PtyTerminal& terminal) { terminal.Press(Key::kDown); }, std::nullopt},
        AfterCtrlS{"Esc", [](PtyTerminal& terminal) { terminal.Press(Key::kEsc); }, 0},
        AfterCtrlS{"SIGTERM", [](PtyTerminal& terminal) { terminal.SendSignal(SIGTERM); },
                   pc::kExitBreak}),
    [](const testing::TestParamInfo<AfterCtrlS>& param_info) {
      return std::string(param_info.param.name);
    });

TEST_F(Wpinfo, EndsAsAfterEscWhenStandardInputIsClosed) {
  PtyOptions options = Options();
  options.stdin_from_null = true;
  // Built directly, because the program may be over before its first screen could be waited for.
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  ExpectTerminalGivenBack(terminal);
  // Searched in the collected output, not on the screen, which has been given back by now.
  EXPECT_NE(terminal.output().find("informacja"), std::string::npos);  // it did show the screen
}

TEST_F(Wpinfo, SmallTerminalShowsWhatFitsAndAllOfItWhenItGrowsBack) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  // Smaller than the PC screen both ways, but only after the start: at the start such a size is
  // refused.
  terminal->Resize(20, 60);
  EXPECT_TRUE(terminal->WaitForQuiet());
  // Row 19 is now the last one and lies inside the text window, so it must be blue right down to
  // the edge.
  EXPECT_EQ(terminal->screen().CellAt(0, 19).background.index, 19);
  terminal->Resize(25, 80);
  EXPECT_TRUE(terminal->WaitForText(24, testing_support::kStatusRowText));
  // The right-hand column was cut off at 60 columns and row 23 at 20 rows, so these cells can be
  // right only if they were sent again.
  EXPECT_EQ(terminal->screen().CellAt(79, 23).background.index, 19);
  EXPECT_EQ(terminal->screen().CellAt(79, 0).background.index, 248);
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
}

TEST_F(Wpinfo, CtrlZGivesTheTerminalBackAndRedrawsOnResume) {
  const auto terminal = Start();
  ASSERT_TRUE(terminal);
  // Under the test the program's group is orphaned, so the stop itself is dropped
  // by the kernel: the program hands the terminal back and takes it again at once.
  const std::size_t mark = terminal->output().size();
  terminal->Send("\x1a");
  // The alternate screen and the status row were there before the key, so they prove nothing
  // alone. The leaving sequence, searched for from the mark, shows that the terminal was handed
  // back in between.
  EXPECT_TRUE(terminal->WaitUntil([&] {
    return terminal->output().find("\x1b[?1049l", mark) != std::string::npos &&
           terminal->screen().alternate_screen() &&
           terminal->screen().RowText(24).find(testing_support::kStatusRowText) !=
               std::string::npos;
  }));
  // Leaving had to show the cursor, so it must have been hidden a second time.
  EXPECT_FALSE(terminal->screen().cursor_visible());
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  ExpectTerminalGivenBack(*terminal);
}

// The viewer never sets the terminal's colours, so nothing may reset them: a palette the
// user chose stays, after Ctrl+Z and at either ending (ncurses would send terminfo's oc).
struct PaletteCase {
  const char* term;
  // Only the start of the sequence, so a match does not depend on what follows it or how it is
  // terminated.
  const char* palette_reset;
};

class WpinfoKeepsThePalette : public Wpinfo, public testing::WithParamInterface<PaletteCase> {};

TEST_P(WpinfoKeepsThePalette, AfterCtrlZAndAtTheEnd) {
  // Either way of ending needs a program of its own, so each round starts a new one.
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "Esc");
    PtyOptions options = Options();
    options.term = GetParam().term;
    const auto terminal = Start(options);
    ASSERT_TRUE(terminal);
    const std::size_t mark = terminal->output().size();
    terminal->Send("\x1a");
    ASSERT_TRUE(terminal->WaitUntil([&] {
      // The first screen has this word too; only what comes after the mark tells of a redraw.
      return terminal->output().find("informacja", mark) != std::string::npos;
    })) << "not redrawn after Ctrl+Z";
    if (by_signal)
      terminal->SendSignal(SIGTERM);
    else
      terminal->Press(Key::kEsc);
    // Just that it ended: the two rounds have different exit codes, 0 after Esc and kExitBreak
    // after the signal.
    EXPECT_TRUE(terminal->WaitForExit().has_value());
    // Searches the output from the very start, so it covers the start, the Ctrl+Z and the ending
    // at once.
    EXPECT_EQ(terminal->output().find(GetParam().palette_reset), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, WpinfoKeepsThePalette,
                         testing::Values(PaletteCase{"xterm-256color", "\x1b]104"},
                                         PaletteCase{"linux", "\x1b]R"}),
                         [](const testing::TestParamInfo<PaletteCase>& param_info) {
                           std::string name = param_info.param.term;
                           // googletest takes no hyphen in a test name, so xterm-256color becomes
                           // xterm_256color.
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

struct RejectCase {
  const char* name;
  // Beside the two sizes that are one short of 25 x 80, the table has terminals without colours
  // and a name that has no terminfo entry.
  const char* term;
  int rows;
  int columns;
};

class WpinfoRejects : public Wpinfo, public testing::WithParamInterface<RejectCase> {};

TEST_P(WpinfoRejects, WritesOnlyTheMessageAndEndsWithCodeZero) {
  PtyOptions options = Options();
  options.term = GetParam().term;
  options.rows = GetParam().rows;
  options.columns = GetParam().columns;
  // The message brings its own carriage returns. With translation on, the terminal would add
  // another before each newline and the exact comparison would fail.
  options.translate_newlines = false;
  // The reason goes to standard error. Left on the pty, it would be mixed into the output that
  // must hold the message alone.
  options.stderr_file = directory_.path() / "stderr";
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  // Equality and not a search: not even a switch to the alternate screen may have been sent before
  // the program gave up.
  EXPECT_EQ(terminal.output(), kRejection);
  std::ifstream error(*options.stderr_file);
  std::string reason;
  std::getline(error, reason);
  // rfind with position 0 can match only at the start, so this asks whether the line begins with
  // the program's name.
  EXPECT_EQ(reason.rfind("wpinfo: ", 0), 0u) << reason;
}

INSTANTIATE_TEST_SUITE_P(Terminals, WpinfoRejects,
                         testing::Values(RejectCase{"TooFewRows", "xterm-256color", 24, 80},
                                         RejectCase{"TooFewColumns", "xterm-256color", 25, 79},
                                         RejectCase{"Vt100", "vt100", 25, 80},
                                         RejectCase{"Dumb", "dumb", 25, 80},
                                         RejectCase{"Unknown", "no-such-terminal", 25, 80}),
                         [](const testing::TestParamInfo<RejectCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A 16-colour entry of our own: the base terminfo set has none.
std::filesystem::path CompileSixteenColourEntry(const std::filesystem::path& directory) {
  const std::filesystem::path source = directory / "sixteen.ti";
  // The temporary stream is closed at the end of the statement, so the source is complete on disk
  // before tic reads it. The entries send colours 0-7 as 30-37 and 40-47 and the bright ones as
  // 90-97 and 100-107: foreground 15 is 9 and 15 - 8, so 97, and background 4 is 44.
  std::ofstream(source) << "wpinfo-16color|xterm with 16 colours,\n"
                           "\tcolors#16, pairs#256,\n"
                           "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m,\n"
                           "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m,\n"
                           "\tuse=xterm,\n";
  const std::filesystem::path entries = directory / "terminfo";
  // The output directory keeps the compiled entry out of the user's own terminfo. The quotes let
  // the paths contain spaces.
  const std::string command = "tic -o '" + entries.string() + "' '" + source.string() + "'";
  // A failing tic is reported here with its command, but the path is still returned, so the
  // programs started next may fail as well.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return entries;
}

TEST_F(Wpinfo, SixteenAndEightColourTerminalsGetTheAnsiColours) {
  const std::filesystem::path entries = CompileSixteenColourEntry(directory_.path());
  struct Case {
    const char* term;
    int foreground, background;
    bool bold;
  };
  // White on blue: VGA blue (1) is ANSI 4; bright white is 15, or 7 in bold.
  for (const Case expected : {Case{"wpinfo-16color", 15, 4, false}, Case{"xterm", 7, 4, true},
                              Case{"linux", 7, 4, true}}) {
    PtyOptions options = Options();
    options.term = expected.term;
    // Set for all three terminals. The directory holds only the 16-colour entry; xterm and linux
    // are not found there and come from the usual places.
    options.environment.push_back("TERMINFO=" + entries.string());
    const auto terminal = Start(options);
    ASSERT_TRUE(terminal) << expected.term;
    // A cell well inside the text window; the one at column 5, row 3 below is its counterpart in
    // the banner.
    const testing_support::ScreenCell text = terminal->screen().CellAt(5, 10);
    EXPECT_EQ(text.foreground.index, expected.foreground) << expected.term;
    EXPECT_EQ(text.background.index, expected.background) << expected.term;
    EXPECT_EQ(text.bold, expected.bold) << expected.term;
    const testing_support::ScreenCell banner = terminal->screen().CellAt(5, 3);
    // Dark grey is 8 where 16 colours exist. With 8 it can only be black in bold, so the index is
    // 0, and `bold` tells which kind of terminal this is.
    EXPECT_EQ(banner.foreground.index, expected.bold ? 0 : 8) << expected.term;
    EXPECT_EQ(banner.background.index, 7) << expected.term;
    terminal->Press(Key::kEsc);
    EXPECT_EQ(terminal->WaitForExit(), 0) << expected.term;
  }
}

}  // namespace
