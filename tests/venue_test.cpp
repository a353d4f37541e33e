// The venue screen mode on the headless machine's test clock: the text scrolls
// by itself from the first line to the last and again, a key hands it to the
// reader, and it scrolls again after a while without a key when asked to.

#include "frame/venue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
namespace keys = testing_support::keys;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;

constexpr std::uint32_t kLineMs = 2000;
constexpr std::uint32_t kHoldMs = 17 * kLineMs;  // a page's time
constexpr int kLastTopLine = 606 - 17;

// When the view first showed a line on its top row, on the test clock.
struct Shown {
  std::uint64_t clock_ms;
  int top_line;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside Shown; a
// failed comparison then prints lines and times.
void PrintTo(const Shown& shown, std::ostream* out) {
  *out << "line " << shown.top_line << " at " << shown.clock_ms << " ms";
}

class VenueMode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The venue's device differs from the stored one, so the two can be told apart. With resume_ms
    // at 0 a key stops the scrolling for good; tests that want it to return set a time before Run.
    run.program.Venue = {.line_ms = kLineMs, .resume_ms = 0, .device = pc::kSoundBlaster};
    StoreDevice(pc::kPcSpeaker);
    run.machine.keyboard.on_key_wait = [this] { AtKeyWait(); };
  }

  // The music file's trailer: 606 lines and `device`.
  void StoreDevice(std::uint8_t device) {
    // The trailer is the last three bytes: the line count with its low byte first, 0x5E + 2 * 256
    // = 606, then the device.
    testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"),
                                {'m', 'o', 'd', 0x5E, 0x02, device});
  }
  void TypeAt(std::uint64_t at_ms, std::initializer_list<std::uint8_t> codes) {
    run.machine.keyboard.TypeAt(at_ms, codes);
  }
  std::uint64_t clock_ms() const { return run.machine.keyboard.clock_ms; }

  // Adds an entry only when the top line differs from the last one recorded, so several waits on
  // one line count once, with the time of the first. Both vectors grow together, which lets a test
  // use one index for both.
  void AtKeyWait() {
    const int top_line = run.program.TopLine;
    if (shown.empty() || shown.back().top_line != top_line) {
      shown.push_back({clock_ms(), top_line});
      screens.push_back(run.machine.video.screen);
    }
  }

  bool InformationShown() const {
    const std::string title = "Informacja";
    for (std::size_t i = 0; i < title.size(); ++i) {
      // A cell is two bytes with the character first, hence the factor 2; the title is looked for
      // on row 7 from column 35.
      if (run.machine.video.screen[2 * (pc::kColumns * 7 + 35 + i)] != title[i]) return false;
    }
    return true;
  }

  HeadlessProgram run;
  std::vector<Shown> shown;
  std::vector<testing_support::ScreenBytes> screens;  // as each entry of `shown` came
};

TEST_F(VenueMode, ScrollsFromTheFirstLineToTheLastThenFromTheFirstAgain) {
  // Two holds, on the first and the last page, and 588 steps between them: 68000 + 1176000 =
  // 1244000 ms.
  const std::uint64_t back_at_start = 2 * kHoldMs + (kLastTopLine - 1) * kLineMs;
  TypeAt(back_at_start + kHoldMs + kLineMs / 2, {keys::kEsc});
  EXPECT_EQ(run.Run(), 0);

  std::vector<Shown> expected{{0, 0}};
  for (int line = 1; line <= kLastTopLine; ++line)
    expected.push_back({kHoldMs + static_cast<std::uint64_t>(line - 1) * kLineMs, line});
  expected.push_back({back_at_start, 0});
  expected.push_back({back_at_start + kHoldMs, 1});
  EXPECT_EQ(shown, expected);
  ASSERT_EQ(screens.size(), expected.size());
  // Entry i holds line i up to 589, and entry 590 is the first line again, so the indexes below
  // are also line numbers.
  EXPECT_TRUE(MatchesGolden(screens.front(), "view_start"));
  EXPECT_TRUE(MatchesGolden(screens.at(kLastTopLine), "view_end"));
  EXPECT_TRUE(MatchesGolden(screens.at(kLastTopLine + 1), "view_start"));
}

TEST_F(VenueMode, AKeyHandsTheViewToTheReaderAndDoesWhatItAlwaysDoes) {
  const std::uint64_t at_line_10 = kHoldMs + 9 * kLineMs;
  TypeAt(at_line_10, keys::kDown);
  EXPECT_EQ(run.Run(), 0);  // the script's end, read as Esc by the reader's key wait
  // The due line is scrolled in first and the key acts on it, so Down goes from 10 to 11 within
  // the same millisecond.
  EXPECT_EQ(shown.back(), (Shown{at_line_10, 11}));
  EXPECT_EQ(clock_ms(), at_line_10) << "the text scrolled on after the key";
}

TEST_F(VenueMode, EscEndsTheProgramAsAlways) {
  TypeAt(kHoldMs + 4 * kLineMs, {keys::kEsc});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.program.TopLine, 5);
  EXPECT_EQ(run.machine.journal.back(), "cursor 06 07");
  EXPECT_NE(std::ranges::find(run.machine.journal, "music stop"), run.machine.journal.end());
}

TEST_F(VenueMode, ScrollsAgainAfterTheIdleTimeFromWhereTheReaderLeftIt) {
  constexpr std::uint32_t kResumeMs = 60000;
  run.program.Venue.resume_ms = kResumeMs;
  const std::uint64_t at_line_10 = kHoldMs + 9 * kLineMs;
  TypeAt(at_line_10, keys::kPageDown);  // line 27, handed back
  // One millisecond before the idle time runs out: if Up did not start it anew, the text would
  // scroll on right after this.
  const std::uint64_t up_at = at_line_10 + kResumeMs - 1;
  TypeAt(up_at, keys::kUp);  // line 26, and the idle time anew
  const std::uint64_t resumed = up_at + kResumeMs;
  TypeAt(resumed + 3 * kLineMs, {keys::kEsc});
  EXPECT_EQ(run.Run(), 0);
  // With up_at at 111999, scrolling resumes at 171999 and the first step follows one line's time
  // later, at 173999. No page hold comes before it, unlike at the start.
  const std::vector<Shown> expected{{at_line_10, 27},
                                    {up_at, 26},
                                    {resumed + kLineMs, 27},
                                    {resumed + 2 * kLineMs, 28},
                                    {resumed + 3 * kLineMs, 29}};
  ASSERT_GE(shown.size(), expected.size());
  EXPECT_EQ(
      std::vector<Shown>(shown.end() - static_cast<std::ptrdiff_t>(expected.size()), shown.end()),
      expected);
}

TEST_F(VenueMode, TheIdleTimeClosesTheInformationDialogAndTheTextScrollsOn) {
  constexpr std::uint32_t kResumeMs = 60000;
  run.program.Venue.resume_ms = kResumeMs;
  const std::uint64_t at_line_10 = kHoldMs + 9 * kLineMs;
  TypeAt(at_line_10, keys::kF1);
  const std::uint64_t closed = at_line_10 + kResumeMs;
  TypeAt(closed + kLineMs + kLineMs / 2, {keys::kEsc});
  std::vector<std::uint64_t> dialog_shown_at;
  // This replaces the hook from SetUp, so it has to call AtKeyWait itself or `shown` would stay
  // empty.
  run.machine.keyboard.on_key_wait = [&] {
    AtKeyWait();
    if (InformationShown()) dialog_shown_at.push_back(clock_ms());
  };
  EXPECT_EQ(run.Run(), 0);
  // A single entry means that the dialog was on screen at one key wait only, the one at 52000 ms,
  // and was gone by the next.
  EXPECT_EQ(dialog_shown_at, std::vector<std::uint64_t>{at_line_10});
  EXPECT_EQ(shown.back(), (Shown{closed + kLineMs, 11}));
}

// `stored` is the device byte in the music file, `venue_device` the one set for the venue, and
// `played` the one the music must start with.
struct DeviceCase {
  const char* name;
  std::uint8_t stored;
  std::uint8_t venue_device;
  std::uint8_t played;
};

void PrintTo(const DeviceCase& device, std::ostream* out) { *out << device.name; }

class VenueDevice : public ::testing::TestWithParam<DeviceCase> {};

// No dialog asks at a venue, and what was stored stays as it was.
TEST_P(VenueDevice, IsTheStoredOneElseTheVenuesWithoutADialog) {
  const DeviceCase& device = GetParam();
  HeadlessProgram run;
  run.program.Venue = {.line_ms = kLineMs, .resume_ms = 0, .device = device.venue_device};
  const testing_support::Bytes module{'m', 'o', 'd', 0x5E, 0x02, device.stored};
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), module);
  std::vector<testing_support::ScreenBytes> screens;
  // Every wait is kept, so a dialog waiting for an answer would be found in the first screen.
  run.machine.keyboard.on_key_wait = [&] { screens.push_back(run.machine.video.screen); };
  // Esc at 1 ms is far inside the first page's hold, so no line has moved yet.
  run.machine.keyboard.TypeAt(1, {pc::kEsc});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_NE(std::ranges::find(run.machine.journal, "music start " + std::to_string(device.played) +
                                                       " 16384 0 4 WP_INFO.MOD"),
            run.machine.journal.end());
  // The file is compared whole: falling back to the venue's device must not write it into the
  // trailer.
  EXPECT_EQ(testing_support::ReadBytes(run.machine.PathOf("WP_INFO.MOD")), module);
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(MatchesGolden(screens.front(), "view_start")) << "a dialog was drawn";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, VenueDevice,
    ::testing::Values(DeviceCase{"stored_speaker", pc::kPcSpeaker, pc::kSoundBlaster,
                                 pc::kPcSpeaker},
                      DeviceCase{"stored_covox", pc::kCovox, pc::kPcSpeaker, pc::kCovox},
                      DeviceCase{"none_stored_venue_blaster", pc::kNoDevice, pc::kSoundBlaster,
                                 pc::kSoundBlaster},
                      DeviceCase{"none_stored_venue_covox", pc::kNoDevice, pc::kCovox, pc::kCovox},
                      DeviceCase{"bad_byte_venue_speaker", 0x42, pc::kPcSpeaker, pc::kPcSpeaker}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A venue's silence (a pack's default_device, --venue-device=silence) plays nothing,
// and no dialog asks for a device instead.
TEST(VenueSilence, StartsNoMusicAndAsksNothing) {
  HeadlessProgram run;
  run.program.Venue = {.line_ms = kLineMs, .resume_ms = 0, .device = pc::kNoDevice};
  const testing_support::Bytes module{'m', 'o', 'd', 0x5E, 0x02, pc::kNoDevice};
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), module);
  std::vector<testing_support::ScreenBytes> screens;
  run.machine.keyboard.on_key_wait = [&] { screens.push_back(run.machine.video.screen); };
  run.machine.keyboard.TypeAt(1, {pc::kEsc});
  EXPECT_EQ(run.Run(), 0);
  // The search is by prefix, so a start with any device or setting would fail the test.
  EXPECT_EQ(std::ranges::find_if(
                run.machine.journal,
                [](const std::string& entry) { return entry.starts_with("music start"); }),
            run.machine.journal.end());
  EXPECT_EQ(testing_support::ReadBytes(run.machine.PathOf("WP_INFO.MOD")), module);
  ASSERT_FALSE(screens.empty());
  EXPECT_TRUE(MatchesGolden(screens.front(), "view_start")) << "a dialog was drawn";
}

// Without venue settings the key waits have no time limit, so the test clock never moves from 0.
// The script's end closes the program after the two keys.
TEST(VenueModeOff, NeverWaitsWithATimeOut) {
  HeadlessProgram run;
  run.Type(keys::kDown);
  run.Type(keys::kEnd);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.machine.keyboard.timed_waits, 0u);
  EXPECT_EQ(run.machine.keyboard.clock_ms, 0u);
}

struct HoldCase {
  std::uint32_t line_ms;
  std::uint32_t hold_ms;
};

class VenueHold : public ::testing::TestWithParam<HoldCase> {};

// The hold is 17 lines' time but no less than 1000 ms: 58 * 17 = 986 is raised to 1000, while 100
// * 17 = 1700 stands. The slowest pace gives 61200000, which still fits 32 bits.
TEST_P(VenueHold, IsAPagesTimeAndAtLeastASecond) {
  EXPECT_EQ(frame::VenueHoldMs({.line_ms = GetParam().line_ms}), GetParam().hold_ms);
}

INSTANTIATE_TEST_SUITE_P(Paces, VenueHold,
                         ::testing::Values(HoldCase{2000, 34000}, HoldCase{100, 1700},
                                           HoldCase{58, 1000}, HoldCase{5, 1000},
                                           HoldCase{3600000, 61200000}),
                         [](const auto& param_info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names.
                           return std::to_string(param_info.param.line_ms) + "_ms_a_line";
                         });

}  // namespace
