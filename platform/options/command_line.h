#pragma once
// The desktop programs' options, answered before anything of the terminal or the
// window is touched: --help and --version print to standard output; the venue
// mode's options are left to it; any other argument is refused. Without arguments
// the viewer runs as it always did.

#include <cstdio>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

struct ProgramNames {
  std::string_view program;  // as installed: "wpinfo", "wpinfo-vga"
  std::string_view viewer;   // the terminal program's name, which names the manual page
  std::string_view where;    // how it shows the screen, ending the help's first sentence
};

// nullopt to start the viewer; otherwise the exit code once the arguments are answered
// (0, 1 when the text could not be written, 2 for an argument we do not know).
std::optional<int> AnswerArguments(std::span<char* const> arguments, const ProgramNames& names,
                                   std::FILE* out, std::FILE* errors);

}  // namespace platform
