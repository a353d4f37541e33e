/*
 * Builds four texts from the one table kOptions, in the table's order, so an option added there
 * reaches each of them. What writes the explanation that three of them share, with the value's
 * range joined on; ManualForm writes the option itself with the manual's font escapes.
 */
#include "tools/option_texts.h"

#include "platform/options/option_table.h"

namespace tools {
namespace {

using platform::options::kOptions;
using platform::options::Option;
using platform::options::OptionValue;

std::string What(const Option& option, const platform::options::PackWords& words) {
  std::string what = platform::options::WithPackWords(option.meaning, words);
  const std::string range = ValueRange(option, true);
  if (!range.empty()) {
    what += "; `" + std::string(ValueName(option)) + "` " +
            (option.value == OptionValue::kDevice ? "is " : "") + range;
  }
  return what;
}

// "\fB\-\-venue\fR[\fB=\fR\fISECONDS\fR]"; the caller puts \% (no hyphenation) before
// the word it starts.
std::string ManualForm(const Option& option) {
  const std::string name(option.name);
  const std::string value = "\\fI" + std::string(ValueName(option)) + "\\fR";
  if (option.value == OptionValue::kNone) return ManualText(name, 'B');
  if (option.value == OptionValue::kSecondsOrNone)
    return ManualText(name, 'B') + "[\\fB=\\fR" + value + "]";
  // Here the value is required, so the = is bold with the name and no brackets stand round it.
  return ManualText(name + "=", 'B') + value;
}

}  // namespace

ReferenceTable OptionsReference(const platform::options::PackWords& words) {
  ReferenceTable table{"options", "Option", "What it does", {}};
  for (const Option& option : kOptions) {
    table.rows.push_back({"`" + platform::options::OptionForm(option) + "`", What(option, words)});
  }
  return table;
}

std::string ManualOptionEntries(const platform::options::PackWords& words) {
  std::string out;
  for (const Option& option : kOptions) {
    out += ".TP\n\\%" + ManualForm(option) + "\n" + ManualText(What(option, words), 'R') + "\n";
  }
  return out;
}

std::string ManualSynopsis(std::string_view program) {
  std::string answers = ManualText(program, 'B') + "\n";
  // Both lines open with the program's name, so the copy is taken before any option is added.
  std::string viewer = answers;
  std::string venue;
  bool first_answer = true;
  for (const Option& option : kOptions) {
    if (option.value == OptionValue::kNone) {
      answers += first_answer ? "\\%[" : " | \\%";
      answers += ManualForm(option);
      first_answer = false;
    } else if (option.value == OptionValue::kFile) {
      viewer += "\\%[" + ManualForm(option) + "]\n";
    } else {
      // Only the first option's bracket stays open, closed by the return, so the others nest
      // inside it: A, then B and C, give [A [B] [C]]. The table must therefore list the option
      // that the rest belong to first.
      venue += venue.empty() ? "\\%[" + ManualForm(option) : "\n\\%[" + ManualForm(option) + "]";
    }
  }
  return answers + "]\n.br\n" + viewer + venue + "]\n";
}

std::string OptionsMarkdown() {
  std::string out = "| Option | URL parameter | What it does |\n|---|---|---|\n";
  for (const Option& option : kOptions) {
    const std::string form = platform::options::OptionForm(option);
    std::string page = "-";
    // Drops the leading dashes: "--venue[=SECONDS]" becomes "venue[=SECONDS]".
    if (option.on_the_page) page = "`" + form.substr(2) + "`";
    out += "| `" + form + "` | " + page + " | " +
           What(option, platform::options::DefaultPackWords()) + " |\n";
  }
  return out;
}

}  // namespace tools
