#include "platform/options/venue_options.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "data/blocks.h"
#include "data/venue.h"
#include "platform/pc.h"

namespace platform::options {
namespace {

constexpr std::string_view kVenue = "--venue";
constexpr std::string_view kResume = "--venue-resume=";
constexpr std::string_view kDevice = "--venue-device=";

constexpr std::uint32_t kLongestLineMs = 3600 * 1000;
constexpr std::uint32_t kLongestResumeMs = 24 * 3600 * 1000;
constexpr std::size_t kMillisecondDigits = 3;
constexpr std::size_t kMostWholeDigits = 6;  // a day's seconds, and no overflow

struct DeviceName {
  std::string_view name;
  std::uint8_t device;
};

constexpr DeviceName kDeviceNames[] = {
    {"speaker", pc::kPcSpeaker}, {"covox", pc::kCovox}, {"soundblaster", pc::kSoundBlaster},
    {"0", pc::kPcSpeaker},       {"1", pc::kCovox},     {"7", pc::kSoundBlaster},
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "2", "0.5", "0.005": whole milliseconds from 1 to `longest_ms`.
std::optional<std::uint32_t> MillisecondsOf(std::string_view seconds, std::uint32_t longest_ms) {
  const std::size_t point = std::min(seconds.find('.'), seconds.size());
  const std::string_view whole = seconds.substr(0, point);
  const std::string_view fraction = seconds.substr(std::min(point + 1, seconds.size()));
  const bool has_point = point < seconds.size();
  if (whole.empty() || whole.size() > kMostWholeDigits || (has_point && fraction.empty()) ||
      fraction.size() > kMillisecondDigits)
    return std::nullopt;
  std::string digits = std::string(whole) + std::string(fraction);
  digits.append(kMillisecondDigits - fraction.size(), '0');
  if (!std::all_of(digits.begin(), digits.end(), IsDigit)) return std::nullopt;
  std::uint64_t ms = 0;
  for (const char digit : digits) ms = 10 * ms + static_cast<std::uint64_t>(digit - '0');
  if (ms == 0 || ms > longest_ms) return std::nullopt;
  return static_cast<std::uint32_t>(ms);
}

std::optional<std::uint8_t> DeviceOf(std::string_view name) {
  for (const DeviceName& known : kDeviceNames) {
    if (known.name == name) return known.device;
  }
  return std::nullopt;
}

std::string Unreadable(std::string_view argument, std::string_view expected) {
  return std::string(argument) + ": " + std::string(expected);
}

}  // namespace

bool IsVenueOption(std::string_view argument) {
  return argument == kVenue || argument.starts_with(std::string(kVenue) + "=") ||
         argument.starts_with(kResume) || argument.starts_with(kDevice);
}

VenueArguments ReadVenueArguments(std::span<const char* const> arguments) {
  VenueArguments read;
  read.mode.device = data::Venue().default_device;
  bool resume_or_device = false;
  for (const char* const text : arguments) {
    const std::string_view argument(text);
    std::optional<std::uint32_t> ms;
    std::optional<std::uint8_t> device;
    if (argument == kVenue) {
      read.mode.line_ms = data::Venue().pace_ms;
    } else if (argument.starts_with(kVenue) && argument[kVenue.size()] == '=') {
      if (!(ms = MillisecondsOf(argument.substr(kVenue.size() + 1), kLongestLineMs)))
        return {{}, Unreadable(argument, "seconds a line from 0.001 to 3600 expected")};
      read.mode.line_ms = *ms;
    } else if (argument.starts_with(kResume)) {
      if (!(ms = MillisecondsOf(argument.substr(kResume.size()), kLongestResumeMs)))
        return {{}, Unreadable(argument, "seconds from 0.001 to 86400 expected")};
      read.mode.resume_ms = *ms;
      resume_or_device = true;
    } else if (argument.starts_with(kDevice)) {
      if (!(device = DeviceOf(argument.substr(kDevice.size()))))
        return {{}, Unreadable(argument, "speaker, covox or soundblaster (0, 1 or 7) expected")};
      read.mode.device = *device;
      resume_or_device = true;
    }
  }
  if (resume_or_device && read.mode.line_ms == 0)
    return {{}, "--venue-resume and --venue-device need --venue"};
  return read;
}

data::VenueMode VenueModeOrExit(int argc, const char* const* argv) {
  const VenueArguments read =
      ReadVenueArguments(std::span(argv, static_cast<std::size_t>(argc)).subspan(1));
  if (read.error.empty()) return read.mode;
  const std::string name = std::filesystem::path(argv[0]).filename().string();
  std::fprintf(stderr, "%s: %s\n", name.c_str(), read.error.c_str());
  std::exit(kExitUsage);
}

}  // namespace platform::options
