#pragma once
// A party's sheet with a timetable across the night Berlin's clocks go back (2027-10-31,
// 03:00 CEST to 02:00 CET): its instants worked out by hand, not by the viewer.

#include <cstdint>
#include <string_view>
#include <vector>

#include "data/sheet.h"
#include "support/default_sheet.h"

namespace testing_support {

inline constexpr std::int32_t kCest = 2 * 3600;
inline constexpr std::int32_t kCet = 3600;
inline constexpr std::int64_t kOpening = 1824912000;     // 2027-10-30 18:00 CEST
inline constexpr std::int64_t kOpeningEnd = 1824915600;  // 19:00 CEST
inline constexpr std::int64_t kCompo = 1824931800;       // 23:30 CEST
inline constexpr std::int64_t kCompoEnd = 1824942600;    // 2027-10-31 02:30 CEST
inline constexpr std::int64_t kTalk = 1824946200;        // 02:30 CET, given no end
inline constexpr std::int64_t kBreakfast = 1824969600;   // 09:00 CET, the last, given no end
inline constexpr std::int64_t kBreakfastEnd = 1824973200;

inline std::vector<std::uint8_t> Codes(std::string_view ascii) {
  return {ascii.begin(), ascii.end()};
}

// The built-in sheet's words (they have the timetable's) with a party's name and timetable.
inline data::Sheet TimetableSheet() {
  data::Sheet sheet = BuiltIn();
  sheet.name = "pixelherbst";
  sheet.timetable.zone = "Europe/Berlin";
  sheet.timetable.events = {
      {kOpening, kOpeningEnd, kCest, Codes("Opening"), Codes("Hall"), "talk", "opening@ph"},
      {kCompo, kCompoEnd, kCest, Codes("Demo compo"), Codes("Stage 2"), "compo", "demo@ph"},
      {kTalk, kBreakfast, kCet, Codes("Night talk"), {}, "talk", "night@ph"},
      {kBreakfast, kBreakfastEnd, kCet, Codes("Breakfast"), {}, "food", "breakfast@ph"},
  };
  return sheet;
}

}  // namespace testing_support
