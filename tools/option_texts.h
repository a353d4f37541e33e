#pragma once
// The options' table (platform/options/option_table.h) as --help, the manual page and
// the README show it.

#include <string>
#include <string_view>

#include "tools/reference_tables.h"

namespace tools {

// A row an option: its form ("`--venue[=SECONDS]`") and what it does, its value's
// range included, the pack's words `words`' own; for --help.
ReferenceTable OptionsReference(
    const platform::options::PackWords& words = platform::options::DefaultPackWords());

// The manual's .TP entries: the option in bold, its value in italics.
std::string ManualOptionEntries(
    const platform::options::PackWords& words = platform::options::DefaultPackWords());

// The manual's SYNOPSIS for `program`: one line for the options that answer, one for
// the viewer's, the venue mode's last.
std::string ManualSynopsis(std::string_view program);

// | Option | URL parameter | What it does |, as the README shows it.
std::string OptionsMarkdown();

}  // namespace tools
