#pragma once
// The one place that drives ncursesw: takes the terminal, presents the screen
// memory on it with as little output as ncurses can manage, and reads keys.

#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

#include "platform/platform.h"
#include "platform/terminal/cells.h"
#include "platform/terminal/keys.h"

struct screen;

namespace platform::terminal {

class CursesScreen {
 public:
  // Takes the terminal on `out` and `in` (alternate screen, cbreak, no echo,
  // keypad keys); `term` null means $TERM. Throws when ncurses cannot start.
  // Output and keys follow the user's locale: UTF-8, or its 8-bit code set with
  // lines and blocks through the terminal's line-drawing set.
  CursesScreen(std::FILE* out, std::FILE* in, const char* term = nullptr);
  // Gives the terminal back and frees ncurses' screen.
  ~CursesScreen();
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  // Brings the terminal up to `memory`: only the cells that changed since the
  // last call are written, and ncurses sends what differs (moved lines as scrolls).
  void Present(std::span<const std::uint8_t, pc::kScreenBytes> memory, const FontTable& font);
  // The next Present redraws the whole terminal.
  void RepaintAll();
  // The terminal now has `rows` x `columns`; what fits is shown, all of it redrawn.
  void Resize(int rows, int columns);

  void SetCursorVisible(bool visible);

  // Hands the terminal back for a while (job control); the next Present takes
  // it again and redraws everything.
  void Suspend();
  // Hands the terminal back for good: alternate screen left, cursor shown, modes restored.
  void Release();

  // A key already typed, without waiting; nullopt when none could be read.
  std::optional<TerminalKey> ReadTypedKey();
  // After input was readable and no key came of it: true when the input has ended
  // for good (a read gives 0, a hang-up, an error); false when bytes that make no
  // key were dropped. A byte still waiting is handed back to ncurses.
  bool InputHasEnded();
  // Drops every key typed ahead, in the terminal and in ncurses.
  void DropTypedKeys();

 private:
  struct Shown {
    char32_t letter;
    std::uint8_t attribute;
    bool operator==(const Shown&) const = default;
  };
  static constexpr std::size_t kCells = pc::kScreenBytes / 2;

  void WriteCell(int row, int column, Shown cell);
  int PairFor(TerminalColours colours);
  void BlankBeyondTheScreen();
  void ChooseNormalColours(std::span<const std::uint8_t, pc::kScreenBytes> memory);

  ::screen* screen_;
  int input_fd_;
  bool utf8_;  // the locale's code set; an 8-bit one otherwise
  ColourDepth depth_;
  std::array<Shown, kCells> shown_{};
  bool repaint_all_ = true;
  std::map<std::pair<int, int>, int> pairs_;
  std::optional<KeyReader> keys_;
  bool normal_colours_chosen_ = false;
  std::optional<std::pair<int, int>> normal_colours_;  // pair 0's, where the terminal took them
};

}  // namespace platform::terminal
