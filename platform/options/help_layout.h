#pragma once
// How --help lays its text out, for the programs (which fill a party's name and its pack's
// words in at run time) and the build-time tools alike: words wrapped to 79 columns, the
// tables' terms in a column of their own.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::options {

inline constexpr std::size_t kHelpWidth = 79;

// A table's row as the build writes it: plain text, @NAME@ and the pack's words still to fill.
struct HelpRow {
  std::string_view term;
  std::string_view what;
};

// `text`'s words, the first starting at `first_column`, in lines of at most `width` columns,
// each further line starting with `indent` spaces; joined by "\n", with none at the end.
std::string WrappedWords(std::string_view text, std::size_t width, std::size_t first_column = 0,
                         std::size_t indent = 0);

// One row of a --help table: the term indented, `what` in its column, each line ending in "\n".
std::string HelpEntry(std::string_view term, std::string_view what);

}  // namespace platform::options
