// The programs' arguments, read by the options' table: the venue mode, every device
// spelling, the limits at their edges, and arguments that cannot be read.

#include "platform/options/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/venue.h"
#include "platform/pc.h"
#include "support/device_spellings.h"

namespace {

namespace pc = platform::pc;
using platform::options::ReadArguments;

// The expected fields hold the mode after the pack's settings have been merged in, not what the
// arguments alone give. That is why a row without a device option expects kDevice, and one with a
// bare --venue expects kPace.
struct Read {
  const char* name;
  std::vector<const char*> arguments;
  std::uint32_t line_ms;
  std::uint32_t resume_ms;
  std::uint8_t device;
};

void PrintTo(const Read& read, std::ostream* out) { *out << read.name; }

// A pack's own pace and device, which no option's value shares.
constexpr std::uint32_t kPace = 777;
// No row below selects Covox by an option, so finding it in the result shows that it came from the
// pack.
constexpr std::uint8_t kDevice = pc::kCovox;
constexpr data::VenueSettings kPack{kPace, kDevice};

class VenueOptions : public ::testing::TestWithParam<Read> {};

// Takes the two steps in order: the arguments are read first, then WithPackVenue fills in what
// they left open. The error is checked before the mode, so a refused argument shows its own
// message in the failure.
TEST_P(VenueOptions, GiveTheMode) {
  const Read& expected = GetParam();
  const platform::options::Arguments read = ReadArguments(expected.arguments);
  EXPECT_EQ(read.error, "");
  EXPECT_FALSE(read.help || read.version);
  const data::VenueMode mode = data::WithPackVenue(read.venue, kPack);
  // Zero here means that the venue mode is off: with no arguments the pack's pace of 777 must not
  // switch it on, though the pack's device still comes through.
  EXPECT_EQ(mode.line_ms, expected.line_ms);
  EXPECT_EQ(mode.resume_ms, expected.resume_ms);
  EXPECT_EQ(mode.device, expected.device);
}

// Seconds become whole milliseconds: 1.5 gives 1500 and 90.25 gives 90250. Both ends of each range
// are accepted, 0.001 to 3600 for a line and 0.001 to 86400 for the idle time. When an option is
// repeated the later value wins, for the pace and the device alike.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, VenueOptions,
    ::testing::Values(
        Read{"none", {}, 0, 0, kDevice},
        Read{"venue_at_the_packs_pace", {"--venue"}, kPace, 0, kDevice},
        Read{"whole_seconds", {"--venue=3"}, 3000, 0, kDevice},
        Read{"milliseconds", {"--venue=0.005"}, 5, 0, kDevice},
        Read{"fractions", {"--venue=1.5", "--venue-resume=90.25"}, 1500, 90250, kDevice},
        Read{"the_shortest_line", {"--venue=0.001"}, 1, 0, kDevice},
        Read{"an_hour_a_line", {"--venue=3600"}, 3600000, 0, kDevice},
        Read{"an_hour_a_line_in_milliseconds", {"--venue=3600.000"}, 3600000, 0, kDevice},
        Read{"the_shortest_idle", {"--venue", "--venue-resume=0.001"}, kPace, 1, kDevice},
        Read{"a_day_idle", {"--venue", "--venue-resume=86400"}, kPace, 86400000, kDevice},
        Read{"the_last_one_counts",
             {"--venue=1", "--venue=2", "--venue-device=speaker", "--venue-device=soundblaster"},
             2000,
             0,
             pc::kSoundBlaster}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DeviceNames, EverySpellingAndNumberGivesItsDeviceOnTheCommandLine) {
  for (const testing_support::DeviceSpelling& spelling : testing_support::kDeviceSpellings) {
    // Kept in a named string because the argument list holds only a pointer to its characters,
    // which must stay valid during the call.
    const std::string argument = std::string("--venue-device=") + spelling.name;
    const platform::options::Arguments read = ReadArguments({{"--venue", argument.c_str()}});
    EXPECT_EQ(read.error, "") << argument;
    // Read straight from the arguments with no pack merged in, so a device that was not understood
    // can't be hidden by the pack's own.
    EXPECT_EQ(read.venue.device, spelling.device) << argument;
  }
  for (const char* unknown : testing_support::kNoDeviceSpellings) {
    const std::string argument = std::string("--venue-device=") + unknown;
    // Asks only for some error; the exact wording is held by the table of unreadable arguments
    // below.
    EXPECT_NE(ReadArguments({{"--venue", argument.c_str()}}).error, "") << argument;
  }
}

TEST(DeviceNames, TheTableHoldsEverySpellingAndNoOther) {
  // The equal counts make the loop work in both directions: it finds each listed spelling in the
  // program's table, and a further entry there would make the sizes differ.
  EXPECT_EQ(std::size(pc::kSoundDeviceNames), testing_support::kDeviceSpellings.size());
  for (const testing_support::DeviceSpelling& spelling : testing_support::kDeviceSpellings) {
    EXPECT_EQ(pc::SoundDeviceNamed(spelling.name), spelling.device) << spelling.name;
  }
}

TEST(HelpAndVersion, AreAnsweredAndTakeNoValue) {
  EXPECT_TRUE(ReadArguments({{"--help"}}).help);
  EXPECT_TRUE(ReadArguments({{"--version"}}).version);
  // Answered first: the venue options beside them need no --venue.
  const platform::options::Arguments read = ReadArguments({{"--venue-resume=60", "--help"}});
  // The same --venue-resume=60 without --help is refused with kNeedsVenue in the table below.
  EXPECT_EQ(read.error, "");
  EXPECT_TRUE(read.help);
}

struct Unreadable {
  const char* name;
  std::vector<const char*> arguments;
  // The whole message, compared exactly. For a bad value it begins with the argument as it was
  // typed, followed by what was expected.
  std::string error;
};

void PrintTo(const Unreadable& unreadable, std::ostream* out) { *out << unreadable.name; }

class UnreadableArguments : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableArguments, SayWhyAndLeaveTheModeOff) {
  const platform::options::Arguments read = ReadArguments(GetParam().arguments);
  EXPECT_EQ(read.error, GetParam().error);
  // Holds even when a valid --venue came before the argument at fault, as in --venue extra: one
  // bad argument discards the mode.
  EXPECT_EQ(read.venue.line_ms, 0u);
  // An unknown argument also outweighs a request for help: --help --foo gives the error and leaves
  // help unset.
  EXPECT_FALSE(read.help || read.version);
}

const std::string kLine = ": seconds from 0.001 to 3600 expected";
const std::string kIdle = ": seconds from 0.001 to 86400 expected";
// The numbers are the ones that the settings trailer may hold, so 2 is refused like an unknown
// name.
const std::string kDeviceExpected =
    ": pc-speaker, covox, sound-blaster or silence (also speaker, soundblaster, and the "
    "module's numbers 0, 1, 7) expected";
// Unlike the other messages it does not quote the argument, so the same text serves for either
// option.
const std::string kNeedsVenue = "--venue-resume and --venue-device need --venue";

// A longer name such as --venuex is an unknown argument, not a bad value of --venue. A number
// needs digits on both sides of its point, so 2. and .5 fail. Values just outside the range are
// refused, not rounded into it: 3600.001 is one millisecond too long, and 0.0009 does not become
// 0.001. The huge value has 20 digits, more than 64 bits can hold, and must not wrap round to
// something acceptable. An equals sign with nothing after it still counts as a value, so
// --version= is refused.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, UnreadableArguments,
    ::testing::Values(
        Unreadable{"unknown", {"--foo"}, "unknown argument '--foo'"},
        Unreadable{"venue_with_more", {"--venuex"}, "unknown argument '--venuex'"},
        Unreadable{"device_with_more",
                   {"--venue", "--venue-devicex=1"},
                   "unknown argument '--venue-devicex=1'"},
        Unreadable{
            "resume_with_more", {"--venue-resumex=1"}, "unknown argument '--venue-resumex=1'"},
        Unreadable{"short_help", {"-h"}, "unknown argument '-h'"},
        Unreadable{"help_with_more", {"--helpme"}, "unknown argument '--helpme'"},
        Unreadable{"a_file", {"--venue", "extra"}, "unknown argument 'extra'"},
        Unreadable{"empty", {""}, "unknown argument ''"},
        Unreadable{"unknown_beside_help", {"--help", "--foo"}, "unknown argument '--foo'"},
        Unreadable{"help_with_a_value", {"--help=1"}, "--help=1: no value expected"},
        Unreadable{"version_with_a_value", {"--version="}, "--version=: no value expected"},
        Unreadable{"empty_pace", {"--venue="}, "--venue=" + kLine},
        Unreadable{"letters", {"--venue=fast"}, "--venue=fast" + kLine},
        Unreadable{"zero", {"--venue=0"}, "--venue=0" + kLine},
        Unreadable{"below_a_millisecond", {"--venue=0.0001"}, "--venue=0.0001" + kLine},
        Unreadable{"just_below_the_shortest", {"--venue=0.000"}, "--venue=0.000" + kLine},
        Unreadable{"just_over_an_hour", {"--venue=3600.001"}, "--venue=3600.001" + kLine},
        Unreadable{"negative", {"--venue=-1"}, "--venue=-1" + kLine},
        Unreadable{"point_alone", {"--venue=2."}, "--venue=2." + kLine},
        Unreadable{"no_whole_part", {"--venue=.5"}, "--venue=.5" + kLine},
        Unreadable{
            "huge", {"--venue=99999999999999999999"}, "--venue=99999999999999999999" + kLine},
        Unreadable{"idle_without_a_value", {"--venue", "--venue-resume"}, "--venue-resume" + kIdle},
        Unreadable{"idle_empty", {"--venue", "--venue-resume="}, "--venue-resume=" + kIdle},
        Unreadable{"idle_zero", {"--venue", "--venue-resume=0"}, "--venue-resume=0" + kIdle},
        Unreadable{"idle_just_below_the_shortest",
                   {"--venue", "--venue-resume=0.0009"},
                   "--venue-resume=0.0009" + kIdle},
        Unreadable{"idle_just_over_a_day",
                   {"--venue", "--venue-resume=86400.001"},
                   "--venue-resume=86400.001" + kIdle},
        Unreadable{"idle_a_second_over_a_day",
                   {"--venue", "--venue-resume=86401"},
                   "--venue-resume=86401" + kIdle},
        Unreadable{"device_without_a_value",
                   {"--venue", "--venue-device"},
                   "--venue-device" + kDeviceExpected},
        Unreadable{"unknown_device",
                   {"--venue", "--venue-device=gus"},
                   "--venue-device=gus" + kDeviceExpected},
        Unreadable{"device_not_kept_by_the_module",
                   {"--venue", "--venue-device=2"},
                   "--venue-device=2" + kDeviceExpected},
        Unreadable{"resume_without_venue", {"--venue-resume=60"}, kNeedsVenue},
        Unreadable{"device_without_venue", {"--venue-device=7"}, kNeedsVenue}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
