// The reference written once in package/reference.txt: the README's tables agree with it, and
// the manual page's and --help's renderings follow the rules of their formats.

#include "tools/reference_tables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/option_texts.h"

namespace {

// Checks the reference tables from their source text to the three forms they are rendered in.
// ReadReference parses the text into tables or an error, and MarkdownTable, ManualEntries and
// HelpEntries render a table for the README, the manual page and --help. Some tests run on the
// repository's own files, so an edit to one of those can fail them without any change in code. The
// others use small inline texts that pin down parsing, error messages and escaping.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string, so a wrong path shows up later as a failed
  // comparison.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

tools::Reference RepositoryReference() {
  // The second argument replaces @NAME@ in the tables. A parse error is not checked here, so
  // callers test reference.error before they use the tables.
  return tools::ReadReference(ReadText(WPINFO_SOURCE_DIR "/package/reference.txt"), "wpinfo");
}

TEST(ReferenceTables, TheReadmeShowsEveryTableAsTheReferenceHasIt) {
  const tools::Reference reference = RepositoryReference();
  // The message is evaluated only when the assertion fails, so the error is dereferenced only when
  // there is one.
  ASSERT_FALSE(reference.error) << *reference.error;
  const std::string readme = ReadText(WPINFO_SOURCE_DIR "/README.md");
  for (const char* name : {"keys", "terminals", "files", "exit codes"}) {
    const tools::ReferenceTable* table = tools::FindTable(reference, name);
    ASSERT_NE(table, nullptr) << name;
    // MarkdownTable ends with a line break of its own, so the search wants a blank line on both
    // sides. A README table with an extra row at its end therefore does not match.
    EXPECT_NE(readme.find("\n\n" + tools::MarkdownTable(*table) + "\n"), std::string::npos)
        << "README.md differs from package/reference.txt in the table of " << name
        << "; package/reference.txt gives:\n"
        << tools::MarkdownTable(*table);
  }
}

TEST(ReferenceTables, TheReadmeShowsTheOptionsAsTheirTableHasThem) {
  const std::string table = tools::OptionsMarkdown();
  EXPECT_NE(ReadText(WPINFO_SOURCE_DIR "/README.md").find("\n\n" + table + "\n"), std::string::npos)
      << "README.md differs from platform/options/option_table.h; the table gives:\n"
      << table;
}

TEST(ReferenceTables, ReadsTablesAndPutsTheNameIn) {
  // Comments and blank lines are skipped, and each [name] line closes the table before it and
  // opens the next.
  const tools::Reference reference = tools::ReadReference(
      "# a comment\n\n[keys] Key | What\nF1 | help of `@NAME@`\n[codes] Code | When\n0 | end\n",
      "party");
  ASSERT_FALSE(reference.error) << *reference.error;
  ASSERT_EQ(reference.tables.size(), 2u);
  EXPECT_EQ(reference.tables[0].name, "keys");
  EXPECT_EQ(reference.tables[0].rows[0].what, "help of `party`");
  EXPECT_EQ(tools::MarkdownTable(reference.tables[1]), "| Code | When |\n|---|---|\n| 0 | end |\n");
  EXPECT_EQ(tools::FindTable(reference, "none"), nullptr);
}

TEST(ReferenceTables, NamesTheLineOfAFault) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Lines are counted from 1, and the message gives the first line that breaks a rule. The bytes
  // C5 82 are valid UTF-8 for one letter, yet still refused, as only printable ASCII may stand in
  // the reference.
  for (const Case& fault : {
           Case{"F1 | help\n", "line 1: a row before any table"},
           Case{"[keys] Key | What\nF1 help\n", "line 2: a row is \"term | what\""},
           Case{"[keys Key | What\n", "line 1: a table starts \"[name] Heading | Heading\""},
           Case{"[keys] Key | What\nF1 | \xC5\x82\n", "line 2: only printable ASCII"},
           Case{"[keys] Key | What\nF1 | `help\n", "line 2: a ` without its pair"},
       }) {
    const tools::Reference reference = tools::ReadReference(fault.text, "wpinfo");
    EXPECT_EQ(reference.error, fault.error) << fault.text;
    // A fault leaves no tables at all, not even those begun before it.
    EXPECT_TRUE(reference.tables.empty());
  }
}

TEST(ReferenceTables, ManualEntriesEscapeAsManWants) {
  struct Case {
    tools::ReferenceRow row;
    const char* entry;
  };
  // A plain term is set in bold, and code between backticks in italics. Inside code each hyphen
  // becomes \- and each word starts with \%, which stops roff from hyphenating it; the hyphen of
  // Covox-style is outside code and stays. A leading dot gets \& before it, or roff would take the
  // line for a request, and a backslash becomes \e.
  for (const Case& rendering : {
           Case{{"Down, Up", "a line on or back"}, ".TP\n\\fBDown, Up\\fR\na line on or back\n"},
           Case{{"`W-PARTY.NFO` here", "a Covox-style `--help`"},
                ".TP\n\\fI\\%W\\-PARTY.NFO\\fR here\na Covox-style \\fI\\%\\-\\-help\\fR\n"},
           // No word of code is hyphenated, nor broken at its own hyphen.
           Case{{"F3", "`sound-blaster or soundblaster`"},
                ".TP\n\\fBF3\\fR\n\\fI\\%sound\\-blaster \\%or \\%soundblaster\\fR\n"},
           Case{{"0", ".dot and a \\ back"}, ".TP\n\\fB0\\fR\n\\&.dot and a \\e back\n"},
       }) {
    const tools::ReferenceTable table{"t", "A", "B", {rendering.row}};
    EXPECT_EQ(tools::ManualEntries(table), rendering.entry);
  }
}

TEST(ReferenceTables, HelpKeepsToSeventyNineColumnsAndItsTermColumn) {
  const tools::Reference reference = RepositoryReference();
  ASSERT_FALSE(reference.error) << *reference.error;
  for (const tools::ReferenceTable& table : reference.tables) {
    std::istringstream lines(tools::HelpEntries(table));
    std::string line;
    while (std::getline(lines, line)) {
      // Bytes equal columns here, because the reference admits only ASCII.
      EXPECT_LE(line.size(), 79u) << line;
      EXPECT_EQ(line.find('`'), std::string::npos) << line;
    }
  }
  // A term too long for its column gets a line to itself, and its text starts on the next line at
  // the same column as short.
  const tools::ReferenceTable table{
      "t", "A", "B", {{"F1", "short"}, {"`a-term-that-is-far-too-long-for-the-column`", "what"}}};
  EXPECT_EQ(tools::HelpEntries(table),
            "  F1                  short\n"
            "  a-term-that-is-far-too-long-for-the-column\n"
            "                      what\n");
}

TEST(ReferenceTables, TheManualTemplateTakesTablesAndValues) {
  const tools::Reference reference = tools::ReadReference("[keys] Key | What\nF1 | help\n", "x");
  std::string error;
  // The whole @TABLE keys@ line gives way to the entries, which bring their own line break, so no
  // empty line is left before .PP. @NAME@ takes its value from the map, not from the name given to
  // ReadReference.
  EXPECT_EQ(tools::FillManualTemplate(".TH @NAME@ 1\n@TABLE keys@\n.PP\n", reference,
                                      {{"NAME", "WPINFO"}}, error),
            ".TH WPINFO 1\n.TP\n\\fBF1\\fR\nhelp\n.PP\n");
  // On failure the result is nullopt and the reason goes into error, which the next failing call
  // overwrites.
  EXPECT_EQ(tools::FillManualTemplate("@TABLE none@\n", reference, {}, error), std::nullopt);
  EXPECT_EQ(error, "no table \"none\" in the reference");
  EXPECT_EQ(tools::FillManualTemplate(".TH @NAME@\n", reference, {}, error), std::nullopt);
  EXPECT_EQ(error, "a key without a value: .TH @NAME@");
}

}  // namespace
