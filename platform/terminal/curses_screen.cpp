#include "platform/terminal/curses_screen.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <string>

#include "platform/terminal/terminal_size.h"

namespace platform::terminal {
namespace {

constexpr int kEscapeDelayMs = 25;
// Far beyond any real terminal, and small enough for ncurses' screens in memory.
constexpr int kMostRows = 256;
constexpr int kMostColumns = 512;

int ClampedRows(int rows) { return std::min(rows, kMostRows); }
int ClampedColumns(int columns) { return std::min(columns, kMostColumns); }

// The user's locale, whose code set the terminal is taken to speak: its character
// types alone, the only part the viewer uses (each other part is a file to load).
// true for UTF-8; an 8-bit code set otherwise (ISO-8859-2, or C/POSIX's ASCII).
bool UseUserLocale() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// ncurses is told the size that the terminal reports (and the machine check
// measured), not one left in LINES and COLUMNS, and never one beyond what it can
// hold: a huge size would crash it.
void TellSizeOf(std::FILE* out) {
  const std::optional<TerminalSize> size = TerminalSizeOf(fileno(out));
  if (!size) {
    use_env(FALSE);  // no size to tell: the terminfo entry's
    return;
  }
  setenv("LINES", std::to_string(ClampedRows(size->row_count)).c_str(), 1);
  setenv("COLUMNS", std::to_string(ClampedColumns(size->column_count)).c_str(), 1);
}

// Ctrl+S would stop the output, and with it every key's answer, until Ctrl+Q: no
// flow control while the viewer runs. Kept in ncurses' program modes, so that it
// holds again after a stop; endwin gives back the modes the terminal had.
void TurnOffFlowControl(std::FILE* out) {
  termios modes = {};
  if (tcgetattr(fileno(out), &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  if (tcsetattr(fileno(out), TCSANOW, &modes) == 0) def_prog_mode();
}

// A character the locale would show wider or narrower than one cell would shift the row.
wchar_t OneCellWide(char32_t letter) {
  const auto wide = static_cast<wchar_t>(letter);
  return wcwidth(wide) == 1 ? wide : L'?';
}

// A character in the locale's 8-bit code set, where it has one. Never a byte in
// 80h-9Fh, which an 8-bit terminal takes for a C1 control.
wchar_t InEightBitCodeSet(char32_t letter) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const std::size_t length = std::wcrtomb(bytes, static_cast<wchar_t>(letter), &state);
  const auto byte = static_cast<unsigned char>(bytes[0]);
  return length == 1 && (byte < 0x80 || byte >= 0xA0) ? static_cast<wchar_t>(letter) : L'?';
}

struct LineDrawing {
  char32_t letter;
  char acs;  // the terminal's line-drawing character of the nearest shape
};

// The box, line and block characters of the fonts; double lines as single ones.
constexpr LineDrawing kLineDrawings[] = {
    {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'}, {U'┌', 'l'}, {U'╔', 'l'}, {U'╒', 'l'},
    {U'╓', 'l'}, {U'┐', 'k'}, {U'╗', 'k'}, {U'╕', 'k'}, {U'╖', 'k'}, {U'└', 'm'}, {U'╚', 'm'},
    {U'╘', 'm'}, {U'╙', 'm'}, {U'┘', 'j'}, {U'╝', 'j'}, {U'╛', 'j'}, {U'╜', 'j'}, {U'├', 't'},
    {U'╠', 't'}, {U'╞', 't'}, {U'╟', 't'}, {U'┤', 'u'}, {U'╣', 'u'}, {U'╡', 'u'}, {U'╢', 'u'},
    {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'}, {U'╥', 'w'}, {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'},
    {U'╨', 'v'}, {U'┼', 'n'}, {U'╬', 'n'}, {U'╪', 'n'}, {U'╫', 'n'}, {U'█', '0'}, {U'▀', '0'},
    {U'▄', '0'}, {U'▌', '0'}, {U'▐', '0'}, {U'▓', 'a'}, {U'▒', 'a'}, {U'░', 'h'},
};

// ncurses' rendition of the line-drawing character, through the terminal's acsc
// (or the ASCII stand-in ncurses keeps for one the terminal lacks).
const cchar_t* LineDrawingFor(char32_t letter) {
  for (const LineDrawing& drawing : kLineDrawings) {
    if (drawing.letter == letter) return NCURSES_WACS(drawing.acs);
  }
  return nullptr;
}

// A terminfo entry whose colours are RGB values: the RGB capability, or 2^24 colours.
bool HasDirectColour() {
  constexpr int kDirectColours = 1 << 24;
  return tigetflag("RGB") > 0 || COLORS >= kDirectColours;
}

// ncurses sends the terminfo entry's palette reset (oc: OSC 104 on xterm, ESC ] R on the
// Linux console) whenever it takes the terminal back with colours on, after Ctrl+Z for
// one, and a theme the user chose is gone for good. The viewer never redefines a
// colour: the loaded entry's reset is emptied, in the entry ncurses itself reads.
void KeepTheUsersPalette() {
  char* reset = tigetstr("oc");
  if (reset != nullptr && reset != reinterpret_cast<char*>(-1)) reset[0] = '\0';
}

}  // namespace

CursesScreen::CursesScreen(std::FILE* out, std::FILE* in, const char* term)
    : input_fd_(fileno(in)), utf8_(UseUserLocale()) {
  TellSizeOf(out);
  screen_ = newterm(term, out, in);
  if (screen_ == nullptr) throw std::runtime_error("ncurses cannot take the terminal");
  set_term(screen_);
  KeepTheUsersPalette();
  cbreak();  // not raw: Ctrl+C, Ctrl+Z and Ctrl+\ stay signals
  noecho();
  nonl();
  TurnOffFlowControl(out);
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  wtimeout(stdscr, 0);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscapeDelayMs);  // the user's, if set
  idlok(stdscr, TRUE);  // lets doupdate send moved lines as scrolls
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);  // the cursor is hidden; no need to park it after each update
  // Until ncurses has once come back from endwin it flushes its output at every
  // cursor move, a screen going out in dozens of writes: it is left and taken back
  // at once.
  endwin();
  doupdate();
  if (has_colors()) start_color();
  depth_ = HasDirectColour() ? ColourDepth::kDirect : DepthForColours(COLORS);
}

CursesScreen::~CursesScreen() {
  Release();
  delscreen(screen_);
}

int CursesScreen::PairFor(TerminalColours colours) {
  const std::pair key{colours.foreground, colours.background};
  if (normal_colours_ && key == *normal_colours_) return 0;
  if (const auto found = pairs_.find(key); found != pairs_.end()) return found->second;
  const auto pair = static_cast<int>(pairs_.size() + 1);
  if (pair >= COLOR_PAIRS ||
      init_extended_pair(pair, colours.foreground, colours.background) == ERR) {
    return 0;
  }
  pairs_.emplace(key, pair);
  return pair;
}

void CursesScreen::WriteCell(int row, int column, Shown cell) {
  const TerminalColours colours = ColoursForAttribute(cell.attribute, depth_);
  attr_t attributes = colours.bold ? A_BOLD : A_NORMAL;
  wchar_t text[CCHARW_MAX + 1] = {OneCellWide(cell.letter), L'\0'};
  if (!utf8_) text[0] = InEightBitCodeSet(cell.letter);
  if (const cchar_t* drawing = utf8_ ? nullptr : LineDrawingFor(cell.letter)) {
    attr_t drawing_attributes = A_NORMAL;
    short unused_pair = 0;
    getcchar(drawing, text, &drawing_attributes, &unused_pair, nullptr);
    attributes |= drawing_attributes & A_ALTCHARSET;
  }
  cchar_t rendition;
  int pair = PairFor(colours);
  setcchar(&rendition, text, attributes, 0, &pair);  // the pair as an int, beyond a short's range
  // The bottom right cell reports ERR without scrolling; it is still written.
  mvwadd_wch(stdscr, row, column, &rendition);
}

// ncurses ends every update in pair 0 and sets the colours anew at the next:
// pair 0 becomes the colours most cells have on the first screen (the text
// window's), where most updates end, so that neither costs a byte there.
void CursesScreen::ChooseNormalColours(std::span<const std::uint8_t, pc::kScreenBytes> memory) {
  std::array<int, 256> cells_with{};
  for (std::size_t attribute = 1; attribute < memory.size(); attribute += 2) {
    ++cells_with[memory[attribute]];  // each cell's second byte
  }
  const auto most = static_cast<std::uint8_t>(
      std::max_element(cells_with.begin(), cells_with.end()) - cells_with.begin());
  const TerminalColours colours = ColoursForAttribute(most, depth_);
  normal_colours_chosen_ = true;
  if (assume_default_colors(colours.foreground, colours.background) == OK) {
    normal_colours_ = std::pair{colours.foreground, colours.background};
  }
}

void CursesScreen::Present(std::span<const std::uint8_t, pc::kScreenBytes> memory,
                           const FontTable& font) {
  if (has_colors() && !normal_colours_chosen_) ChooseNormalColours(memory);
  const int rows = std::min(LINES, pc::kRows);
  const int columns = std::min(COLS, pc::kColumns);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto cell = static_cast<std::size_t>(row * pc::kColumns + column);
      const std::size_t offset = pc::CellOffset(column, row);
      const Shown wanted{CellCharacter(memory[offset], font), memory[offset + 1]};
      if (!repaint_all_ && shown_[cell] == wanted) continue;
      WriteCell(row, column, wanted);
      shown_[cell] = wanted;
    }
  }
  if (repaint_all_) {
    BlankBeyondTheScreen();
    clearok(curscr, TRUE);
  }
  repaint_all_ = false;
  wnoutrefresh(stdscr);
  doupdate();
}

// A terminal larger than the screen shows blank cells on black beyond it, not pair 0's colours.
void CursesScreen::BlankBeyondTheScreen() {
  for (int row = 0; row < LINES; ++row) {
    for (int column = row < pc::kRows ? pc::kColumns : 0; column < COLS; ++column) {
      WriteCell(row, column, {U' ', pc::kBlankAttribute});
    }
  }
}

void CursesScreen::RepaintAll() { repaint_all_ = true; }

void CursesScreen::Resize(int rows, int columns) {
  resizeterm(ClampedRows(rows), ClampedColumns(columns));
  RepaintAll();
}

void CursesScreen::SetCursorVisible(bool visible) { curs_set(visible ? 1 : 0); }

void CursesScreen::Suspend() {
  endwin();
  RepaintAll();
}

void CursesScreen::Release() {
  if (!isendwin()) endwin();
}

// ncurses is taught the keys at the first read, once the first screen is out.
std::optional<TerminalKey> CursesScreen::ReadTypedKey() {
  if (!keys_) keys_.emplace();
  return keys_->ReadTypedKey();
}

bool CursesScreen::InputHasEnded() {
  pollfd input = {input_fd_, POLLIN, 0};
  if (poll(&input, 1, 0) <= 0) return false;  // ncurses took the bytes
  if ((input.revents & (POLLERR | POLLNVAL)) != 0) return true;
  if ((input.revents & POLLIN) == 0) return (input.revents & POLLHUP) != 0;
  unsigned char byte = 0;
  const ssize_t got = read(input_fd_, &byte, 1);
  if (got == 1) {
    ungetch(byte);
    return false;
  }
  return got == 0 || (errno != EAGAIN && errno != EINTR);
}

void CursesScreen::DropTypedKeys() { flushinp(); }

}  // namespace platform::terminal
