#pragma once
// timetable.txt: the party's events, one a line, in the party's own local time, turned into
// instants by the zone's rules (tzdata through the date library), so that the viewer needs
// none:
//   # a comment
//   2027-10-30 20:00-21:30 | Demo-Wettbewerb | Großer Saal | compo | demo
//   WHEN | TITLE [| PLACE [| KIND [| ID]]]; WHEN is YYYY-MM-DD HH:MM[-[YYYY-MM-DD ]HH:MM].

#include <string_view>

#include "data/codepage.h"
#include "data/sheet.h"
#include "kit/faults.h"

namespace kit {

inline constexpr std::string_view kTimetableFile = "timetable.txt";

// Whether tzdata has a zone of that name.
bool IsKnownZone(std::string_view name);

// The events of `utf8`, whose times are in `zone` (known), by their start; titles and places
// in `table`'s codes; an event without an end lasts until the next one starts, the last one
// an hour; an event without an id gets a uid from its day and its title, each within
// `pack_name`'s.
data::Timetable ConvertTimetable(std::string_view utf8, std::string_view zone,
                                 const data::CodePageTable& table, std::string_view pack_name,
                                 Faults& faults);

}  // namespace kit
