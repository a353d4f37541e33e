/*
 * Lays out help text by counting columns, one for each byte. HelpEntry places the term and tells
 * WrappedWords the column where the description starts, so the first line breaks at the same width
 * as the others.
 */
#include "platform/options/help_layout.h"

#include <sstream>

namespace platform::options {
namespace {

constexpr std::size_t kHelpIndent = 2;
constexpr std::size_t kHelpWhatColumn = 22;

}  // namespace

std::string WrappedWords(std::string_view text, std::size_t width, std::size_t first_column,
                         std::size_t indent) {
  std::string out;
  std::size_t column = first_column;
  std::istringstream words{std::string(text)};
  std::string word;
  bool line_empty = true;
  // Reading by >> drops the text's own spacing and line breaks.
  while (words >> word) {
    // A word wider than the line is not split: it gets a line of its own.
    if (!line_empty && column + 1 + word.size() > width) {
      out += "\n" + std::string(indent, ' ');
      column = indent;
      line_empty = true;
    }
    if (!line_empty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    line_empty = false;
  }
  return out;
}

std::string HelpEntry(std::string_view term, std::string_view what) {
  std::string out = std::string(kHelpIndent, ' ') + std::string(term);
  // Up to 20 bytes, indent included, leave at least two spaces before the description.
  if (out.size() + 1 < kHelpWhatColumn) {
    out += std::string(kHelpWhatColumn - out.size(), ' ');
  } else {
    out += "\n" + std::string(kHelpWhatColumn, ' ');  // a long term on a line of its own
  }
  return out + WrappedWords(what, kHelpWidth, kHelpWhatColumn, kHelpWhatColumn) + "\n";
}

}  // namespace platform::options
