#pragma once
// The size a terminal reports, in one place for the machine check, ncurses'
// start and a resize.

#include <optional>

namespace platform::terminal {

// Not `columns` or `lines`: term.h makes those macros.
struct TerminalSize {
  int row_count;
  int column_count;
};

// The size the terminal on `fd` reports; nullopt when `fd` is no terminal or
// it reports none (0 rows or columns).
std::optional<TerminalSize> TerminalSizeOf(int fd);

}  // namespace platform::terminal
