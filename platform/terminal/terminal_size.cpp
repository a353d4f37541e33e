/*
 * Asks the terminal driver for its window size; a failed call and a zero dimension both give
 * nullopt.
 */
#include "platform/terminal/terminal_size.h"

#include <sys/ioctl.h>

namespace platform::terminal {

std::optional<TerminalSize> TerminalSizeOf(int fd) {
  winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return std::nullopt;
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

}  // namespace platform::terminal
