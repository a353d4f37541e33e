/*
 * Puts four questions to standard output and returns the first failure as text: is it a terminal,
 * is it large enough, does terminfo know its type, has it enough colours.
 */
#include "platform/terminal/display_check.h"

#include <unistd.h>

#include "platform/pc.h"
#include "platform/terminal/terminal_size.h"

// Last: term.h defines a macro for every terminfo capability.
#include <curses.h>
#include <term.h>

namespace platform::terminal {
namespace {

constexpr int kMinimumColumns = pc::kColumns;
constexpr int kMinimumRows = pc::kRows;
constexpr int kMinimumColours = 8;

bool HasRoomForTheScreen() {
  const std::optional<TerminalSize> size = TerminalSizeOf(STDOUT_FILENO);
  // An unknown size counts as too small.
  return size && size->column_count >= kMinimumColumns && size->row_count >= kMinimumRows;
}

std::optional<int> TerminfoColours() {
  int error = 0;
  // With a null `error`, setupterm would print a message and end the program instead of returning
  // ERR.
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return std::nullopt;
  // Negative when the entry names no colours, which then fails the check for 8.
  const int colour_count = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  return colour_count;
}

}  // namespace

std::optional<std::string> WhyNoColourTerminal() {
  if (isatty(STDOUT_FILENO) == 0) return "standard output is not a terminal";
  if (!HasRoomForTheScreen()) return "the terminal is smaller than 80x25";
  const std::optional<int> colour_count = TerminfoColours();
  if (!colour_count) return "the terminal type is unknown to terminfo";
  if (*colour_count < kMinimumColours) return "the terminal has fewer than 8 colours";
  return std::nullopt;
}

}  // namespace platform::terminal
