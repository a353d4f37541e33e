/*
 * Parses a line-based reference text into tables of term and description, then renders them as
 * Markdown, manual page entries or help text. ReadReference checks and fills in each line before
 * adding it to the newest table. The renderers take a finished table, and the backticks kept in
 * its cells become italics in the manual and vanish in the help. FillManualTemplate looks tables
 * up by name and puts their entries into a page template.
 */
#include "tools/reference_tables.h"

#include <algorithm>
#include <sstream>

#include "platform/options/help_layout.h"

namespace tools {
namespace {

// The spaces belong to the separator, so a | without them stays part of a cell.
constexpr std::string_view kSeparator = " | ";

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string Replaced(std::string text, std::string_view key, std::string_view value) {
  // The search resumes behind the inserted value, so a value that contains the key is not replaced
  // again. The key must not be empty, as it would match forever.
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

std::optional<std::string> LineFault(std::string_view line) {
  // Bytes from 0x80 up fail whether char is signed (below the space) or unsigned (above the
  // tilde). Tabs and carriage returns fail too.
  if (std::any_of(line.begin(), line.end(), [](char c) { return c < ' ' || c > '~'; })) {
    return "only printable ASCII";
  }
  if (std::count(line.begin(), line.end(), '`') % 2 != 0) return "a ` without its pair";
  return std::nullopt;
}

// "[name] Heading | Heading"
std::optional<ReferenceTable> TableStart(std::string_view line) {
  const auto close = line.find(']');
  const auto separator = line.find(kSeparator);
  // The separator must follow the bracket. In "[keys] Key | What" they stand at 10 and 5, giving
  // "keys", "Key" and "What".
  if (line.front() != '[' || close == std::string_view::npos ||
      separator == std::string_view::npos || separator < close) {
    return std::nullopt;
  }
  return ReferenceTable{std::string(line.substr(1, close - 1)),
                        Trimmed(line.substr(close + 1, separator - close - 1)),
                        Trimmed(line.substr(separator + kSeparator.size())),
                        {}};
}

// Man's escapes: a backslash as \e, a hyphen of a name or an option as \-.
std::string ManualEscaped(std::string_view text, bool literal) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-' && literal) {
      escaped += "\\-";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::string ManualText(std::string_view text, char font) {
  std::string out = font == 'R' ? "" : std::string("\\f") + font;
  bool in_code = false;
  std::size_t start = 0;
  // Runs one step past the end so that the text after the last backtick is written as well. Each
  // backtick switches between `font` and italics: in R, "a `b-c d`" becomes "a \fI\%b\-c \%d\fR".
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at < text.size() && text[at] != '`') continue;
    std::string part = ManualEscaped(text.substr(start, at - start), in_code || font == 'B');
    // Has to come after the escaping, which would turn the backslash of \% into \e.
    if (in_code) part = Replaced(part, " ", " \\%");  // each word of the code unbroken
    out += part;
    if (at < text.size()) out += in_code ? std::string("\\f") + font : "\\fI\\%";
    in_code = !in_code;
    start = at + 1;
  }
  if (font != 'R') out += "\\fR";
  // A line that starts with a dot or an apostrophe is a request to man; the zero-width \& keeps it
  // text.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

Reference ReadReference(std::string_view text, std::string_view name,
                        const platform::options::PackWords& words) {
  Reference reference;
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Drops the tables read so far, so a failed read never returns half a reference. The number
    // counts blank and comment lines too.
    const auto fail = [&](const std::string& what) {
      reference.tables.clear();
      reference.error = "line " + std::to_string(number) + ": " + what;
    };
    if (line.empty() || line.front() == '#') continue;
    // Checks the line as written, before the name and the pack's words go in, so those are not
    // checked here.
    if (const auto fault = LineFault(line)) return fail(*fault), reference;
    line = platform::options::WithPackWords(platform::options::WithName(line, name), words);
    if (line.front() == '[') {
      auto table = TableStart(line);
      if (!table) return fail("a table starts \"[name] Heading | Heading\""), reference;
      reference.tables.push_back(std::move(*table));
      continue;
    }
    const auto separator = line.find(kSeparator);
    if (reference.tables.empty()) return fail("a row before any table"), reference;
    if (separator == std::string::npos) return fail("a row is \"term | what\""), reference;
    reference.tables.back().rows.push_back(
        {Trimmed(line.substr(0, separator)), Trimmed(line.substr(separator + kSeparator.size()))});
  }
  return reference;
}

const ReferenceTable* FindTable(const Reference& reference, std::string_view name) {
  const auto found = std::find_if(reference.tables.begin(), reference.tables.end(),
                                  [&](const ReferenceTable& table) { return table.name == name; });
  // Of tables with the same name the first is found. The pointer leads into `reference` and lasts
  // only while its tables stay unchanged.
  return found == reference.tables.end() ? nullptr : &*found;
}

std::string MarkdownTable(const ReferenceTable& table) {
  std::string out = "| " + table.term_heading + " | " + table.what_heading + " |\n|---|---|\n";
  for (const ReferenceRow& row : table.rows) out += "| " + row.term + " | " + row.what + " |\n";
  return out;
}

std::string ManualEntries(const ReferenceTable& table) {
  std::string out;
  for (const ReferenceRow& row : table.rows) {
    // A term with code is set in roman, so that its code stands out in italics; other terms are
    // bold throughout. .TP takes the next line as its tag, hence the term's own line.
    const bool has_code = row.term.find('`') != std::string::npos;
    out += ".TP\n" + ManualText(row.term, has_code ? 'R' : 'B') + "\n" + ManualText(row.what, 'R') +
           "\n";
  }
  return out;
}

std::string HelpPlain(std::string_view text) {
  std::string plain(text);
  std::erase(plain, '`');
  return plain;
}

std::string HelpEntries(const ReferenceTable& table) {
  std::string out;
  for (const ReferenceRow& row : table.rows) {
    out += platform::options::HelpEntry(HelpPlain(row.term), HelpPlain(row.what));
  }
  return out;
}

std::optional<std::string> FillManualTemplate(
    std::string_view text, const Reference& reference,
    const std::vector<std::pair<std::string, std::string>>& values, std::string& error) {
  std::istringstream lines{std::string(text)};
  std::string out;
  std::string line;
  constexpr std::string_view kTable = "@TABLE ";
  while (std::getline(lines, line)) {
    // For "@TABLE exit codes@" the name is the 18 - 7 - 1 = 10 characters between. The entries
    // skip the key check below, so a table may contain @.
    if (line.starts_with(kTable) && line.ends_with('@')) {
      const std::string name = line.substr(kTable.size(), line.size() - kTable.size() - 1);
      const ReferenceTable* table = FindTable(reference, name);
      if (table == nullptr) {
        error = "no table \"" + name + "\" in the reference";
        return std::nullopt;
      }
      out += ManualEntries(*table);
      continue;
    }
    // Keys are replaced in the order of `values`, so an earlier value may contain a later key. An
    // @ still left afterwards, even one from a value, counts as an unknown key.
    for (const auto& [key, value] : values) line = Replaced(line, "@" + key + "@", value);
    if (line.find('@') != std::string::npos) {
      error = "a key without a value: " + line;
      return std::nullopt;
    }
    out += line + "\n";
  }
  return out;
}

}  // namespace tools
