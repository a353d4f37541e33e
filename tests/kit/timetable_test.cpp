// The timetable's conversion: local times of the party's zone into UTC instants, checked
// against instants worked out by hand from the zone's rules (Europe/Berlin: UTC+2 until
// 2027-10-31 01:00 UTC, UTC+1 after; Asia/Tokyo: UTC+9 all year).

#include "kit/timetable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/codepage.h"

namespace {

// One event as the conversion should give it. The times are UTC instants in seconds since 1970,
// while the offset says how far the party's own clock is ahead of UTC.
struct Expected {
  std::int64_t start_s, end_s;
  // Taken at the event's start, so the film that begins in summer time and ends in winter time has
  // 7200, not 3600.
  std::int32_t party_offset_s;
  const char* uid;
};

struct ConversionCase {
  const char* name;
  const char* zone;
  const char* timetable;
  std::vector<Expected> events;  // by start
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the type; a failure
// then shows the case's name.
void PrintTo(const ConversionCase& conversion, std::ostream* out) { *out << conversion.name; }

class Conversion : public ::testing::TestWithParam<ConversionCase> {};

// Where a line has no fifth field, its uid is built from the local start date and the title in
// lower case: Imbiss at 01:30 on the 31st is 23:30 UTC on the 30th, yet gets 20271031. A given
// fifth field takes the place of both, as in kino@pixelsommer. Events are listed by start even
// where the text has them in another order.
const ConversionCase kConversions[] = {
    {"AGivenEndInSummerTime",
     "Europe/Berlin",
     "2027-10-29 19:00-20:30 | Musik | Bühne 1 | compo\n",
     {{1824829200, 1824834600, 7200, "20271029-musik@pixelsommer"}}},
    {"TheLastEventWithoutAnEndLastsAnHour",
     "Europe/Berlin",
     "2027-10-31 14:00 | Abreise\n",
     {{1824987600, 1824991200, 3600, "20271031-abreise@pixelsommer"}}},
    {"AnEventWithoutAnEndLastsUntilTheNextStarts",
     "Europe/Berlin",
     "# Freitag\n2027-10-29 18:00 | Eröffnung | Großer Saal\n\n2027-10-29 19:00-20:30 | Musik\n",
     {{1824825600, 1824829200, 7200, "20271029-eröffnung@pixelsommer"},
      {1824829200, 1824834600, 7200, "20271029-musik@pixelsommer"}}},
    // 01:30 is still summer time, 03:00 winter time; the film runs six hours by the clock
    // that went back, five by the hands.
    {"TheNightTheClocksGoBack",
     "Europe/Berlin",
     "2027-10-31 03:00 | Kaffee\n"
     "2027-10-30 23:00-2027-10-31 04:00 | Nachtkino | | film | kino\n"
     "2027-10-31 01:30 | Imbiss | | food\n"
     "2027-10-31 12:00-13:00 | Siegerehrung\n",
     {{1824930000, 1824951600, 7200, "kino@pixelsommer"},
      {1824939000, 1824948000, 7200, "20271031-imbiss@pixelsommer"},
      {1824948000, 1824980400, 3600, "20271031-kaffee@pixelsommer"},
      {1824980400, 1824984000, 3600, "20271031-siegerehrung@pixelsommer"}}},
    {"EventsThatStartTogetherBothLastUntilTheNextLaterStart",
     "Europe/Berlin",
     "2027-10-30 10:00 | Grafik\n2027-10-30 10:00 | Musik\n2027-10-30 11:00-12:00 | Demo\n",
     {{1824883200, 1824886800, 7200, "20271030-grafik@pixelsommer"},
      {1824883200, 1824886800, 7200, "20271030-musik@pixelsommer"},
      {1824886800, 1824890400, 7200, "20271030-demo@pixelsommer"}}},
    {"AZoneWithoutSummerTime",
     "Asia/Tokyo",
     "2027-07-02 18:00-19:00 | Demo Compo | Main Hall | compo | demo-compo\n",
     {{1814518800, 1814522400, 32400, "demo-compo@pixelsommer"}}},
};

TEST_P(Conversion, GivesTheInstantsOfTheZonesRules) {
  kit::Faults faults;
  const data::Timetable timetable = kit::ConvertTimetable(GetParam().timetable, GetParam().zone,
                                                          data::kCp437, "pixelsommer", faults);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  ASSERT_TRUE(faults.empty()) << kit::Describe(faults.list().front());
  EXPECT_EQ(timetable.zone, GetParam().zone);
  // Stops the test on a mismatch, since the loop below indexes both lists by the same number.
  ASSERT_EQ(timetable.events.size(), GetParam().events.size());
  for (std::size_t index = 0; index < timetable.events.size(); ++index) {
    const data::TimetableEvent& event = timetable.events[index];
    const Expected& expected = GetParam().events[index];
    EXPECT_EQ(event.start_s, expected.start_s) << index;
    EXPECT_EQ(event.end_s, expected.end_s) << index;
    EXPECT_EQ(event.party_offset_s, expected.party_offset_s) << index;
    EXPECT_EQ(event.uid, expected.uid) << index;
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kit, Conversion, ::testing::ValuesIn(kConversions),
                         [](const auto& param_info) { return param_info.param.name; });

// The cases above run under Kit/Conversion, so this plain suite of the same name stays apart from
// them.
TEST(Conversion, KeepsTitlePlaceAndKindInTheCodePage) {
  kit::Faults faults;
  const data::Timetable timetable =
      kit::ConvertTimetable("2027-10-29 18:00 | Eröffnung | Großer Saal | ceremony\n",
                            "Europe/Berlin", data::kCp437, "pixelsommer", faults);
  ASSERT_TRUE(faults.empty());
  ASSERT_EQ(timetable.events.size(), 1u);
  const data::TimetableEvent& event = timetable.events.front();
  // The ö, two bytes in the UTF-8 input, becomes the single byte 0x94 of code page 437; likewise ß
  // becomes 0xE1 in the place.
  EXPECT_EQ(event.title, (std::vector<std::uint8_t>{'E', 'r', 0x94, 'f', 'f', 'n', 'u', 'n', 'g'}));
  EXPECT_EQ(event.place,
            (std::vector<std::uint8_t>{'G', 'r', 'o', 0xE1, 'e', 'r', ' ', 'S', 'a', 'a', 'l'}));
  EXPECT_EQ(event.kind, "ceremony");
}

// Slashes alone decide nothing: a zone may have two of them, while a relative path and the empty
// name are refused.
TEST(Conversion, KnowsTheZonesOfTzdataAndNoOther) {
  EXPECT_TRUE(kit::IsKnownZone("Europe/Berlin"));
  EXPECT_TRUE(kit::IsKnownZone("America/Argentina/Salta"));
  EXPECT_TRUE(kit::IsKnownZone("UTC"));
  EXPECT_FALSE(kit::IsKnownZone("Europe/Hafenstadt"));
  EXPECT_FALSE(kit::IsKnownZone("../../etc/passwd"));
  EXPECT_FALSE(kit::IsKnownZone(""));
}

}  // namespace
