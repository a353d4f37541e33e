/*
 * Turns the programs' arguments into an Arguments in one pass: each is split at its first "=", its
 * name is looked up in kOptions, and Take checks and stores its value by the row's kind. The first
 * argument that cannot be taken ends the pass, and the caller gets a fresh Arguments with just the
 * error, not the half-filled one. The venue options' need of --venue is checked after the loop, so
 * the order in which they are given does not matter.
 */
#include "platform/options/arguments.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "data/venue.h"
#include "platform/options/option_table.h"
#include "platform/pc.h"

namespace platform::options {
namespace {

constexpr std::size_t kMillisecondDigits = 3;
constexpr std::size_t kMostWholeDigits = 6;  // a day's seconds, and no overflow

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "2", "0.5", "0.005": whole milliseconds from kShortestMs to `longest_ms`.
std::optional<std::uint32_t> MillisecondsOf(std::string_view seconds, std::uint32_t longest_ms) {
  // Without a point `point` is the whole size, and the std::min two lines down keeps substr from
  // starting past the end, which would throw.
  const std::size_t point = std::min(seconds.find('.'), seconds.size());
  const std::string_view whole = seconds.substr(0, point);
  const std::string_view fraction = seconds.substr(std::min(point + 1, seconds.size()));
  const bool has_point = point < seconds.size();
  // Refuses "", ".5", "5." and "0.0005": the last would need rounding.
  if (whole.empty() || whole.size() > kMostWholeDigits || (has_point && fraction.empty()) ||
      fraction.size() > kMillisecondDigits)
    return std::nullopt;
  // Padding the fraction to three digits makes the joined digits a number of milliseconds: "0.5"
  // becomes "0500", so 500, and "2" becomes "2000". A sign, a space or a second point fails the
  // digit check.
  std::string digits = std::string(whole) + std::string(fraction);
  digits.append(kMillisecondDigits - fraction.size(), '0');
  if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  std::uint64_t ms = 0;
  for (const char digit : digits) ms = 10 * ms + static_cast<std::uint64_t>(digit - '0');
  // Zero is refused here, so ReadArguments can take a line_ms of 0 to mean that no seconds were
  // given.
  if (ms < kShortestMs || ms > longest_ms) return std::nullopt;
  return static_cast<std::uint32_t>(ms);
}

const Option* OptionNamed(std::string_view name) {
  const auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [&](const Option& option) { return option.name == name; });
  return found == std::end(kOptions) ? nullptr : &*found;
}

// What `option` needs of its value, for the message of one it cannot take.
std::string Expected(const Option& option) {
  if (option.value == OptionValue::kNone) return "no value expected";
  if (option.value == OptionValue::kFile) return "a file's name expected";
  const std::string_view unit = option.value == OptionValue::kDevice ? "" : "seconds ";
  return std::string(unit) + ValueRange(option, false) + " expected";
}

// Takes `value` (nullopt when the argument has no "=") into `read`; false when
// `option` cannot take it.
bool Take(const Option& option, std::optional<std::string_view> value, Arguments& read) {
  if (option.value == OptionValue::kNone) {
    // "--help=" is refused too: its value is empty, but present.
    if (value) return false;
    (option.id == OptionName::kHelp ? read.help : read.version) = true;
    return true;
  }
  if (option.value == OptionValue::kSecondsOrNone && !value) {
    read.venue.pack_pace = true;
    return true;
  }
  if (!value) return false;
  if (option.value == OptionValue::kFile) {
    // Stored before the check, which does no harm: on false ReadArguments drops `read`.
    read.pack = *value;
    return !value->empty();
  }
  if (option.value == OptionValue::kDevice) {
    const std::optional<pc::SoundDevice> device = pc::SoundDeviceNamed(*value);
    if (device) read.venue.device = *device;
    read.venue.device_given = device.has_value();
    return device.has_value();
  }
  const std::optional<std::uint32_t> ms = MillisecondsOf(*value, option.longest_ms);
  // Seconds undo an earlier --venue without any, so the last one counts.
  if (ms && option.id == OptionName::kVenue) read.venue.pack_pace = false;
  if (ms) (option.id == OptionName::kVenue ? read.venue.line_ms : read.venue.resume_ms) = *ms;
  return ms.has_value();
}

Arguments Unreadable(std::string why) {
  Arguments read;
  read.error = std::move(why);
  return read;
}

}  // namespace

Arguments ReadArguments(std::span<const char* const> arguments) {
  Arguments read;
  bool needs_venue = false;
  for (const std::string_view argument : arguments) {
    const std::size_t equals = argument.find('=');
    // With no "=" `equals` is npos and substr takes the whole argument. A later "=" stays in the
    // value: "--pack=a=b" names the file "a=b".
    const Option* option = OptionNamed(argument.substr(0, equals));
    if (option == nullptr) return Unreadable("unknown argument '" + std::string(argument) + "'");
    std::optional<std::string_view> value;
    if (equals != std::string_view::npos) value = argument.substr(equals + 1);
    if (!Take(*option, value, read))
      return Unreadable(std::string(argument) + ": " + Expected(*option));
    needs_venue = needs_venue || option->id == OptionName::kVenueResume ||
                  option->id == OptionName::kVenueDevice;
  }
  if (needs_venue && read.venue.line_ms == 0 && !read.venue.pack_pace && !read.help &&
      !read.version)
    return Unreadable("--venue-resume and --venue-device need --venue");
  return read;
}

}  // namespace platform::options
