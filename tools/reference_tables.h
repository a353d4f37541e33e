#pragma once
// The viewer's reference tables (keys, terminals, files, exit codes), written once in
// package/reference.txt and given as the manual page's entries, the programs' --help and
// the README's Markdown tables.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/options/pack_words.h"

namespace tools {

struct ReferenceRow {
  std::string term;
  std::string what;
};

struct ReferenceTable {
  std::string name;  // "keys", "terminals", "files", "exit codes"
  std::string term_heading;
  std::string what_heading;
  std::vector<ReferenceRow> rows;
};

struct Reference {
  std::vector<ReferenceTable> tables;
  std::optional<std::string> error;  // "line N: what", when the text is not a reference
};

// Reads the tables; @NAME@ stands for `name`, the pack's words for `words`' own. Lines
// starting with # are comments.
Reference ReadReference(
    std::string_view text, std::string_view name,
    const platform::options::PackWords& words = platform::options::DefaultPackWords());

// The table named `name`, or nullptr.
const ReferenceTable* FindTable(const Reference& reference, std::string_view name);

// | heading | heading | rows, as the README shows the table.
std::string MarkdownTable(const ReferenceTable& table);

// `text` as a manual page's text in `font` (R or B), `code` in italics, escaped as man
// wants; a code word is never hyphenated at a line's end.
std::string ManualText(std::string_view text, char font);

// One .TP entry a row, for a manual page: terms in bold, `code` in italics.
std::string ManualEntries(const ReferenceTable& table);

// `text` as --help shows it: the marks of code dropped.
std::string HelpPlain(std::string_view text);

// Plain text for --help: the terms in a column, the rest wrapped to 79 columns.
std::string HelpEntries(const ReferenceTable& table);

// `text` with each @KEY@ of `values` (key, value pairs) replaced, and each line
// "@TABLE name@" replaced by that table's manual entries; nullopt, with `error`
// set, on a table or key that is not there.
std::optional<std::string> FillManualTemplate(
    std::string_view text, const Reference& reference,
    const std::vector<std::pair<std::string, std::string>>& values, std::string& error);

}  // namespace tools
