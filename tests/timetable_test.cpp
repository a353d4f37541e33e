// The timetable as the viewer reads it: what is on at each instant of a party across the
// night the clocks change, the times in other zones, and the program showing it on the test
// clock: the line over the banner, its change at the minute, F4's dialog and its calendar
// file, the venue's page; a sheet without a timetable as it always was.

#include "text/timetable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/command_loop.h"
#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"
#include "support/recording_files.h"
#include "support/timetable_sheet.h"
#include "text/calendar.h"
#include "text/now_next.h"
#include "text/timetable_dialog.h"
#include "text/view.h"

namespace {

namespace pc = platform::pc;
namespace keys = testing_support::keys;
using namespace testing_support;

struct Instant {
  const char* name;
  std::int64_t at_s;
  const char* now;   // the title on now, or nullptr
  const char* next;  // the title next, or nullptr
};

void PrintTo(const Instant& instant, std::ostream* out) { *out << instant.name; }

// A dash stands for no event, so a missing one compares and prints like a title.
std::string Title(const data::TimetableEvent* event) {
  return event == nullptr ? "-" : std::string(event->title.begin(), event->title.end());
}

class WhatIsOn : public ::testing::TestWithParam<Instant> {};

TEST_P(WhatIsOn, GivesNowAndNext) {
  const data::Sheet sheet = TimetableSheet();
  const Instant& instant = GetParam();
  const text::OnNow on = text::WhatIsOn(sheet.timetable, instant.at_s);
  EXPECT_EQ(Title(on.now), instant.now ? instant.now : "-");
  EXPECT_EQ(Title(on.next), instant.next ? instant.next : "-");
}

// A start belongs to its event and an end does not: at kOpeningEnd nothing is on. Before the party
// the first event is announced from exactly 3600 seconds ahead, not from 3601. The compo ends at
// 02:30 CEST and the talk starts at 02:30 CET, the same clock reading an hour apart, so the
// instant 1800 seconds after the compo lies between them. An event without an end lasts until the
// next start.
INSTANTIATE_TEST_SUITE_P(
    Instants, WhatIsOn,
    ::testing::Values(Instant{"a day before", kOpening - 86400, nullptr, nullptr},
                      Instant{"just over an hour before", kOpening - 3601, nullptr, nullptr},
                      Instant{"an hour before", kOpening - 3600, nullptr, "Opening"},
                      Instant{"at the first start", kOpening, "Opening", "Demo compo"},
                      Instant{"at the first end", kOpeningEnd, nullptr, "Demo compo"},
                      Instant{"between events", kOpeningEnd + 600, nullptr, "Demo compo"},
                      Instant{"at 02:30 CEST", kCompoEnd - 1, "Demo compo", "Night talk"},
                      Instant{"in the hour the clocks repeat", kCompoEnd + 1800, nullptr,
                              "Night talk"},
                      Instant{"at 02:30 CET", kTalk, "Night talk", "Breakfast"},
                      Instant{"an event without end, to the next start", kBreakfast - 1,
                              "Night talk", "Breakfast"},
                      Instant{"at the last start", kBreakfast, "Breakfast", nullptr},
                      Instant{"the last one's hour", kBreakfastEnd - 1, "Breakfast", nullptr},
                      Instant{"at the last end", kBreakfastEnd, nullptr, nullptr},
                      Instant{"after", kBreakfastEnd + 86400, nullptr, nullptr}),
    [](const ::testing::TestParamInfo<Instant>& param_info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so "at 02:30 CET"
      // becomes at_02_30_CET. Names must still differ after this.
      std::string name = param_info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

struct Shown {
  std::int64_t at_s;
  // Seconds to add to UTC, negative to the west.
  std::int32_t offset_s;
  const char* date;
  const char* clock;
  const char* label;
};

TEST(LocalTime, IsTheInstantInTheZone) {
  // The opening is at 16:00 UTC, so nine hours more carry it into the next day. Instant 0 at
  // -03:30 is -12600 seconds in local time, which must round down to the day before, 20:30, rather
  // than toward zero. The last case is the leap day of a century year.
  const std::array<Shown, 7> cases = {{
      {kOpening, 9 * 3600, "2027-10-31", "01:00", "UTC+09:00"},
      {kOpening, -4 * 3600, "2027-10-30", "12:00", "UTC-04:00"},
      {kTalk, kCet, "2027-10-31", "02:30", "UTC+01:00"},
      {kCompoEnd, kCest, "2027-10-31", "02:30", "UTC+02:00"},
      {kOpening, 5 * 3600 + 45 * 60, "2027-10-30", "21:45", "UTC+05:45"},
      {0, -(3 * 3600 + 30 * 60), "1969-12-31", "20:30", "UTC-03:30"},
      {951782400, 0, "2000-02-29", "00:00", "UTC+00:00"},
  }};
  for (const Shown& shown : cases) {
    const text::CivilTime local = text::ToLocal(shown.at_s, shown.offset_s);
    EXPECT_EQ(text::DateText(local), shown.date) << shown.at_s << " " << shown.offset_s;
    EXPECT_EQ(text::ClockText(local), shown.clock) << shown.at_s << " " << shown.offset_s;
    EXPECT_EQ(text::OffsetLabel(shown.offset_s), shown.label);
  }
}

TEST(Countdown, CountsAStartedMinuteWhole) {
  // Seconds round up to minutes before the hours are split off: 61 gives 2 min, and 3599 gives 60
  // minutes, shown as 1 h 00 min.
  const std::array<std::pair<std::int64_t, const char*>, 6> cases = {{{0, "0 min"},
                                                                      {1, "1 min"},
                                                                      {60, "1 min"},
                                                                      {61, "2 min"},
                                                                      {3599, "1 h 00 min"},
                                                                      {3900, "1 h 05 min"}}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(text::CountdownText(seconds), text);
}

// The program on a sheet with the timetable, the test clock at `at_s` in a zone `offset_s`.
class Timetable : public ::testing::Test {
 protected:
  // Sets where the test clock starts, so it is called before the program or dialog runs. The clock
  // counts in milliseconds, the events in seconds.
  void At(std::int64_t at_s, std::int32_t offset_s) {
    run.machine.clock.start_utc_ms = at_s * 1000;
    run.machine.clock.offset_s = offset_s;
  }
  std::string Row(int row) const { return run.RowChars(row); }

  // Declared before run, so it outlives the program that points at it. Since the program holds a
  // pointer, a test can change the events here and the program sees it.
  data::Sheet sheet = TimetableSheet();
  HeadlessProgram run;
  core::Program& program = run.program;

  void SetUp() override { program.Sheet = &sheet; }
};

// Builds the expected row of 80 columns: now from column 1, next from column 36, or from column 1
// when nothing is on. Each replace overwrites as many characters as it inserts, and the label must
// be nine long, or the row would change width. next may not be null.
std::string LineOf(const char* now, const char* next, const char* label) {
  std::string row(80, ' ');
  const std::string now_part = now ? std::string(now) : "";
  row.replace(1, now_part.size(), now_part);
  const std::string next_part = next;
  row.replace(now ? 36 : 1, next_part.size(), next_part);
  row.replace(70, 9, label);
  return row;
}

TEST_F(Timetable, TheLineGivesTheSameInstantsInEachZoneWithItsLabel) {
  struct Zone {
    std::int32_t offset_s;
    std::string line;
  };
  const std::array<Zone, 3> zones = {{
      {9 * 3600, LineOf("Teraz: 01:00 Opening", "Potem: 06:30 Demo compo", "UTC+09:00")},
      {-4 * 3600, LineOf("Teraz: 12:00 Opening", "Potem: 17:30 Demo compo", "UTC-04:00")},
      {kCest, LineOf("Teraz: 18:00 Opening", "Potem: 23:30 Demo compo", "UTC+02:00")},
  }};
  for (const Zone& zone : zones) {
    // A minute into the event, yet the expected line still gives 18:00 in the party's zone: the
    // time shown is the event's start, not the clock's.
    At(kOpening + 60, zone.offset_s);
    text::DrawNowNextLine(program);
    EXPECT_EQ(Row(6), zone.line);
    EXPECT_EQ(run.AttrAt(0, 6), 0x30);
  }
}

TEST_F(Timetable, OutsideThePartyTheBannersRowStays) {
  // Two hours ahead is outside the hour in which the first event is announced.
  At(kOpening - 7200, 0);
  std::string shown;
  std::uint8_t attribute = 0;
  run.machine.keyboard.on_key_wait = [&] {
    shown = Row(6);
    attribute = run.AttrAt(0, 6);
  };
  ASSERT_EQ(run.Run(), 0);
  std::string banner_row;
  for (std::size_t column = 0; column < 80; ++column)
    banner_row += static_cast<char>(sheet.banner[6 * 80 + column]);
  EXPECT_EQ(shown, banner_row);
  EXPECT_EQ(attribute, 0x78);
}

// Nothing but the clock moves the line: the key wait wakes at the minute.
TEST_F(Timetable, TheLineChangesAtTheMinuteByItself) {
  // Starting half a minute before the opening puts the minute changes at 30'000 and 90'000 ms of
  // the test clock. Esc at 100'000 comes after the second and before a third at 150'000.
  At(kOpening - 30, kCest);
  std::vector<std::pair<std::uint64_t, std::string>> seen;
  run.machine.keyboard.on_key_wait = [&] {
    // Twenty characters from column 1 hold exactly "Potem: 18:00 Opening", leaving out the rest of
    // the row.
    seen.emplace_back(run.machine.keyboard.clock_ms, Row(6).substr(1, 20));
  };
  run.machine.keyboard.TypeAt(100'000, {pc::kEsc});
  ASSERT_EQ(run.Run(), 0);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(std::uint64_t{0}, std::string("Potem: 18:00 Opening")));
  EXPECT_EQ(seen[1], std::make_pair(std::uint64_t{30'000}, std::string("Teraz: 18:00 Opening")));
  EXPECT_EQ(seen[2].first, 90'000u);
}

TEST_F(Timetable, TheStatusRowAndF1NameF4) {
  At(kOpening, 0);
  const data::CodedText status = data::Text(sheet, data::TextId::kTimetableStatus);
  run.Type(keys::kF1);
  ScreenBytes information{};
  std::string status_row;
  // F1 arrives as two reads, the extended prefix and its code, so 0 is the wait before it and 2
  // the first wait with the information on screen.
  run.machine.keyboard.on_key_wait = [&] {
    if (run.machine.keyboard.keys_read == 0) status_row = Row(24);
    if (run.machine.keyboard.keys_read == 2) information = run.machine.video.screen;
  };
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(status_row.substr(0, status.size()), std::string(status.begin(), status.end()));
  EXPECT_TRUE(MatchesGolden(information, "timetable_information"));
}

// F4 on a sheet's dialog: opened at the night talk in Tokyo's time, then in the party's.
TEST_F(Timetable, TheDialogStartsAtNowInEitherZone) {
  At(kTalk + 600, 9 * 3600);
  ScreenBytes before{}, yours{}, party{}, scrolled{}, closed{};
  run.machine.keyboard.on_key_wait = [&] {
    // The count of keys read tells which picture is showing: 2 after F4, 3 after Tab, 5 after Home
    // and 6 after the first Esc, as an extended key counts twice. The second Esc leaves the
    // program.
    const std::size_t read = run.machine.keyboard.keys_read;
    if (read == 0) before = run.machine.video.screen;
    if (read == 6) closed = run.machine.video.screen;
    if (read == 2) yours = run.machine.video.screen;
    if (read == 3) party = run.machine.video.screen;
    if (read == 5) scrolled = run.machine.video.screen;
  };
  run.Type({pc::kExtendedKey, pc::kF4, pc::kTab, pc::kExtendedKey, pc::kHome, pc::kEsc, pc::kEsc});
  ASSERT_EQ(run.Run(), 0);
  EXPECT_TRUE(MatchesGolden(yours, "timetable_yours"));
  EXPECT_TRUE(MatchesGolden(party, "timetable_party"));
  EXPECT_TRUE(MatchesGolden(scrolled, "timetable_home"));
  EXPECT_EQ(closed, before) << "the screen under the dialog given back";
}

class Calendar : public Timetable {
 protected:
  std::filesystem::path File() const { return run.machine.PathOf("pixelherbst.ics"); }
  // The keys are queued first because ShowTimetable returns only once its Esc has been read. It
  // runs the dialog directly, without the command loop.
  void SaveFromTheDialog() {
    run.Type({pc::kExtendedKey, pc::kF2, pc::kEsc});
    text::ShowTimetable(program);
  }
};

TEST_F(Calendar, F2InTheDialogWritesItBesideTheExport) {
  At(kTalk, 0);
  SaveFromTheDialog();
  const std::optional<Bytes> written = ReadBytes(File());
  ASSERT_TRUE(written);
  const std::string file(written->begin(), written->end());
  // Built for the same instant the test clock was set to.
  EXPECT_EQ(file, text::CalendarFile(sheet, kTalk));
  // 02:30 CET is 01:30 in UTC.
  EXPECT_NE(file.find("DTSTART:20271031T013000Z"), std::string::npos);
}

TEST_F(Calendar, AFileTheUserMayNotWriteStays) {
  const Bytes earlier = {'o', 'l', 'd'};
  // Mode 0444 gives nobody permission to write.
  WriteBytes(File(), earlier, 0444);
  At(kTalk, 0);
  SaveFromTheDialog();
  EXPECT_EQ(ReadBytes(File()), earlier);
}

TEST_F(Calendar, AFullDiskLeavesTheEarlierFileAndNoStrayOne) {
  const Bytes earlier = {'o', 'l', 'd'};
  WriteBytes(File(), earlier);
  At(kTalk, 0);
  testing_support::FullDiskFiles full(run.machine.files, 100);  // never half-written
  // Only the files are swapped, so the keys typed through run still reach this program. full and
  // machine have to outlive it.
  platform::Platform machine = WithFiles(run.machine.platform, full);
  core::Program on_full_disk{machine, sheet};
  run.Type({pc::kExtendedKey, pc::kF2, pc::kEsc});
  text::ShowTimetable(on_full_disk);
  EXPECT_EQ(ReadBytes(File()), earlier);
  // Counts what is in the folder: the earlier file alone gives 1, and a temporary file left behind
  // would make it 2.
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(File().parent_path()))
    ++names;
  EXPECT_EQ(names, 1u);
}

// Without a timetable F4 does nothing, and the screen is the built-in sheet's, which the
// golden screens keep.
TEST_F(Timetable, ASheetWithoutOneShowsNothingOfIt) {
  sheet.timetable.events.clear();
  // An instant at which the line would show if there were events, so its absence comes from the
  // empty timetable.
  At(kOpening, 0);
  ScreenBytes after_f4{};
  run.machine.keyboard.on_key_wait = [&] {
    if (run.machine.keyboard.keys_read == 2) after_f4 = run.machine.video.screen;
  };
  run.Type({pc::kExtendedKey, pc::kF4});
  ASSERT_EQ(run.Run(), 0);
  EXPECT_EQ(run.machine.keyboard.timed_waits, 0u) << "no key wait wakes for the minutes";

  // A second run without F4 gives the picture to compare with; the two match only if the key drew
  // nothing.
  HeadlessProgram plain;
  ScreenBytes shown{};
  plain.machine.keyboard.on_key_wait = [&] { shown = plain.machine.video.screen; };
  plain.program.Sheet = &sheet;
  ASSERT_EQ(plain.Run(), 0);
  EXPECT_EQ(after_f4, shown);
  const data::CodedText status = data::Text(BuiltIn(), data::TextId::kStatus);
  std::string status_row;
  // Each cell is a character byte and an attribute byte, so row 24 starts at byte 2 * 24 * 80 and
  // the characters are every second byte.
  for (std::size_t column = 0; column < status.size(); ++column)
    status_row += static_cast<char>(shown[2 * (24 * 80 + column)]);
  EXPECT_EQ(status_row, std::string(status.begin(), status.end()));
}

// A long timetable opens at the event on now, marked, with the scrolling keys from there.
TEST_F(Timetable, ALongOneOpensAtNow) {
  sheet.timetable.events.clear();
  // Forty one-hour events back to back from 16:00 UTC, so event 25 runs from 17:00 to 18:00 the
  // next day.
  for (int hour = 0; hour < 40; ++hour) {
    const std::int64_t start = kOpening + hour * 3600;
    sheet.timetable.events.push_back(
        {start, start + 3600, 0, Codes("Event " + std::to_string(hour)), {}, "", ""});
  }
  At(kOpening + 25 * 3600 + 60, 0);
  std::vector<std::string> first_rows;
  run.machine.keyboard.on_key_wait = [&] {
    const std::string row = Row(program.DialogTextRow);
    // Keeps a row only when it differs from the last one kept, so waits that leave the view alone
    // add nothing and each entry is one scroll position.
    if (first_rows.empty() || first_rows.back() != row) first_rows.push_back(row);
  };
  run.Type({pc::kExtendedKey, pc::kUp, pc::kExtendedKey, pc::kEnd, pc::kEsc});
  text::ShowTimetable(program);
  ASSERT_EQ(first_rows.size(), 3u);
  // The \x10 marks the event on now; the rows for 24 and 26 have a space in its place.
  EXPECT_EQ(first_rows[0].substr(6, 23), "\x10 17:00-18:00  Event 25");
  EXPECT_EQ(first_rows[1].substr(6, 23), "  16:00-17:00  Event 24");
  EXPECT_EQ(first_rows[2].substr(6, 23), "  18:00-19:00  Event 26") << "the last page";
}

// The venue's page at a test pace: after the round of the text while the party runs, and
// after every page once the next event is within soon_minutes.
class VenuePage : public Timetable {
 protected:
  void SetUp() override {
    // Overriding SetUp hides the base one, which must still run to give the program its sheet.
    Timetable::SetUp();
    program.Venue = {.line_ms = 10, .resume_ms = 0, .device = pc::kNoDevice};
    run.machine.keyboard.on_key_wait = [this] {
      const std::string title = "Harmonogram";
      // The eleven letters leave 69 of 80 columns, 34 before and 35 after. Comparing the whole row
      // keeps the word elsewhere on the screen from counting as the page.
      const std::string centred = std::string(34, ' ') + title + std::string(35, ' ');
      // Only the first appearance is kept, so a later return of the page does not disturb the
      // checks.
      if (Row(text::kFirstRow + 1) != centred || !pages.empty()) return;
      pages.push_back({program.TopLine, Row(text::kFirstRow + 11)});
    };
  }
  struct Page {
    // Where the text stood when the page came up, which tells whether it waited for the whole
    // round or for one page.
    int top_line;
    std::string countdown;
  };
  std::vector<Page> pages;
};

TEST_F(VenuePage, FollowsTheRoundOfTheText) {
  At(kOpening - 30 * 60, 0);
  // Esc after ten minutes of test time leaves room for the round to finish and the page to appear.
  run.machine.keyboard.TypeAt(600'000, {pc::kEsc});
  ASSERT_EQ(run.Run(), 0);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].top_line, text::LastTopLine(program));
  // A started minute counts whole, so this text holds only during the first 60 seconds: at 1741
  // seconds left it is still 30 min, at 1740 it is 29.
  EXPECT_NE(pages[0].countdown.find("tek za 30 min"), std::string::npos) << pages[0].countdown;
}

TEST_F(VenuePage, ComesAfterEveryPageWhenTheNextIsSoon) {
  At(kOpening - 5 * 60, 0);
  run.machine.keyboard.TypeAt(600'000, {pc::kEsc});
  ASSERT_EQ(run.Run(), 0);
  ASSERT_EQ(pages.size(), 1u);
  // One page below the top, so the venue's page came after the first page instead of waiting for
  // the end as it does with 30 minutes left.
  EXPECT_EQ(pages[0].top_line, text::kPageLines);
  EXPECT_NE(pages[0].countdown.find("tek za 5 min"), std::string::npos) << pages[0].countdown;
}

}  // namespace
