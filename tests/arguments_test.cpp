// The venue screen mode's options on the command line.

#include "platform/options/venue_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/venue.h"
#include "platform/pc.h"

namespace {

namespace pc = platform::pc;
using platform::options::ReadVenueArguments;

struct Read {
  const char* name;
  std::vector<const char*> arguments;
  std::uint32_t line_ms;
  std::uint32_t resume_ms;
  std::uint8_t device;
};

void PrintTo(const Read& read, std::ostream* out) { *out << read.name; }

class VenueOptions : public ::testing::TestWithParam<Read> {};

TEST_P(VenueOptions, GiveTheMode) {
  const Read& expected = GetParam();
  const platform::options::VenueArguments read = ReadVenueArguments(expected.arguments);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.mode.line_ms, expected.line_ms);
  EXPECT_EQ(read.mode.resume_ms, expected.resume_ms);
  EXPECT_EQ(read.mode.device, expected.device);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, VenueOptions,
    ::testing::Values(
        Read{"none", {}, 0, 0, data::Venue().default_device},
        Read{"others_left_alone",
             {"--help", "file", "--venuex"},
             0,
             0,
             data::Venue().default_device},
        Read{"venue_at_the_packs_pace",
             {"--venue"},
             data::Venue().pace_ms,
             0,
             data::Venue().default_device},
        Read{"whole_seconds", {"--venue=3"}, 3000, 0, data::Venue().default_device},
        Read{"milliseconds", {"--venue=0.005"}, 5, 0, data::Venue().default_device},
        Read{"fractions",
             {"--venue=1.5", "--venue-resume=90.25"},
             1500,
             90250,
             data::Venue().default_device},
        Read{"an_hour_a_line", {"--venue=3600"}, 3600000, 0, data::Venue().default_device},
        Read{"a_day_idle",
             {"--venue", "--venue-resume=86400"},
             data::Venue().pace_ms,
             86400000,
             data::Venue().default_device},
        Read{"device_by_name",
             {"--venue-device=covox", "--venue"},
             data::Venue().pace_ms,
             0,
             pc::kCovox},
        Read{"device_by_number",
             {"--venue", "--venue-device=0"},
             data::Venue().pace_ms,
             0,
             pc::kPcSpeaker},
        Read{"the_last_one_counts",
             {"--venue=1", "--venue=2", "--venue-device=speaker", "--venue-device=soundblaster"},
             2000,
             0,
             pc::kSoundBlaster}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct Unreadable {
  const char* name;
  std::vector<const char*> arguments;
  std::string error;
};

void PrintTo(const Unreadable& unreadable, std::ostream* out) { *out << unreadable.name; }

class UnreadableVenueOptions : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableVenueOptions, SayWhyAndLeaveTheModeOff) {
  const platform::options::VenueArguments read = ReadVenueArguments(GetParam().arguments);
  EXPECT_EQ(read.error, GetParam().error);
  EXPECT_EQ(read.mode.line_ms, 0u);
}

const std::string kPace = ": seconds a line from 0.001 to 3600 expected";
const std::string kIdle = ": seconds from 0.001 to 86400 expected";
const std::string kNeedsVenue = "--venue-resume and --venue-device need --venue";

INSTANTIATE_TEST_SUITE_P(
    CommandLines, UnreadableVenueOptions,
    ::testing::Values(
        Unreadable{"empty_pace", {"--venue="}, "--venue=" + kPace},
        Unreadable{"letters", {"--venue=fast"}, "--venue=fast" + kPace},
        Unreadable{"zero", {"--venue=0"}, "--venue=0" + kPace},
        Unreadable{"below_a_millisecond", {"--venue=0.0001"}, "--venue=0.0001" + kPace},
        Unreadable{"over_an_hour", {"--venue=3600.001"}, "--venue=3600.001" + kPace},
        Unreadable{"negative", {"--venue=-1"}, "--venue=-1" + kPace},
        Unreadable{"point_alone", {"--venue=2."}, "--venue=2." + kPace},
        Unreadable{"no_whole_part", {"--venue=.5"}, "--venue=.5" + kPace},
        Unreadable{
            "huge", {"--venue=99999999999999999999"}, "--venue=99999999999999999999" + kPace},
        Unreadable{
            "idle_over_a_day", {"--venue", "--venue-resume=86401"}, "--venue-resume=86401" + kIdle},
        Unreadable{"idle_empty", {"--venue", "--venue-resume="}, "--venue-resume=" + kIdle},
        Unreadable{"unknown_device",
                   {"--venue", "--venue-device=gus"},
                   "--venue-device=gus: speaker, covox or soundblaster (0, 1 or 7) expected"},
        Unreadable{"resume_without_venue", {"--venue-resume=60"}, kNeedsVenue},
        Unreadable{"device_without_venue", {"--venue-device=7"}, kNeedsVenue}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
