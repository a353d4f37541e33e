#include "platform/options/command_line.h"

#include <span>
#include <string>

#include "platform/help_text.h"
#include "platform/options/arguments.h"
#include "platform/options/help_layout.h"
#include "platform/options/option_table.h"
#include "platform/options/pack_words.h"

namespace platform {
namespace {

constexpr int kAnswered = 0;
constexpr int kNotWritten = 1;

// "[--help | --version]", then "[--pack=FILE] [--venue[=SECONDS] [--venue-resume=SECONDS]
// ...]": the options that answer, then the viewer's, the venue mode's last, the first of
// them the mode itself.
std::string UsageLines(std::string_view program) {
  std::string answers;
  std::string files;
  std::string venue;
  for (const options::Option& option : options::kOptions) {
    const std::string form = options::OptionForm(option);
    if (option.value == options::OptionValue::kNone) {
      answers += (answers.empty() ? "" : " | ") + form;
    } else if (option.value == options::OptionValue::kFile) {
      files += " [" + form + "]";
    } else {
      venue += venue.empty() ? form : " [" + form + "]";
    }
  }
  const std::string name(program);
  return "Usage: " + name + " [" + answers + "]\n       " + name + files + " [" + venue + "]\n";
}

// The default pack's module is a MOD; a party's may be any the player reads, and its pack file
// does not say which.
#ifdef WPINFO_BUILTIN_PACK
constexpr std::string_view kOwnMusic = "its MOD music";
#else
constexpr std::string_view kOwnMusic = "its music";
#endif

// The words of the pack the program shows: the one found, else its own, else the pack's.
options::PackWords ShownPackWords(const std::optional<PackAbout>& about) {
  if (about) return about->words;
#ifdef WPINFO_BUILTIN_PACK
  return options::DefaultPackWords();
#else
  return options::AnyPackWords();
#endif
}

// A table's rows with the viewer's name and the pack's words, each wrapped in its column.
std::string Entries(std::span<const options::HelpRow> rows, std::string_view viewer,
                    const options::PackWords& words) {
  std::string out;
  for (const options::HelpRow& row : rows) {
    out += options::HelpEntry(options::WithPackWords(options::WithName(row.term, viewer), words),
                              options::WithPackWords(options::WithName(row.what, viewer), words));
  }
  return out;
}

std::string HelpText(const ProgramNames& names, const std::optional<PackAbout>& about) {
  const options::PackWords words = ShownPackWords(about);
  const auto entries = [&](std::span<const options::HelpRow> rows) {
    return Entries(rows, names.viewer, words);
  };
  return UsageLines(names.program) + "The information sheet of a demo party, with " +
         std::string(about ? "its music" : kOwnMusic) + ", on an 80x25 colour\n" + "text screen " +
         std::string(names.where) + ".\n" +
         (about ? "\n" + options::WrappedWords(about->facts, options::kHelpWidth) + "\n" : "") +
         "\nOptions:\n" + entries(generated::kHelpOptions) + "\nKeys:\n" +
         entries(generated::kHelpKeys) + "\nFiles, in the order they are looked for:\n" +
         entries(generated::kHelpFiles) + "\nExit codes:\n" + entries(generated::kHelpExitCodes) +
         "\nThe manual: man 1 " + std::string(names.viewer) + "\n";
}

// The default pack's makers, in a build that holds it: a build without one names no one's.
#ifdef WPINFO_BUILTIN_PACK
constexpr std::string_view kMakers =
    "Copyright (c) 2026 Tiska / Velto Design; music (c) 2026 Kelbo / Durnavel.\n";
#else
constexpr std::string_view kMakers;
#endif

#define WPINFO_LICENCE_TERMS "free to use, copy, change and share, without warranty.\n"
constexpr std::string_view kLicence = "The MIT licence: " WPINFO_LICENCE_TERMS;
constexpr std::string_view kViewerLicence =
    "The viewer " WPINFO_VERSION " is under the MIT licence: " WPINFO_LICENCE_TERMS;
#undef WPINFO_LICENCE_TERMS

// A party's program: the pack's version and authors; the viewer's version and licence after.
std::string VersionText(const ProgramNames& names, const std::optional<PackAbout>& about) {
  if (!about) {
    return std::string(names.program) + " " + WPINFO_VERSION + "\n" + std::string(kMakers) +
           std::string(kLicence);
  }
  return std::string(names.program) + " " + about->version + "\n" +
         (about->authors.empty() ? "" : about->authors + "\n") + std::string(kViewerLicence);
}

int Print(const std::string& text, std::FILE* out) {
  const bool written = std::fputs(text.c_str(), out) >= 0;
  // fputs may only fill the stream's buffer, so a full disk can first show at the flush. The flush
  // comes first in the condition and so runs even after a failed fputs.
  return std::fflush(out) == 0 && written ? kAnswered : kNotWritten;
}

}  // namespace

std::variant<int, options::Arguments> AnswerArguments(std::span<const char* const> arguments,
                                                      const ProgramNames& names,
                                                      const PackAboutFinder& about, std::FILE* out,
                                                      std::FILE* errors) {
  const options::Arguments read = options::ReadArguments(arguments);
  if (!read.error.empty()) {
    std::fprintf(errors, "%.*s: %s; try '%.*s --help'\n", static_cast<int>(names.program.size()),
                 names.program.data(), read.error.c_str(), static_cast<int>(names.program.size()),
                 names.program.data());
    return options::kExitUsage;
  }
  if (read.help || read.version) {
    const std::optional<PackAbout> pack = about(read);
    return Print(read.help ? HelpText(names, pack) : VersionText(names, pack), out);
  }
  return read;
}

}  // namespace platform
