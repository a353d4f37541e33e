// The window target: the VGA picture of the screen memory, where it goes in the
// window, the keys, and the real wpinfo-vga under a private Xvfb.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/blocks.h"
#include "platform/pc.h"
#include "platform/vga/picture_fit.h"
#include "platform/vga/vga_raster.h"
#include "platform/window/keys.h"
#include "screen/primitives.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/newer_pack.h"
#include "support/process_stats.h"
#include "support/wpinfo_session.h"
#include "support/x_display.h"

namespace {

namespace pc = platform::pc;
using namespace std::chrono_literals;
using platform::window::KeyPress;
// The rasterised picture is 720 dots wide and 400 high: 80 cells of nine dots and 25 rows of 16
// scan lines. The window shows those 400 lines stretched to 540, which makes the picture 4:3.
constexpr int kVgaHeight = platform::pc::kVgaHeightPx;
constexpr int kVgaWidth = platform::pc::kVgaWidthPx;
using platform::vga::PictureRect;
using testing_support::ChildProcess;
using testing_support::HeadlessProgram;
using testing_support::Screenshot;
using testing_support::XDisplay;

using ScreenBytes = std::array<std::uint8_t, platform::pc::kScreenBytes>;
using FontTable = std::array<std::uint8_t, platform::pc::kFontBytes>;
using Picture = std::vector<std::uint32_t>;

// Bounds for waits that end as soon as their condition holds: only a hang reaches them.
constexpr auto kSettleLimit = 20s;

// Colours are 0xRRGGBB, eight bits a channel, as the rasteriser writes them and as CountWrongDots
// takes them apart. In an attribute byte the low half is the foreground and the high half the
// background, so 0x1F gives white on blue.
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kLightGrey = 0xAAAAAA;
constexpr std::uint32_t kDarkGrey = 0x555555;
constexpr std::uint32_t kWhite = 0xFFFFFF;

Picture Rasterise(const ScreenBytes& screen, std::span<const std::uint8_t, 4096> font) {
  // The buffer must have its full size before the call, as the rasteriser gets a view of it and
  // not the vector. The font is 256 glyphs of 16 bytes, one byte a scan line, hence the fixed
  // 4096.
  Picture pixels(kVgaWidth * kVgaHeight);
  platform::vga::RasteriseTextScreen(screen, font, platform::vga::Pixels(pixels));
  return pixels;
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

std::uint32_t PixelAt(const Picture& picture, int x, int y) {
  // Dots lie row by row, so (3, 2) is index 2 * 720 + 3 = 1443. Nothing checks the range: an x of
  // 720 or more reads from the next line, and a y of 400 or more reads past the end.
  return picture[static_cast<std::size_t>(y * kVgaWidth + x)];
}

// What the headless machine showed at each wait for a key: screen and font.
struct Shown {
  // Copies, not references: the machine goes on drawing after the wait and is gone when
  // RunHeadless returns. Character and attribute bytes alternate, two for each cell.
  ScreenBytes screen;
  FontTable font;
  Picture Draw() const { return Rasterise(screen, font); }
};

// The screens at each key wait; with `music` as the music file when one is given.
std::vector<Shown> RunHeadless(std::initializer_list<std::uint8_t> keys,
                               const std::optional<testing_support::Bytes>& music = {}) {
  // A new machine for each call, so one run's screens do not depend on an earlier one. The music
  // file has to be in place before Run, which is where the program starts.
  HeadlessProgram run;
  if (music) testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), *music);
  std::vector<Shown> shown;
  // The hook must be set before Run, or the first wait is missed. It refers to `run` and `shown`,
  // which both outlive the call to Run. An extended key is two bytes and so takes two waits: with
  // {0, F1, ...} index 0 is the start-up screen, index 1 the wait between the two bytes, and index
  // 2 the screen that F1 brings up.
  run.machine.keyboard.on_key_wait = [&] {
    Shown now{run.machine.video.screen, {}};
    // A loaded font counts only when it has the size of a whole table. Otherwise the glyphs come
    // from the ROM font, so the snapshot can be drawn either way.
    const auto& loaded = run.machine.video.loaded_font;
    if (loaded.size() == now.font.size())
      std::ranges::copy(loaded, now.font.begin());
    else
      std::ranges::copy(data::RomFont(), now.font.begin());
    shown.push_back(now);
  };
  run.Type(keys);
  run.Run();
  return shown;
}

const Shown& StartUpScreen() {
  // The headless run is made once, on the first call, and its first wait is kept until the process
  // ends, so callers may hold the reference. front() needs that run to reach at least one key
  // wait.
  static const Shown start_up = RunHeadless({}).front();
  return start_up;
}

// ---- The picture of the start-up screen ----

struct StatusLetter {
  // One letter expected on the status row: its column, its code there, and its glyph as 16 bytes
  // from the top line down, with bit 7 as the leftmost dot. The name becomes part of the test's
  // name.
  const char* name;
  std::uint16_t column;
  std::uint8_t code;
  std::array<std::uint8_t, pc::kGlyphLines> scan_lines;
  friend void PrintTo(const StatusLetter& letter, std::ostream* out) { *out << letter.name; }
};

class StatusRowLetter : public ::testing::TestWithParam<StatusLetter> {};

// Compares each of the 9 x 16 dots of one cell with a bitmap written out in the parameters, so the
// font is not merely compared with itself. The ninth column must be background, as neither code
// lies in C0h to DFh.
TEST_P(StatusRowLetter, IsTheScreenFontGlyphBlackOnLightGrey) {
  const StatusLetter& letter = GetParam();
  const Shown& start_up = StartUpScreen();
  constexpr int kStatusRow = pc::kRows - 1;
  // Stops here when another character stands in the cell, since the dots compared below would then
  // belong to a different glyph.
  ASSERT_EQ(start_up.screen[screen::CellOffset(letter.column, kStatusRow)], letter.code);
  const Picture picture = start_up.Draw();
  for (int line = 0; line < pc::kGlyphLines; ++line) {
    const int y = kStatusRow * pc::kGlyphLines + line;
    for (int dot = 0; dot < pc::kCellWidthPx; ++dot) {
      const bool lit =
          dot < 8 && (letter.scan_lines[static_cast<std::size_t>(line)] & (0x80 >> dot));
      EXPECT_EQ(PixelAt(picture, letter.column * pc::kCellWidthPx + dot, y),
                lit ? kBlack : kLightGrey)
          << "scan line " << line << ", dot " << dot;
    }
  }
}

// googletest accepts only letters, digits and underscores in the names given by the last argument,
// and they must differ from each other. The same holds for the other tables below.
INSTANTIATE_TEST_SUITE_P(
    PolishLetters, StatusRowLetter,
    ::testing::Values(StatusLetter{"o_acute_in_gora",
                                   10,
                                   0xA2,
                                   {0x00, 0x00, 0x00, 0x0C, 0x18, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6,
                                    0xC6, 0x7C, 0x00, 0x00, 0x00, 0x00}},
                      StatusLetter{"l_stroke_in_dol",
                                   17,
                                   0x92,
                                   {0x00, 0x00, 0x38, 0x18, 0x18, 0x18, 0x1C, 0x38, 0x18, 0x18,
                                    0x18, 0x3C, 0x00, 0x00, 0x00, 0x00}}),
    [](const auto& param_info) { return param_info.param.name; });

// A band of text rows drawn in a single pair of colours. Both row numbers belong to the band, and
// the three bands listed below cover rows 0 to 24 without overlapping.
struct Zone {
  const char* name;
  int first_row;
  int last_row;
  std::uint32_t foreground;
  std::uint32_t background;
  friend void PrintTo(const Zone& row, std::ostream* out) { *out << row.name; }
};

class StartUpZone : public ::testing::TestWithParam<Zone> {};

// Every dot is the zone's foreground or background, and the background is most of it.
TEST_P(StartUpZone, IsDrawnInItsVgaColours) {
  const Zone& zone = GetParam();
  const Picture picture = StartUpScreen().Draw();
  // The index operator adds a missing colour with a count of zero, so the look-ups below also work
  // for a colour that was not drawn.
  std::map<std::uint32_t, int> counts;
  for (int y = zone.first_row * 16; y < (zone.last_row + 1) * 16; ++y) {
    for (int x = 0; x < kVgaWidth; ++x) ++counts[PixelAt(picture, x, y)];
  }
  // Both ends are included, hence the + 1. For the text window that is 17 rows * 16 lines * 720
  // dots = 195840, so a single dot in a third colour breaks the sum, and the background needs more
  // than 97920.
  const int dots = (zone.last_row - zone.first_row + 1) * 16 * kVgaWidth;
  EXPECT_EQ(counts[zone.foreground] + counts[zone.background], dots);
  EXPECT_GT(counts[zone.background], dots / 2);
}

// The dark grey text of the banner also shows that foregrounds keep their own colour apart from
// the background's: both greys come from one attribute byte.
INSTANTIATE_TEST_SUITE_P(Zones, StartUpZone,
                         ::testing::Values(Zone{"banner", 0, 6, kDarkGrey, kLightGrey},
                                           Zone{"text_window", 7, 23, kWhite, kBlue},
                                           Zone{"status_row", 24, 24, kBlack, kLightGrey}),
                         [](const auto& param_info) { return param_info.param.name; });

// ---- The ninth column ----

ScreenBytes ScreenOf(std::initializer_list<std::uint8_t> codes, std::uint8_t attribute) {
  // Each of the 80 * 25 = 2000 cells gets the attribute, but only the first ones, from the top
  // left, get a code. The remaining cells keep code 0, so what they show depends on glyph 0 of the
  // font.
  ScreenBytes screen{};
  for (std::size_t cell = 0; cell < 2000; ++cell) screen[2 * cell + 1] = attribute;
  std::size_t cell = 0;
  for (std::uint8_t code : codes) screen[2 * cell++] = code;
  return screen;
}

// Lays the 256 codes out from the top left and looks at the last two columns of each cell. With
// the eighth column lit in each glyph, the ninth shows whether the rasteriser repeated it or left
// it as background.
TEST(VgaNinthColumn, RepeatsTheEighthOnlyForCodesC0ToDF) {
  FontTable font;
  font.fill(0x01);  // every glyph: the rightmost column lit on all lines
  ScreenBytes screen{};
  // The codes fill rows 0 to 2 and the first 16 cells of row 3. Attribute 0x1F makes a lit dot
  // white and an unlit one blue; the untouched cells below have attribute 0 and are not looked at.
  for (std::size_t code = 0; code < 256; ++code) {
    screen[2 * code] = static_cast<std::uint8_t>(code);
    screen[2 * code + 1] = 0x1F;
  }
  const Picture picture = Rasterise(screen, font);
  for (int code = 0; code < 256; ++code) {
    const int x = (code % 80) * 9;
    const int y = (code / 80) * 16 + 5;
    const bool repeats = code >= 0xC0 && code <= 0xDF;
    EXPECT_EQ(PixelAt(picture, x + 7, y), kWhite) << "code " << code;
    EXPECT_EQ(PixelAt(picture, x + 8, y), repeats ? kWhite : kBlue) << "code " << code;
  }
}

// The scan lines lit in one dot column of a cell on row 0.
std::vector<int> LitLines(const Picture& picture, int cell, int dot) {
  // Lit means white, so the screen has to be drawn with foreground F. The result runs from top to
  // bottom and is empty for a blank column. A `dot` of 9 or more reaches into the next cell, which
  // the test below makes use of.
  std::vector<int> lines;
  for (int line = 0; line < 16; ++line) {
    if (PixelAt(picture, cell * 9 + dot, line) == kWhite) lines.push_back(line);
  }
  return lines;
}

// In the screen font the horizontal line runs on across cells; the vertical bar stays in its cell.
TEST(VgaNinthColumn, ScreenFontLinesJoinTheirNeighbours) {
  const Picture picture =
      Rasterise(ScreenOf({0xC4, 0xC4, 0xB3}, 0x1F), testing_support::BuiltInFont());
  const std::vector<int> horizontal = LitLines(picture, 0, 0);
  ASSERT_FALSE(horizontal.empty()) << "C4h has no line";
  for (int dot = 0; dot < 18; ++dot) EXPECT_EQ(LitLines(picture, 0, dot), horizontal) << dot;

  bool bar_lit = false;
  for (int dot = 0; dot < 8; ++dot) bar_lit |= !LitLines(picture, 2, dot).empty();
  EXPECT_TRUE(bar_lit) << "B3h has no bar";
  EXPECT_TRUE(LitLines(picture, 2, 8).empty()) << "B3h spills into its ninth column";
}

// ---- The cursor ----

TEST(VgaCursor, IsAnUnderlineInTheCellForeground) {
  const ScreenBytes screen = ScreenOf({' '}, 0x1E);  // yellow on blue
  // With a font of zeros no character lights a dot, so whatever is not blue comes from the cursor.
  FontTable blank{};
  Picture picture = Rasterise(screen, blank);
  // The cursor is drawn over a finished picture, so it has to come after Rasterise. The last two
  // numbers are its first and last scan line, both included: 6 and 7 give two lines.
  platform::vga::RasteriseCursor(screen, {0, 0, 6, 7}, platform::vga::Pixels(picture));
  for (int line = 0; line < 16; ++line) {
    for (int dot = 0; dot < 9; ++dot) {
      // The underline is eight dots wide and leaves the ninth as background. Its colour is the
      // cell's foreground, Eh of attribute 1Eh.
      const bool lit = (line == 6 || line == 7) && dot < 8;
      EXPECT_EQ(PixelAt(picture, dot, line), lit ? 0xFFFF55u : kBlue) << line << "," << dot;
    }
  }
  EXPECT_EQ(PixelAt(picture, 9, 6), kBlue) << "the cursor reaches the next cell";
}

TEST(VgaCursor, StartBelowEndDrawsNothing) {
  const ScreenBytes screen = ScreenOf({' '}, 0x1E);
  FontTable blank{};
  Picture picture = Rasterise(screen, blank);
  const Picture before = picture;
  platform::vga::RasteriseCursor(screen, {0, 0, 7, 6}, platform::vga::Pixels(picture));
  EXPECT_EQ(picture, before);
}

// ---- Where the picture goes ----

struct FitCase {
  // A window size and the place the picture must take in it: left, top, width, height.
  int width;
  int height;
  PictureRect expected;
  friend void PrintTo(const FitCase& row, std::ostream* out) {
    *out << row.width << "x" << row.height;
  }
};

class PictureFit : public ::testing::TestWithParam<FitCase> {};

// One step is 720 x 540, the text picture brought to 4:3. When at least one step fits, the largest
// whole multiple is centred; otherwise the picture is the largest 4:3 rectangle that fits.
TEST_P(PictureFit, KeepsFourToThreeInWholeStepsWhereOneFits) {
  const FitCase& fit = GetParam();
  EXPECT_EQ(platform::vga::FitPicture(fit.width, fit.height), fit.expected);
}

// In 1439 x 1079 two steps are one dot short, so one is used, at 719 / 2 = 359 and 539 / 2 = 269,
// rounded down. In 800 x 400 the height decides: 400 * 4 / 3 = 533 wide, at 267 / 2 = 133. An
// empty window still gets a picture of one dot, so neither side becomes zero.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, PictureFit,
    ::testing::Values(FitCase{720, 540, {0, 0, 720, 540}},        // the window as it opens
                      FitCase{1024, 768, {152, 114, 720, 540}},   // one step, letterboxed
                      FitCase{1439, 1079, {359, 269, 720, 540}},  // just short of two steps
                      FitCase{1440, 1080, {0, 0, 1440, 1080}},
                      FitCase{1920, 1080, {240, 0, 1440, 1080}},  // wide full screen
                      FitCase{2560, 1600, {560, 260, 1440, 1080}},
                      FitCase{640, 480, {0, 0, 640, 480}},  // smaller: 4:3, not whole
                      FitCase{800, 400, {133, 0, 533, 400}}, FitCase{700, 600, {0, 37, 700, 525}},
                      FitCase{0, 0, {0, 0, 1, 1}}));

// With kWholeScreen the whole steps are given up for size. 1280 x 1024 would hold one step of 720
// x 540, but here the picture takes the full width, 1280 * 3 / 4 = 960 high, with (1024 - 960) / 2
// = 32 above it.
TEST(PictureFit, FullScreenFillsTheScreenAtFourToThree) {
  using platform::vga::Fill;
  using platform::vga::FitPicture;
  EXPECT_EQ(FitPicture(1280, 1024, Fill::kWholeScreen), (PictureRect{0, 32, 1280, 960}));
  EXPECT_EQ(FitPicture(1920, 1080, Fill::kWholeScreen), (PictureRect{240, 0, 1440, 1080}));
  EXPECT_EQ(FitPicture(1366, 768, Fill::kWholeScreen), (PictureRect{171, 0, 1024, 768}));
}

// ---- Keys ----

struct KeyCase {
  // A key with its modifiers, and what it must turn into. `codes` holds the bytes the program
  // reads: one for a plain character, or 0 and then a second code for an extended key. It is empty
  // when the action is not kCodes.
  const char* name;
  SDL_Keycode key;
  std::uint16_t modifiers;
  KeyPress::Action action;
  std::vector<std::uint8_t> codes;
  friend void PrintTo(const KeyCase& row, std::ostream* out) { *out << row.name; }
};

class KeyDown : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDown, GivesTheCodesOfAPcKeyboard) {
  const KeyCase& key = GetParam();
  // Only the key symbol and the modifiers are filled in; the scan code stays zero, so the
  // translation must not depend on it.
  SDL_Keysym keysym{};
  keysym.sym = key.key;
  keysym.mod = key.modifiers;
  const KeyPress press = platform::window::TranslateKeyDown(keysym);
  EXPECT_EQ(press.action, key.action);
  EXPECT_EQ(press.codes, key.codes);
}

constexpr auto kCodes = KeyPress::Action::kCodes;

// Function keys move to another block of codes with each modifier: F1 is 3Bh, with Shift 54h, with
// Ctrl 5Eh, with Alt 68h. Ctrl goes before Shift when both are down. Ctrl with a letter gives its
// place in the alphabet, so Z gives 26, 1Ah. Keys that arrive as text must give nothing here, or
// they would be typed twice, once by TranslateText.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyDown,
    ::testing::Values(
        KeyCase{"F1", SDLK_F1, 0, kCodes, {0, 0x3B}}, KeyCase{"F2", SDLK_F2, 0, kCodes, {0, 0x3C}},
        KeyCase{"F3", SDLK_F3, 0, kCodes, {0, 0x3D}},
        KeyCase{"F10", SDLK_F10, 0, kCodes, {0, 0x44}},
        KeyCase{"F11", SDLK_F11, 0, kCodes, {0, 0x85}},
        KeyCase{"F12", SDLK_F12, 0, kCodes, {0, 0x86}},
        KeyCase{"Up", SDLK_UP, 0, kCodes, {0, 0x48}},
        KeyCase{"Down", SDLK_DOWN, 0, kCodes, {0, 0x50}},
        KeyCase{"Left", SDLK_LEFT, 0, kCodes, {0, 0x4B}},
        KeyCase{"Right", SDLK_RIGHT, 0, kCodes, {0, 0x4D}},
        KeyCase{"Home", SDLK_HOME, 0, kCodes, {0, 0x47}},
        KeyCase{"End", SDLK_END, 0, kCodes, {0, 0x4F}},
        KeyCase{"PgUp", SDLK_PAGEUP, 0, kCodes, {0, 0x49}},
        KeyCase{"PgDn", SDLK_PAGEDOWN, 0, kCodes, {0, 0x51}},
        KeyCase{"Insert", SDLK_INSERT, 0, kCodes, {0, 0x52}},
        KeyCase{"Delete", SDLK_DELETE, 0, kCodes, {0, 0x53}},
        KeyCase{"PgDn_on_the_keypad", SDLK_KP_3, 0, kCodes, {0, 0x51}},
        KeyCase{
            "digit_on_the_keypad_with_NumLock", SDLK_KP_3, KMOD_NUM, KeyPress::Action::kNone, {}},
        KeyCase{"Esc", SDLK_ESCAPE, 0, kCodes, {27}},
        KeyCase{"Enter", SDLK_RETURN, 0, kCodes, {13}},
        KeyCase{"keypad_Enter", SDLK_KP_ENTER, 0, kCodes, {13}},
        KeyCase{"letter_comes_as_text", SDLK_a, 0, KeyPress::Action::kNone, {}},
        KeyCase{"Ctrl_C", SDLK_c, KMOD_LCTRL, KeyPress::Action::kBreak, {}},
        KeyCase{"Ctrl_Break", SDLK_PAUSE, KMOD_RCTRL, KeyPress::Action::kBreak, {}},
        KeyCase{"Alt_Enter", SDLK_RETURN, KMOD_LALT, KeyPress::Action::kToggleFullScreen, {}},
        // With modifiers, as INT 21h/08h gives them on a PC.
        KeyCase{"Shift_Tab", SDLK_TAB, KMOD_LSHIFT, kCodes, {0, 0x0F}},
        KeyCase{"Shift_Up_as_Up", SDLK_UP, KMOD_RSHIFT, kCodes, {0, 0x48}},
        KeyCase{"Ctrl_Left", SDLK_LEFT, KMOD_LCTRL, kCodes, {0, 0x73}},
        KeyCase{"Ctrl_Right", SDLK_RIGHT, KMOD_RCTRL, kCodes, {0, 0x74}},
        KeyCase{"Ctrl_PgDn", SDLK_PAGEDOWN, KMOD_LCTRL, kCodes, {0, 0x76}},
        KeyCase{"Ctrl_PgUp", SDLK_PAGEUP, KMOD_LCTRL, kCodes, {0, 0x84}},
        KeyCase{"Ctrl_Home", SDLK_HOME, KMOD_LCTRL, kCodes, {0, 0x77}},
        KeyCase{"Ctrl_End", SDLK_END, KMOD_LCTRL, kCodes, {0, 0x75}},
        KeyCase{"Ctrl_Home_on_the_keypad", SDLK_KP_7, KMOD_LCTRL, kCodes, {0, 0x77}},
        KeyCase{"Shift_F1", SDLK_F1, KMOD_LSHIFT, kCodes, {0, 0x54}},
        KeyCase{"Ctrl_F1", SDLK_F1, KMOD_LCTRL, kCodes, {0, 0x5E}},
        KeyCase{"Alt_F1", SDLK_F1, KMOD_LALT, kCodes, {0, 0x68}},
        KeyCase{"Ctrl_Shift_F1_as_Ctrl_F1", SDLK_F1, KMOD_LCTRL | KMOD_LSHIFT, kCodes, {0, 0x5E}},
        KeyCase{"Alt_F12", SDLK_F12, KMOD_LALT, kCodes, {0, 0x8C}},
        KeyCase{"Alt_A", SDLK_a, KMOD_LALT, kCodes, {0, 0x1E}},
        KeyCase{"Alt_1", SDLK_1, KMOD_LALT, kCodes, {0, 0x78}},
        KeyCase{"Ctrl_A", SDLK_a, KMOD_LCTRL, kCodes, {0x01}},
        KeyCase{"Ctrl_Z", SDLK_z, KMOD_RCTRL, kCodes, {0x1A}},
        // AltGr types Polish letters as text.
        KeyCase{"AltGr_A_comes_as_text", SDLK_a, KMOD_RALT, KeyPress::Action::kNone, {}}),
    [](const auto& param_info) { return param_info.param.name; });

// Typed text as UTF-8 and the bytes the program must read for it, one for each character that has
// a code.
struct TextCase {
  const char* name;
  const char* utf8;
  std::vector<std::uint8_t> codes;
  friend void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }
};

class TextInput : public ::testing::TestWithParam<TextCase> {};

// Takes the text path, the counterpart of TranslateKeyDown: letters that gave kNone there get
// their codes here.
TEST_P(TextInput, GivesMazoviaCodes) {
  EXPECT_EQ(platform::window::TranslateText(GetParam().utf8), GetParam().codes);
}

// A character without a code is dropped and the text around it kept, so the euro sign leaves x and
// y. In the last case C5h opens a two-byte sequence that never ends; the letter before it must
// still come through.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextInput,
    ::testing::Values(TextCase{"ascii", "a", {'a'}},
                      TextCase{"polish_small",
                               "ąćęłńóśźż",
                               {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7}},
                      TextCase{"polish_capital",
                               "ĄĆĘŁŃÓŚŹŻ",
                               {0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1}},
                      TextCase{"code_page_437_letter", "ü", {0x81}},
                      TextCase{"without_a_mazovia_code", "x€y", {'x', 'y'}},
                      TextCase{"malformed_tail", "a\xC5", {'a'}}),
    [](const auto& param_info) { return param_info.param.name; });

// ---- The real wpinfo-vga under Xvfb ----

const std::filesystem::path kProgram = WPINFO_WINDOW_PROGRAM;
// The window is looked up by this title together with the process id, so it has to match the title
// the program sets.
constexpr char kTitle[] = "wpinfo";

// Each dot of the shot inside `where` must lie between the colours of the source
// dots it may be made from: the picture is scaled by whole steps up to the next
// multiple at or above its place, then smoothed down, so a dot blends the source
// within half a step of its centre. Nothing else may show.
int CountWrongDots(const Screenshot& shot, PictureRect where, const Picture& expected) {
  // Counts dots, not channels. The caller must have checked that `where` lies inside the shot, as
  // the loops below do not.
  int wrong = 0;
  auto source_range = [](int dot, int size, int source_size) {
    const double centre = (dot + 0.5) * source_size / size;
    // The integer division rounds up to the whole multiple. The thousandth taken off matters at
    // equal size: dot x has its centre at x + 0.5, and a reach of a full 0.5 would end on x + 1
    // and let in the neighbour's colour.
    const double reach = 0.5 / ((size + source_size - 1) / source_size) - 1e-3;
    // The clamp keeps the range inside the source picture, as PixelAt does not check its
    // coordinates.
    const int first = std::clamp(static_cast<int>(centre - reach), 0, source_size - 1);
    const int last = std::clamp(static_cast<int>(centre + reach), 0, source_size - 1);
    return std::pair{first, last};
  };
  for (int y = 0; y < where.height; ++y) {
    const auto [first_row, last_row] = source_range(y, where.height, kVgaHeight);
    for (int x = 0; x < where.width; ++x) {
      const auto [first_column, last_column] = source_range(x, where.width, kVgaWidth);
      const std::uint32_t dot = shot.At(where.x + x, where.y + y);
      bool inside = true;
      // Blue, green and red are judged separately, each between the lowest and highest value found
      // in the source range. Starting at 255 and 0 lets the first source dot set both limits.
      for (int shift : {0, 8, 16}) {
        int low = 255, high = 0;
        for (int row = first_row; row <= last_row; ++row) {
          for (int column = first_column; column <= last_column; ++column) {
            const int channel = (PixelAt(expected, column, row) >> shift) & 0xFF;
            low = std::min(low, channel);
            high = std::max(high, channel);
          }
        }
        const int channel = (dot >> shift) & 0xFF;
        // Three levels of slack on both sides. Where blue 0000AA meets grey AAAAAA, red may be
        // anything up to 173, while blue, which is AAh or 170 in both, must stay between 167 and
        // 173.
        inside &= channel >= low - 3 && channel <= high + 3;
      }
      wrong += !inside;
    }
  }
  return wrong;
}

// The complement of CountWrongDots: it looks at the rest of the shot, the bars around the picture.
// Here the comparison is exact, without slack. The right and bottom edges of `where` count as
// outside.
int CountNonBlackOutside(const Screenshot& shot, PictureRect where) {
  int lit = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const bool inside =
          x >= where.x && x < where.x + where.width && y >= where.y && y < where.y + where.height;
      lit += !inside && shot.At(x, y) != kBlack;
    }
  }
  return lit;
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode
// leaves the line ends as written, which matters where output is compared with \r\n in it.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Under the sanitizers: D-Bus and the GL driver, unloaded at SDL_Quit, keep
// memory that the leak check would count as the program's.
std::string WithoutLeakCheck() {
  // Options already in the environment are kept and detect_leaks=0 is put after them, so that it
  // has the last word: halt_on_error=1 becomes ASAN_OPTIONS=halt_on_error=1:detect_leaks=0.
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
         "detect_leaks=0";
}

// The size the window opens with. Across, a shot dot is one source dot; down, 400 lines are spread
// over 540, so neighbouring lines may blend.
constexpr PictureRect kWholeWindow{0, 0, 720, 540};

bool WaitFor(const std::function<bool()>& condition) {
  // The pause stands in the loop's step, so the first try is made at once and the next ones 50 ms
  // apart.
  for (const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    if (condition()) return true;
  }
  // One last try after the deadline, for a condition that came true during the final pause.
  return condition();
}

class WindowTarget : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A missing tool or a display that does not come up is not a failure: the reason is stored and
    // SetUp skips each test with it. Without xdotool no display is started at all.
    if (!testing_support::HaveProgram("xdotool")) {
      skip_reason_ = new std::string("xdotool is not installed (Debian package xdotool)");
      return;
    }
    display_ = new XDisplay;
    if (!display_->ok()) skip_reason_ = new std::string(display_->why_not());
  }
  static void TearDownTestSuite() {
    // Deleting a null pointer does nothing, so this also fits the run that made no display. Both
    // are set back to null because a repeated run sets the suite up again, and an old reason would
    // skip its tests.
    delete display_;
    delete skip_reason_;
    display_ = nullptr;
    skip_reason_ = nullptr;
  }

  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so the scratch directory is not made, and googletest then
    // leaves out the test body. Tests may therefore use display_ without a check.
    if (skip_reason_ != nullptr) GTEST_SKIP() << *skip_reason_;
    scratch_.emplace("vga");
    directory_ = scratch_->path();
  }

  // Starts wpinfo-vga (or `program`, in `directory`, with `environment` added) and waits
  // for its window.
  unsigned long Start(const std::filesystem::path& program = kProgram,
                      std::filesystem::path directory = {},
                      const std::vector<std::string>& environment = {},
                      const std::vector<std::string>& arguments = {}) {
    if (directory.empty()) directory = directory_;
    std::vector<std::string> changes = environment;
    // The part before the first '='. An entry without one is a name as a whole, because find gives
    // npos and substr then takes everything.
    auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    // A default is added only when the caller gave no entry of the same name. The test of the
    // installed program passes SDL_AUDIODRIVER=disk, so the dummy driver is left out there and the
    // other three are added.
    for (const std::string& usual :
         {"DISPLAY=" + display_->name(), std::string("SDL_VIDEODRIVER=x11"),
          std::string("SDL_AUDIODRIVER=dummy"), WithoutLeakCheck()}) {
      if (std::none_of(environment.begin(), environment.end(),
                       [&](const std::string& given) { return name_of(given) == name_of(usual); }))
        changes.push_back(usual);
    }
    // The new child is started before the previous one is destroyed by the assignment. A test that
    // calls Start again in a loop should first have waited for the earlier program to end.
    program_ = std::make_unique<ChildProcess>(program, directory, changes, arguments);
    const auto window = display_->WaitForWindow(program_->pid(), kTitle, kSettleLimit);
    // An ASSERT cannot be used in a function that returns a value. The failure is recorded, 0 is
    // returned, and the caller has to stop on it with ASSERT_NE.
    EXPECT_TRUE(window) << "no window; stderr: " << ReadFile(directory / "stderr.txt");
    return window.value_or(0);
  }

  // Success once a shot of the window shows `expected` in `where`; otherwise what the
  // last shot was short of: none taken, too small, or how many dots were wrong. A window
  // that is gone is looked for again: `window` becomes the program's new one.
  ::testing::AssertionResult WaitForPicture(unsigned long& window, PictureRect where,
                                            const Picture& expected,
                                            std::chrono::milliseconds limit = kSettleLimit) {
    return WaitForPictureOn(*display_, window, where, expected, limit);
  }
  ::testing::AssertionResult WaitForPictureOn(XDisplay& display, unsigned long& window,
                                              PictureRect where, const Picture& expected,
                                              std::chrono::milliseconds limit = kSettleLimit) {
    // Keeps what was wrong with the latest shot, so a timeout tells a missing window from a wrong
    // size and from wrong dots.
    std::string last = "no shot taken";
    int shots = 0;
    for (const auto deadline = std::chrono::steady_clock::now() + limit;
         std::chrono::steady_clock::now() < deadline; ++shots) {
      std::string why_not;
      const auto shot = display.Capture(window, &why_not);
      if (!shot) {
        last = "no screenshot: " + why_not;
        // When no new window is found either, the old id stays and the next round tries again. The
        // caller's variable is changed, so its later Keys go to the window that was found.
        window = display.FindWindow(program_->pid(), kTitle).value_or(window);
      } else if (shot->width < where.x + where.width || shot->height < where.y + where.height) {
        // This check has to come before CountWrongDots, which reads the whole of `where` from the
        // shot. After a resize the first shots may still have the old size.
        last = "a screenshot of " + Size(shot->width, shot->height) +
               ", too small for the picture's place of " + Size(where.width, where.height) +
               " at " + std::to_string(where.x) + "," + std::to_string(where.y);
      } else if (const int wrong = CountWrongDots(*shot, where, expected); wrong == 0) {
        return ::testing::AssertionSuccess();
      } else {
        last = std::to_string(wrong) + " wrong dots in a screenshot of " +
               Size(shot->width, shot->height);
      }
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure()
           << "the picture did not come in " << shots << " shots; the last: " << last;
  }

  // Success once a shot of the whole window no longer shows `picture`.
  ::testing::AssertionResult WaitForPictureOtherThan(unsigned long window, const Picture& picture) {
    // One dot that cannot come from `picture` is enough. A failed or too small shot does not count
    // as a change, or a window that went away would pass as one that scrolled.
    for (const auto deadline = std::chrono::steady_clock::now() + kSettleLimit;
         std::chrono::steady_clock::now() < deadline;) {
      const auto shot = display_->Capture(window);
      if (shot && shot->width >= kWholeWindow.width && shot->height >= kWholeWindow.height &&
          CountWrongDots(*shot, kWholeWindow, picture) > 0)
        return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(50ms);
    }
    return ::testing::AssertionFailure() << "the picture stayed";
  }

  void Keys(unsigned long window, std::initializer_list<std::string> keys) {
    // One xdotool call does both: --sync waits until the window has the focus, and the keys after
    // it then go to the focused window. As two calls the focus could move in between.
    std::vector<std::string> arguments{"windowfocus", "--sync", std::to_string(window), "key"};
    arguments.insert(arguments.end(), keys);
    // An ASSERT in a helper leaves only the helper; the test goes on and fails at its next check.
    ASSERT_EQ(display_->XdoTool(arguments), 0);
  }

  // The sound dialog at the start, as a program with no device stored shows it; `window`
  // becomes the program's new one where SDL made its window anew.
  void WaitForTheSoundDialog(unsigned long& window) {
    const std::vector<Shown> dialog =
        RunHeadless({pc::kEsc}, testing_support::DefaultModule(pc::kNoDevice));
    ASSERT_FALSE(dialog.empty());
    ASSERT_TRUE(WaitForPicture(window, kWholeWindow, dialog.front().Draw())) << "no sound dialog";
  }

  // Whether SDL's disk output has written a sample that is not silence.
  static bool HearsMusic(const std::filesystem::path& audio) {
    return WaitFor([&] {
      const std::vector<float> samples = testing_support::DiskAudioSamples(audio);
      return std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0; });
    });
  }

  // The build's programs and data under ROOT/usr, as a package puts them.
  static void InstallInto(const std::filesystem::path& root) {
    const std::string install = "DESTDIR='" + root.string() + "' '" WPINFO_CMAKE "' --install '" +
                                WPINFO_BUILD_DIR + "' --prefix /usr >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
  }

  // An empty optional equals no exit code, so a program that does not end in time fails the
  // comparison in the caller.
  std::optional<int> ExitCode() { return program_->WaitForExit(kSettleLimit); }
  // Reads from the test's scratch directory, also when Start was given another one; such a test
  // has to read the files from there itself.
  std::string Output() { return ReadFile(directory_ / "stdout.txt"); }

  // Static, because googletest makes a new fixture object for each test while the display is to
  // last for the suite.
  static XDisplay* display_;
  static std::string* skip_reason_;
  // Members are destroyed in reverse order, so the child in program_ goes before the scratch
  // directory it runs in.
  std::optional<testing_support::ScratchDirectory> scratch_;
  std::filesystem::path directory_;
  std::unique_ptr<ChildProcess> program_;
};

XDisplay* WindowTarget::display_ = nullptr;
std::string* WindowTarget::skip_reason_ = nullptr;

TEST_F(WindowTarget, ShowsTheStartUpScreenThenTheDialogOnF1AndEndsOnEsc) {
  // The headless machine at the start-up wait, then in the dialog's key wait.
  const std::vector<Shown> shown = RunHeadless({pc::kExtendedKey, pc::kF1, pc::kEsc, pc::kEsc});
  // The test reads index 2, the first wait after both bytes of F1.
  ASSERT_GE(shown.size(), 3u);
  // If the dialog looked like the start-up screen, the wait for its picture below would succeed at
  // once and prove nothing.
  ASSERT_TRUE(shown[2].screen != shown[0].screen) << "F1 drew no dialog";

  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, shown[0].Draw())) << "start-up screen";
  Keys(window, {"F1"});
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, shown[2].Draw())) << "dialog";
  // The first Escape closes the dialog, the second ends the viewer from the start-up screen.
  Keys(window, {"Escape", "Escape"});
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(Output(), "");
}

// Keys with Shift, Ctrl or Alt give a code as on a PC: the dialog closes on each.
TEST_F(WindowTarget, KeysWithModifiersCloseTheDialog) {
  const std::vector<Shown> shown = RunHeadless({pc::kExtendedKey, pc::kF1, pc::kEsc, pc::kEsc});
  ASSERT_GE(shown.size(), 3u);
  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[0].Draw()));
  // ctrl+a arrives as a single byte, the others as 0 and a second code; Next is X's name for Page
  // Down. Both bytes must be used up by the dialog. Each round ends on the start-up screen, from
  // which the next F1 opens the dialog again.
  for (const char* key : {"ctrl+a", "alt+x", "shift+Tab", "ctrl+Left", "shift+F1", "ctrl+Next"}) {
    SCOPED_TRACE(key);
    Keys(window, {"F1"});
    ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[2].Draw())) << "dialog";
    Keys(window, {key});
    ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[0].Draw())) << "the dialog stayed";
  }
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// At 5 ms a line the first and the last page stand for a second each; Home hands the
// view to the reader, and it scrolls again only after the idle time and that second.
TEST_F(WindowTarget, VenueModeScrollsToTheLastLineAndBackUntilAKeyHandsItOver) {
  const Picture first_page = StartUpScreen().Draw();
  // End is an extended key, so the last page shows at the third wait. at() throws when the run had
  // fewer waits, where an index would read past the vector.
  const Picture last_page = RunHeadless({pc::kExtendedKey, pc::kEnd}).at(2).Draw();
  // 0.005 is 5 ms a line, and 1.5 is the idle time in seconds, used again in the bound at the end
  // of the test.
  unsigned long window = Start(kProgram, directory_, {}, {"--venue=0.005", "--venue-resume=1.5"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, first_page)) << "first page";
  // 589 steps of 5 ms: seconds, more under the sanitizers.
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, last_page, 90s)) << "last page";
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, first_page)) << "first page again";
  // The scroll must have left the first page before Home is pressed. Otherwise the next wait would
  // find that page still up and pass although Home did nothing.
  ASSERT_TRUE(WaitForPictureOtherThan(window, first_page));
  const auto pressed = std::chrono::steady_clock::now();  // before the key: never too late
  Keys(window, {"Home"});
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, first_page)) << "Home";
  ASSERT_TRUE(WaitForPictureOtherThan(window, first_page)) << "it did not scroll again";
  // Only a lower bound: 1500 ms idle and then 1000 ms on the first page, 2500 ms together. The
  // upper bound is the limit inside WaitForPictureOtherThan, so a slow machine does not fail here.
  EXPECT_GE(std::chrono::steady_clock::now() - pressed, 1500ms + 1000ms);
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// A window size and the place the picture must take in it, worked out by hand and not through
// FitPicture, so the window is checked against numbers of its own.
struct WindowSize {
  int width;
  int height;
  PictureRect picture;
};

TEST_F(WindowTarget, KeepsThePictureAtFourToThreeWhenResized) {
  const Picture start_up = StartUpScreen().Draw();
  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, start_up));
  // From the corner of the screen the window has the most room to grow right and down when it
  // becomes 1500 x 1100.
  ASSERT_EQ(display_->XdoTool({"windowmove", "--sync", std::to_string(window), "0", "0"}), 0);
  // One step with bars on four sides, (1000 - 720) / 2 = 140 and (700 - 540) / 2 = 80; then less
  // than a step, 600 * 3 / 4 = 450 high with 25 above; then two steps with bars of 30 and 10.
  for (const WindowSize& size :
       {WindowSize{1000, 700, {140, 80, 720, 540}}, WindowSize{600, 500, {0, 25, 600, 450}},
        WindowSize{1500, 1100, {30, 10, 1440, 1080}}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_EQ(display_->XdoTool({"windowsize", "--sync", std::to_string(window),
                                 std::to_string(size.width), std::to_string(size.height)}),
              0);
    EXPECT_TRUE(WaitForPicture(window, size.picture, start_up));
    // WaitForPicture gives back only its verdict, so the bars are counted in a new shot. It comes
    // after the wait, when the new size has been drawn.
    const auto shot = display_->Capture(window);
    ASSERT_TRUE(shot);
    EXPECT_EQ(CountNonBlackOutside(*shot, size.picture), 0) << "the bars are not black";
  }
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// Closing the window counts as a normal end, like Escape: code 0 and nothing on stdout, unlike the
// breaks further down, which end with 255.
TEST_F(WindowTarget, ClosingTheWindowEndsWithExitCodeZero) {
  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, StartUpScreen().Draw()));
  display_->RequestClose(window);
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(Output(), "");
}

// The window is closed under the sound dialog: the viewer ends there, and the
// close answers nothing (an Esc would store "no device").
TEST_F(WindowTarget, ClosingTheWindowInTheSoundDialogLeavesTheStoredDevice) {
  const std::vector<Shown> shown = RunHeadless({pc::kExtendedKey, pc::kF3, pc::kEsc, pc::kEsc});
  ASSERT_GE(shown.size(), 3u);
  // The module must be there before the start, with a device other than "no device" stored in it,
  // or an answer of "no device" would leave no trace in the file.
  testing_support::WriteBytes(directory_ / "WP_INFO.MOD",
                              testing_support::DefaultModule(pc::kSoundBlaster));
  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[0].Draw())) << "start-up screen";
  Keys(window, {"F3"});
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[2].Draw())) << "sound dialog";
  display_->RequestClose(window);
  EXPECT_EQ(ExitCode(), 0);
  // The whole file is compared, so a change anywhere in it fails, as does a missing file.
  EXPECT_EQ(testing_support::ReadBytes(directory_ / "WP_INFO.MOD"),
            testing_support::DefaultModule(pc::kSoundBlaster));
}

TEST_F(WindowTarget, BreaksEndWithExitCode255) {
  // Each way gets a program of its own, since each one ends it. The picture is awaited first, so
  // the break reaches a program that has drawn its start-up screen.
  for (const char* how : {"SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "ctrl+c"}) {
    SCOPED_TRACE(how);
    unsigned long window = Start();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForPicture(window, kWholeWindow, StartUpScreen().Draw()));
    const std::map<std::string, int> signals = {
        {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
    // The four names in the table are sent as signals to the process; ctrl+c is not in it and goes
    // through the window as a key press.
    if (const auto signal = signals.find(how); signal != signals.end())
      kill(program_->pid(), signal->second);
    else
      Keys(window, {how});
    EXPECT_EQ(ExitCode(), pc::kExitBreak);
  }
}

// SDL's main thread wakes itself through a second X connection while it handles a
// close or a key; a busy server may take that wake-up after the window has gone. The
// preload forces that order whenever SDL sends such a wake-up, which it does only for
// an event read inside its wait, so each ending is tried until one was forced: each run
// still ends as it should, silently.
TEST_F(WindowTarget, EndingsHoldWhenTheServerTakesTheWakeUpAfterTheWindowIsGone) {
  struct Ending {
    const char* name;
    std::function<void(unsigned long)> end;
    int exit_code;
  };
  const std::vector<Ending> endings = {
      {"close", [&](unsigned long window) { display_->RequestClose(window); }, pc::kExitNormal},
      {"ctrl+c", [&](unsigned long window) { Keys(window, {"ctrl+c"}); }, pc::kExitBreak}};
  const std::filesystem::path log = directory_ / "late_wakeups.txt";
  constexpr int kAttempts = 10;
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    bool forced = false;
    for (int attempt = 0; attempt < kAttempts && !forced; ++attempt) {
      std::filesystem::remove(log);
      unsigned long window =
          Start(kProgram, directory_,
                {"LD_PRELOAD=" WPINFO_LATE_WAKEUP, "LATE_WAKEUP_LOG=" + log.string(),
                 WithoutLeakCheck() + ":verify_asan_link_order=0"});
      ASSERT_NE(window, 0u);
      ASSERT_TRUE(WaitForPicture(window, kWholeWindow, StartUpScreen().Draw()));
      // Asleep in its wait for events, where the ending wakes it.
      ASSERT_TRUE(WaitFor([&] {
        const std::optional<long> before = testing_support::MainThreadWakeups(program_->pid());
        std::this_thread::sleep_for(50ms);
        return before && testing_support::MainThreadState(program_->pid()) == 'S' &&
               testing_support::MainThreadWakeups(program_->pid()) == before;
      }));
      ending.end(window);
      ASSERT_EQ(ExitCode(), ending.exit_code) << "stderr: " << ReadFile(directory_ / "stderr.txt");
      ASSERT_EQ(ReadFile(directory_ / "stderr.txt"), "");
      forced = !ReadFile(log).empty();
    }
    EXPECT_TRUE(forced) << "no wake-up came late in " << kAttempts << " runs";
  }
}

// A break is heard as the terminal hears it, the moment it comes: the key wait
// sleeps until something happens instead of looking for one now and then.
TEST_F(WindowTarget, WaitsForAKeyWithoutWakingUp) {
  unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, StartUpScreen().Draw()));
  std::this_thread::sleep_for(200ms);  // what the window's first showing wakes it for
  // The count runs on from the start of the process, so only the difference over the second
  // matters. A loop that looked for keys every 50 ms would add about 20; up to 3 are allowed for
  // chance events.
  const std::optional<long> before = testing_support::MainThreadWakeups(program_->pid());
  std::this_thread::sleep_for(1s);
  const std::optional<long> after = testing_support::MainThreadWakeups(program_->pid());
  ASSERT_TRUE(before && after);
  EXPECT_LE(*after - *before, 3) << "wake-ups of the key wait in a second";
  // The program is still waiting for a key, so the test has to end it, and a break's exit code is
  // the expected one.
  kill(program_->pid(), SIGTERM);
  EXPECT_EQ(ExitCode(), pc::kExitBreak);
}

// At a venue's fastest pace the screen changes every millisecond; the window draws it at
// most once a refresh of the display (60 Hz where the rate is unknown, as under Xvfb),
// and not at all while nothing changes. Drawn at every step, a pass over the text's 589
// lines would be 589 frames in a little more than half a second.
TEST_F(WindowTarget, DrawsAtMostOneFrameARefreshAndNoneWhileNothingChanges) {
  const Picture first_page = StartUpScreen().Draw();
  unsigned long window = Start(kProgram, directory_, {}, {"--venue=0.001"});
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, first_page));
  constexpr auto kSpan = 3s;  // a pass at least, between the pages that stand a second
  constexpr int kMostFrames = 60 * 3 + 3;
  const std::optional<int> frames = display_->CountDrawing(window, kSpan);
  ASSERT_TRUE(frames) << "no DAMAGE extension";
  EXPECT_LE(*frames, kMostFrames) << "frames in " << kSpan.count() << " s";
  EXPECT_GE(*frames, 10) << "it did not scroll";
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);

  window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, first_page));
  EXPECT_TRUE(WaitFor([&] { return display_->CountDrawing(window, 1s) == 0; }))
      << "it draws while nothing changes";
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// The X server goes away with the sound dialog up: the viewer ends as on a break,
// without answering the dialog, instead of through Xlib's own exit.
TEST_F(WindowTarget, ALostDisplayEndsAsABreak) {
  // A display of its own, because the test takes it away halfway; the shared one must last for the
  // tests that follow. The optional allows it to be destroyed at a chosen moment.
  std::optional<XDisplay> own_display(std::in_place);
  ASSERT_TRUE(own_display->ok()) << own_display->why_not();
  const std::vector<Shown> shown = RunHeadless({pc::kExtendedKey, pc::kF3, pc::kEsc, pc::kEsc});
  ASSERT_GE(shown.size(), 3u);
  testing_support::WriteBytes(directory_ / "WP_INFO.MOD",
                              testing_support::DefaultModule(pc::kCovox));
  // Start would put the program on the shared display, so the child is made here with the same
  // settings but this display's name.
  program_ = std::make_unique<ChildProcess>(
      kProgram, directory_,
      std::vector<std::string>{"DISPLAY=" + own_display->name(), "SDL_VIDEODRIVER=x11",
                               "SDL_AUDIODRIVER=dummy", WithoutLeakCheck()});
  unsigned long window =
      own_display->WaitForWindow(program_->pid(), kTitle, kSettleLimit).value_or(0);
  ASSERT_NE(window, 0u) << "no window; stderr: " << ReadFile(directory_ / "stderr.txt");
  ASSERT_TRUE(WaitForPictureOn(*own_display, window, kWholeWindow, shown[0].Draw()));
  ASSERT_EQ(own_display->XdoTool({"windowfocus", "--sync", std::to_string(window), "key", "F3"}),
            0);
  ASSERT_TRUE(WaitForPictureOn(*own_display, window, kWholeWindow, shown[2].Draw()))
      << "sound dialog";

  // Destroys the display while the sound dialog is up. Both pictures have been seen by then, so
  // nothing after this needs the X server.
  own_display.reset();
  EXPECT_EQ(ExitCode(), pc::kExitBreak) << "stderr: " << ReadFile(directory_ / "stderr.txt");
  // An answered dialog would have stored a device, so the unchanged file shows that the lost
  // display was not taken for a key.
  EXPECT_EQ(testing_support::ReadBytes(directory_ / "WP_INFO.MOD"),
            testing_support::DefaultModule(pc::kCovox));
  EXPECT_FALSE(std::filesystem::exists(directory_ / "W-PARTY.NFO"));
}

// The installed window program as the desktop's menu starts it, in the home directory with no
// module there: the dialog asks, the user's own copy plays and keeps the device.
TEST_F(WindowTarget, InstalledAndStartedFromHomeItPlaysTheUsersCopy) {
  const std::filesystem::path root = directory_ / "root";
  ASSERT_NO_FATAL_FAILURE(InstallInto(root));
  const std::filesystem::path home = directory_ / "home";
  const std::filesystem::path audio = directory_ / "audio.raw";
  const std::filesystem::path copy = home / ".local/share" / WPINFO_NAME / "WP_INFO.MOD";
  std::filesystem::create_directories(home);
  unsigned long window = Start(root / "usr/bin" / kProgram.filename(), home,
                               {"HOME=" + home.string(), "XDG_DATA_HOME", "SDL_AUDIODRIVER=disk",
                                "SDL_DISKAUDIOFILE=" + audio.string()});
  ASSERT_NE(window, 0u);
  ASSERT_NO_FATAL_FAILURE(WaitForTheSoundDialog(window));
  ASSERT_TRUE(std::filesystem::exists(copy)) << "no copy of the music";
  Keys(window, {"Down", "Return"});  // the PC speaker, from the dialog at the start
  EXPECT_TRUE(HearsMusic(audio)) << "no music after the dialog";
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0) << "stderr: " << ReadFile(home / "stderr.txt");
  const auto stored = testing_support::ReadBytes(copy);
  ASSERT_TRUE(stored && !stored->empty());
  EXPECT_EQ(stored->back(), pc::kPcSpeaker);
}

// Installed, with no home to keep a copy in: the dialog asks, the installed module plays,
// and once the window is gone the program says why, in its own name.
TEST_F(WindowTarget, InstalledWithoutAHomeSaysWhyTheDeviceIsNotKept) {
  const std::filesystem::path root = directory_ / "root";
  ASSERT_NO_FATAL_FAILURE(InstallInto(root));
  const std::filesystem::path audio = directory_ / "audio.raw";
  unsigned long window = Start(root / "usr/bin" / kProgram.filename(), directory_,
                               {"HOME=relative", "XDG_DATA_HOME", "SDL_AUDIODRIVER=disk",
                                "SDL_DISKAUDIOFILE=" + audio.string()});
  ASSERT_NE(window, 0u);
  ASSERT_NO_FATAL_FAILURE(WaitForTheSoundDialog(window));
  EXPECT_EQ(ReadFile(directory_ / "stderr.txt"), "") << "said while the window is open";
  Keys(window, {"Down", "Return"});
  EXPECT_TRUE(HearsMusic(audio)) << "no music after the dialog";
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
  EXPECT_EQ(ReadFile(directory_ / "stderr.txt"),
            kProgram.filename().string() +
                ": the sound device cannot be kept: there is no home folder\n");
}

// The headless machine's screens at each key wait, the pack files coming at 1 ms, 2 ms, ...
std::vector<Shown> RunHeadlessWithPacks(const testing_support::Bytes& music,
                                        const std::vector<testing_support::Bytes>& packs) {
  HeadlessProgram run;
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), music);
  for (std::size_t at = 0; at < packs.size(); ++at)
    run.machine.keyboard.PackFileAt(at + 1, packs[at]);
  std::vector<Shown> shown;
  run.machine.keyboard.on_key_wait = [&] {
    Shown now{run.machine.video.screen, {}};
    std::ranges::copy(run.machine.video.loaded_font, now.font.begin());
    shown.push_back(now);
  };
  run.Run();
  return shown;
}

// A copy of wpinfo-vga in a folder of its own follows the pack file beside it: one renamed
// into place within 2 s, and one cut short written in place leaves the sheet, with a note
// on the status row for a while.
TEST_F(WindowTarget, FollowsThePackFileBesideIt) {
  const testing_support::Bytes music = testing_support::DefaultModule(pc::kPcSpeaker);
  testing_support::WriteBytes(directory_ / "WP_INFO.MOD", music);
  const testing_support::Bytes newer =
      testing_support::PackFileOf(testing_support::MarkedSheet("NEWER", 100));
  testing_support::Bytes cut =
      testing_support::PackFileOf(testing_support::MarkedSheet("NEWEST", 100));
  cut.resize(cut.size() / 2);
  // The start-up screen, the newer sheet, the note over it, the newer sheet again.
  const std::vector<Shown> shown = RunHeadlessWithPacks(music, {newer, cut});
  ASSERT_EQ(shown.size(), 4u);
  const std::filesystem::path program = directory_ / kProgram.filename();
  std::filesystem::copy_file(kProgram, program);
  unsigned long window = Start(program);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(WaitForPicture(window, kWholeWindow, shown[0].Draw())) << "start-up screen";

  const std::filesystem::path pack_file = directory_ / "wpinfo.wpk";
  testing_support::WriteBytes(directory_ / "wpinfo.wpk.part", newer);
  const auto published = std::chrono::steady_clock::now();
  std::filesystem::rename(directory_ / "wpinfo.wpk.part", pack_file);
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, shown[1].Draw(), 2s)) << "the newer sheet";
  RecordProperty("shown_after_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - published)
                                      .count()));

  testing_support::WriteBytes(pack_file, cut);
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, shown[2].Draw())) << "the note";
  EXPECT_TRUE(WaitForPicture(window, kWholeWindow, shown[3].Draw())) << "the note's end";
  Keys(window, {"Escape"});
  EXPECT_EQ(ExitCode(), 0);
}

// Needs no X server. Without a display SDL would fall back to a driver that shows
// nothing; that is a machine without VGA, unless the user names such a driver.
struct NoDisplayCase {
  // The case's name and the environment entries added to those the test always sets.
  const char* name;
  std::vector<std::string> environment;
};

// googletest finds this by the argument's type and prints the name in messages instead of the raw
// bytes of the struct.
void PrintTo(const NoDisplayCase& machine, std::ostream* out) { *out << machine.name; }

class WindowTargetWithoutDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(WindowTargetWithoutDisplay, RejectsTheMachineWithTheMessageAndNoMusic) {
  const testing_support::ScratchDirectory scratch("vga");
  const std::filesystem::path& directory = scratch.path();
  testing_support::WriteBytes(directory / "WP_INFO.MOD", testing_support::DefaultModule(0x00));
  // With the disk driver, an opened sound device leaves audio.raw behind. That file is the sign
  // that music started, and the test checks that it is absent.
  std::vector<std::string> environment = {"SDL_AUDIODRIVER=disk",
                                          "SDL_DISKAUDIOFILE=" + (directory / "audio.raw").string(),
                                          WithoutLeakCheck()};
  environment.insert(environment.end(), GetParam().environment.begin(),
                     GetParam().environment.end());
  {
    // The block destroys the child before its output files are read. Turning the machine down is
    // not an error for the caller, so the exit code is 0.
    ChildProcess program(kProgram, directory, environment);
    EXPECT_EQ(program.WaitForExit(kSettleLimit), 0);
  }
  // The message must match to the byte, including the \r\n line ends and the empty lines around
  // it.
  EXPECT_EQ(ReadFile(directory / "stdout.txt"),
            "\r\nSorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!\r\n\r\n");
  // Only the presence of a reason is checked, not its words. It must go to stderr, as stdout is to
  // hold the message alone.
  EXPECT_FALSE(ReadFile(directory / "stderr.txt").empty()) << "no reason given";
  EXPECT_FALSE(std::filesystem::exists(directory / "audio.raw")) << "the music started";
}

// No display named, a display number that no server is expected to have, and the x11 driver asked
// for by name without a display. Each must end in the same message.
INSTANTIATE_TEST_SUITE_P(
    Machines, WindowTargetWithoutDisplay,
    testing::Values(NoDisplayCase{"no_display", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
                    NoDisplayCase{"display_that_does_not_exist",
                                  {"DISPLAY=:4097", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
                    NoDisplayCase{"x11_asked_without_display",
                                  {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
