#pragma once
// The desktop programs' arguments, answered before anything of the terminal or the
// window is touched: --help and --version print to standard output; an argument
// that cannot be read is refused with one line on standard error. Without
// arguments the viewer runs as it always did.

#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/options/arguments.h"
#include "platform/options/pack_words.h"

namespace platform {

struct ProgramNames {
  std::string_view program;  // as installed: "wpinfo", "wpinfo-vga"
  std::string_view viewer;   // the terminal program's name, which names the manual page
  std::string_view where;    // how it shows the screen, ending the help's first sentence
};

// What a pack file found says about itself, for the --help and --version of a program built
// without a pack of its own.
struct PackAbout {
  std::string version;       // the sheet's
  std::string authors;       // one line; may be empty
  std::string facts;         // a sentence for --help: the sheet, its code page, its venue settings
  options::PackWords words;  // for the --help tables
};

// The pack a program would show with these arguments; nullopt for the program's own words.
using PackAboutFinder = std::function<std::optional<PackAbout>(const options::Arguments&)>;

// The arguments to start the viewer with; otherwise the exit code once they are
// answered (0, 1 when the text could not be written, options::kExitUsage for an
// argument that cannot be read).
std::variant<int, options::Arguments> AnswerArguments(std::span<const char* const> arguments,
                                                      const ProgramNames& names,
                                                      const PackAboutFinder& about, std::FILE* out,
                                                      std::FILE* errors);

}  // namespace platform
