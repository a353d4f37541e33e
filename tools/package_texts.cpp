// Build step: the texts made from one source each, or the build stopped naming the fault.
//   package_texts manual <reference> <template> <output> <name> <version> <date>
//                 [<pack file> <module format>]
//   package_texts help <reference> <output header>
//   package_texts changelog <CHANGELOG.md> <output> <package> <maintainer>
//   package_texts party <pack file> <module format> <folder> <name> <viewer version>
//                 <the viewer's copyright file>
// A party's manual and its package's texts (party: package.cmake, copyright, changelog) say
// what its pack file says about itself.

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/pack_file.h"
#include "data/sheet.h"
#include "platform/options/help_layout.h"
#include "platform/options/pack_words.h"
#include "tools/changelog.h"
#include "tools/option_texts.h"
#include "tools/party_texts.h"
#include "tools/reference_tables.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out.flush());
}

int Fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << "\n";
  return 1;
}

namespace words = platform::options;

// The default pack's own words in the manual, where a party's come from its pack file.
constexpr std::string_view kDefaultSummary = "demo party information viewer with MOD music";
constexpr std::string_view kDefaultSheet = "606 lines in Polish";
constexpr std::string_view kDefaultModule = "MOD";

std::variant<data::Sheet, std::string> ReadSheet(const std::string& path) {
  const auto bytes = ReadFile(path);
  if (!bytes) return path + ": cannot be read";
  auto sheet = data::ReadPackFile(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (std::string* why = std::get_if<std::string>(&sheet)) return path + ": " + *why;
  return sheet;
}

// "Pixelsommer 2027 – Infos, 1234 lines in German"
std::string SheetWords(const data::Sheet& sheet) {
  return sheet.title + ", " + std::to_string(sheet.LineCount()) + " lines in " +
         words::LanguageName(sheet.language);
}

// A C++ raw string that cannot end early: the reference holds no ")help".
std::string RawString(const std::string& text) { return "R\"help(" + text + ")help\""; }

int Manual(const std::vector<std::string>& args) {
  const auto reference_text = ReadFile(args[0]);
  const auto page_template = ReadFile(args[1]);
  if (!reference_text || !page_template) return Fail(args[0], "cannot be read");
  words::PackWords pack_words = words::DefaultPackWords();
  std::string summary(kDefaultSummary), sheet_words(kDefaultSheet), module(kDefaultModule);
  if (args.size() == 8) {
    const auto sheet = ReadSheet(args[6]);
    if (const std::string* why = std::get_if<std::string>(&sheet)) return Fail("manual", *why);
    const data::Sheet& pack = std::get<data::Sheet>(sheet);
    pack_words = words::WordsFor(pack.code_page, pack.venue);
    summary = pack.description;
    sheet_words = SheetWords(pack);
    module = args[7];
  }
  const tools::Reference reference = tools::ReadReference(*reference_text, args[3], pack_words);
  if (reference.error) return Fail(args[0], *reference.error);
  std::string name_upper = args[3];
  for (char& c : name_upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string error;
  const auto page = tools::FillManualTemplate(
      *page_template, reference,
      {{"NAME", args[3]},
       {"NAME_UPPER", name_upper},
       {"VERSION", args[4]},
       {"DATE", args[5]},
       {"SUMMARY", tools::ManualText(summary, 'R')},
       {"SHEET", tools::ManualText(sheet_words, 'R')},
       {"MODULE", module},
       {"SYNOPSIS", ".ad l\n" + tools::ManualSynopsis(args[3]) + ".br\n" +
                        tools::ManualSynopsis(args[3] + "-vga") + ".ad b"},
       {"OPTIONS", tools::ManualOptionEntries(pack_words)}},
      error);
  if (!page) return Fail(args[1], error);
  return WriteFile(args[2], *page) ? 0 : Fail(args[2], "cannot be written");
}

// A table's rows as the header's HelpRow array `constant`, the name and the pack's words left
// for the program to fill in.
std::string HelpRows(const tools::ReferenceTable& table, std::string_view constant) {
  std::string rows = "inline constexpr options::HelpRow " + std::string(constant) + "[] = {\n";
  for (const tools::ReferenceRow& row : table.rows) {
    rows += "    {" + RawString(tools::HelpPlain(row.term)) + ", " +
            RawString(tools::HelpPlain(row.what)) + "},\n";
  }
  return rows + "};\n";
}

int Help(const std::vector<std::string>& args) {
  const auto reference_text = ReadFile(args[0]);
  if (!reference_text) return Fail(args[0], "cannot be read");
  const words::PackWords keys = words::PackWordKeys();
  const tools::Reference reference = tools::ReadReference(*reference_text, "@NAME@", keys);
  if (reference.error) return Fail(args[0], *reference.error);
  std::string header =
      "// Generated from package/reference.txt and platform/options/option_table.h by "
      "tools/package_texts; do not edit.\n#pragma once\n\n"
      "#include \"platform/options/help_layout.h\"\n\n"
      "namespace platform::generated {\n\n";
  for (const auto& [table, constant] :
       {std::pair{"keys", "kHelpKeys"}, std::pair{"files", "kHelpFiles"},
        std::pair{"exit codes", "kHelpExitCodes"}}) {
    const tools::ReferenceTable* found = tools::FindTable(reference, table);
    if (found == nullptr) return Fail(args[0], std::string("no table \"") + table + "\"");
    header += HelpRows(*found, constant);
  }
  header += HelpRows(tools::OptionsReference(keys), "kHelpOptions");
  header += "\n}  // namespace platform::generated\n";
  return WriteFile(args[1], header) ? 0 : Fail(args[1], "cannot be written");
}

int Changelog(const std::vector<std::string>& args) {
  const auto markdown = ReadFile(args[0]);
  if (!markdown) return Fail(args[0], "cannot be read");
  const tools::DebianChangelog changelog = tools::MakeDebianChangelog(*markdown, args[2], args[3]);
  if (changelog.error) return Fail(args[0], *changelog.error);
  return WriteFile(args[1], changelog.text) ? 0 : Fail(args[1], "cannot be written");
}

// The package's control fields: the pack's description, a second paragraph in English that
// names the programs, and the pack's maintainer; and the pack's date, the release's.
std::string PackageFields(const data::Sheet& sheet, const std::string& module,
                          const std::string& name) {
  const std::string paragraph =
      "The information of " + SheetWords(sheet) +
      ", on a full-screen 80x25 colour text screen, with background music from its " + module +
      " module played through emulations of the PC speaker, a Covox-style D/A converter and a "
      "Sound Blaster. " +
      name + " runs in a terminal, " + name + "-vga in a window that draws the VGA text mode.";
  return "set(CPACK_PACKAGE_DESCRIPTION_SUMMARY " + tools::CMakeQuoted(sheet.description) +
         ")\nset(CPACK_PACKAGE_DESCRIPTION " +
         tools::CMakeQuoted(words::WrappedWords(paragraph, 74)) + ")\nset(WPINFO_MAINTAINER " +
         tools::CMakeQuoted(sheet.maintainer) + ")\nset(WPINFO_PACK_DATE " +
         tools::CMakeQuoted(sheet.date) + ")\n";
}

int Party(const std::vector<std::string>& args) {
  const auto read = ReadSheet(args[0]);
  if (const std::string* why = std::get_if<std::string>(&read)) return Fail("party", *why);
  const data::Sheet& sheet = std::get<data::Sheet>(read);
  const std::string& folder = args[2];
  const std::string& name = args[3];
  const std::string entry = "## " + sheet.version + " - " + sheet.date + "\n- " + sheet.title +
                            ", shown by the viewer " + args[4] + ".\n";
  const tools::DebianChangelog changelog =
      tools::MakeDebianChangelog(entry, name, sheet.maintainer);
  if (changelog.error) return Fail(args[0], *changelog.error);
  const auto viewer = ReadFile(args[5]);
  if (!viewer) return Fail(args[5], "cannot be read");
  const bool written =
      WriteFile(folder + "/package.cmake", PackageFields(sheet, args[1], name)) &&
      WriteFile(folder + "/copyright", tools::PartyCopyright(sheet, name, *viewer)) &&
      WriteFile(folder + "/changelog", changelog.text);
  return written ? 0 : Fail(folder, "cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "manual" && (args.size() == 6 || args.size() == 8)) return Manual(args);
  if (mode == "help" && args.size() == 2) return Help(args);
  if (mode == "changelog" && args.size() == 4) return Changelog(args);
  if (mode == "party" && args.size() == 6) return Party(args);
  std::cerr << "usage: package_texts manual <reference> <template> <output> <name> <version> "
               "<date> [<pack file> <module format>]\n"
               "       package_texts help <reference> <output header>\n"
               "       package_texts changelog <CHANGELOG.md> <output> <package> <maintainer>\n"
               "       package_texts party <pack file> <module format> <folder> <name> "
               "<viewer version> <the viewer's copyright file>\n";
  return 2;
}
