// Build step: the texts made from one source each, or the build stopped naming the fault.
//   package_texts manual <reference> <template> <output> <name> <version> <date>
//   package_texts help <reference> <output header> <name>
//   package_texts changelog <CHANGELOG.md> <output> <package> <maintainer>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/changelog.h"
#include "tools/option_texts.h"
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

// A C++ raw string that cannot end early: the reference holds no ")help".
std::string RawString(const std::string& text) { return "R\"help(" + text + ")help\""; }

int Manual(const std::vector<std::string>& args) {
  const auto reference_text = ReadFile(args[0]);
  const auto page_template = ReadFile(args[1]);
  if (!reference_text || !page_template) return Fail(args[0], "cannot be read");
  const tools::Reference reference = tools::ReadReference(*reference_text, args[3]);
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
       {"SYNOPSIS", ".ad l\n" + tools::ManualSynopsis(args[3]) + ".br\n" +
                        tools::ManualSynopsis(args[3] + "-vga") + ".ad b"},
       {"OPTIONS", tools::ManualOptionEntries()}},
      error);
  if (!page) return Fail(args[1], error);
  return WriteFile(args[2], *page) ? 0 : Fail(args[2], "cannot be written");
}

int Help(const std::vector<std::string>& args) {
  const auto reference_text = ReadFile(args[0]);
  if (!reference_text) return Fail(args[0], "cannot be read");
  const tools::Reference reference = tools::ReadReference(*reference_text, args[2]);
  if (reference.error) return Fail(args[0], *reference.error);
  std::string header =
      "// Generated from package/reference.txt and platform/options/option_table.h by "
      "tools/package_texts; do not edit.\n#pragma once\n\n"
      "namespace platform::generated {\n\n";
  for (const auto& [table, constant] :
       {std::pair{"keys", "kHelpKeys"}, std::pair{"files", "kHelpFiles"},
        std::pair{"exit codes", "kHelpExitCodes"}}) {
    const tools::ReferenceTable* found = tools::FindTable(reference, table);
    if (found == nullptr) return Fail(args[0], std::string("no table \"") + table + "\"");
    header += std::string("inline constexpr char ") + constant +
              "[] = " + RawString(tools::HelpEntries(*found)) + ";\n";
  }
  header += std::string("inline constexpr char kHelpOptions[] = ") +
            RawString(tools::HelpEntries(tools::OptionsReference())) + ";\n";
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

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "manual" && args.size() == 6) return Manual(args);
  if (mode == "help" && args.size() == 3) return Help(args);
  if (mode == "changelog" && args.size() == 4) return Changelog(args);
  std::cerr << "usage: package_texts manual <reference> <template> <output> <name> <version> "
               "<date>\n"
               "       package_texts help <reference> <output header> <name>\n"
               "       package_texts changelog <CHANGELOG.md> <output> <package> <maintainer>\n";
  return 2;
}
