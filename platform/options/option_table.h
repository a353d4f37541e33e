#pragma once
// The programs' options, written once: the command line is read by these rows, the
// page's URL parameters are the rows it takes, and --help, the manual page and the
// README's table are made from them (tools/option_texts).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc.h"

namespace platform::options {

enum class OptionValue : std::uint8_t {
  kNone,           // --help
  kSecondsOrNone,  // --venue or --venue=SECONDS
  kSeconds,        // --venue-resume=SECONDS
  kDevice,         // --venue-device=DEVICE, a name of pc::kSoundDeviceNames
  kFile,           // --pack=FILE, a path
};

enum class OptionName : std::uint8_t { kHelp, kVersion, kPack, kVenue, kVenueResume, kVenueDevice };

struct Option {
  OptionName id;
  std::string_view name;  // as typed, "--" included
  OptionValue value;
  std::uint32_t longest_ms;  // seconds from 0.001 to this many milliseconds
  bool on_the_page;          // a URL parameter of the page too: ?venue=SECONDS
  std::string_view meaning;  // `code` marks a name, @VENUE_...@ a pack's word (pack_words.h)
};

inline constexpr std::string_view kSecondsValue = "SECONDS";
inline constexpr std::string_view kDeviceValue = "DEVICE";
inline constexpr std::string_view kFileValue = "FILE";
inline constexpr std::uint32_t kShortestMs = 1;

inline constexpr Option kOptions[] = {
    {OptionName::kHelp, "--help", OptionValue::kNone, 0, false,
     "prints the usage, the options, the keys, the files and the exit codes, and ends"},
    {OptionName::kVersion, "--version", OptionValue::kNone, 0, false,
     "prints the version and ends"},
    // Not on the page: a URL names no file of the visitor's.
    {OptionName::kPack, "--pack", OptionValue::kFile, 0, false,
     "shows the pack file `FILE` (a party's `.wpk`) instead of the one found beside the program "
     "or installed"},
    {OptionName::kVenue, "--venue", OptionValue::kSecondsOrNone, 3600 * 1000, true,
     "the venue screen mode, a line every `SECONDS` (@VENUE_PACE@ when not given)"},
    {OptionName::kVenueResume, "--venue-resume", OptionValue::kSeconds, 24 * 3600 * 1000, true,
     "with `--venue`: the text scrolls on once no key has come for `SECONDS`; without it the "
     "view stays with the reader"},
    {OptionName::kVenueDevice, "--venue-device", OptionValue::kDevice, 0, true,
     "with `--venue`: the device played when none is stored (@VENUE_DEVICE@ when not given)"},
};

// "0.001", "2", "86400": milliseconds as seconds.
std::string SecondsText(std::uint32_t ms);

// The values an option takes, in words: "from 0.001 to 3600", or the devices' names
// (each in `` when `marked`); empty for an option without a value or with a file's.
std::string ValueRange(const Option& option, bool marked);

// The value as the texts name it: "SECONDS", "DEVICE", "FILE", or empty.
constexpr std::string_view ValueName(const Option& option) {
  switch (option.value) {
    case OptionValue::kNone:
      return {};
    case OptionValue::kDevice:
      return kDeviceValue;
    case OptionValue::kFile:
      return kFileValue;
    case OptionValue::kSeconds:
    case OptionValue::kSecondsOrNone:
      break;
  }
  return kSecondsValue;
}

// As a usage line shows it: "--venue[=SECONDS]", "--venue-resume=SECONDS", "--help".
std::string OptionForm(const Option& option);

}  // namespace platform::options
