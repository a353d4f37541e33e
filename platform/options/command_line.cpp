/*
 * Answers --help and --version with a text and an exit code, or gives nullopt so that the caller
 * goes on. AnswerArguments goes through the whole list before it prints, so an unknown argument
 * after --help still gives the error and code 2, without the help. Each text is built as one
 * string and handed to Print, whose result becomes the exit code.
 */
#include "platform/options/command_line.h"

#include <string>

#include "platform/help_text.h"
#include "platform/options/venue_options.h"

namespace platform {
namespace {

constexpr int kAnswered = 0;
constexpr int kNotWritten = 1;
constexpr int kUnknownArgument = 2;
constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

std::string HelpText(const ProgramNames& names) {
  const std::string program(names.program);
  return "Usage: " + program + " [--help | --version]\n" + "       " + program +
         " --venue[=SECONDS_PER_LINE] [--venue-resume=SECONDS] [--venue-device=DEVICE]\n" +
         "The information sheet of a demo party, with its MOD music, on an 80x25 colour\n" +
         "text screen " + std::string(names.where) + ".\n\nKeys:\n" + generated::kHelpKeys +
         "\nFiles, in the order they are looked for:\n" + generated::kHelpFiles +
         "\nExit codes:\n" + generated::kHelpExitCodes + "\nThe manual: man 1 " +
         std::string(names.viewer) + "\n";
}

std::string VersionText(const ProgramNames& names) {
  return std::string(names.program) + " " + WPINFO_VERSION +
         "\nCopyright (c) 2026 Tiska / Velto Design; music (c) 2026 Kelbo / Durnavel.\n"
         "The MIT licence: free to use, copy, change and share, without warranty.\n";
}

int Print(const std::string& text, std::FILE* out) {
  const bool written = std::fputs(text.c_str(), out) >= 0;
  // fputs may only fill the stream's buffer, so a full disk can first show at the flush. The flush
  // comes first in the condition and so runs even after a failed fputs.
  return std::fflush(out) == 0 && written ? kAnswered : kNotWritten;
}

}  // namespace

std::optional<int> AnswerArguments(std::span<char* const> arguments, const ProgramNames& names,
                                   std::FILE* out, std::FILE* errors) {
  bool help = false;
  bool version = false;
  for (const std::string_view argument : arguments) {
    // The value is not looked at here: "--venue=abc --help" still prints the help.
    if (options::IsVenueOption(argument)) continue;  // read, and judged, by the venue mode
    if (argument != kHelp && argument != kVersion) {
      std::fprintf(errors, "%.*s: unknown argument '%.*s'; try '%.*s --help'\n",
                   static_cast<int>(names.program.size()), names.program.data(),
                   static_cast<int>(argument.size()), argument.data(),
                   static_cast<int>(names.program.size()), names.program.data());
      return kUnknownArgument;
    }
    help = help || argument == kHelp;
    version = version || argument == kVersion;
  }
  if (!help && !version) return std::nullopt;
  // With both options given, in either order, the help wins.
  return Print(help ? HelpText(names) : VersionText(names), out);
}

}  // namespace platform
