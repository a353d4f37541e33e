#pragma once
// What is on now and next, where the viewer shows it: a line over the banner's last row
// while the party runs, and the venue mode's timetable page.

#include <cstdint>

#include "core/program.h"
#include "data/sheet.h"

namespace text {

enum class ZoneShown { kYours, kParty };

// The time on the platform's clock, in whole seconds since 1970 UTC.
std::int64_t NowSeconds(core::Program& program);
// The zone's offset at `at_s`: the user's from the clock, the party's as the event has it.
std::int32_t ShownOffset(core::Program& program, ZoneShown zone, const data::TimetableEvent& event,
                         std::int64_t at_s);

// The banner's last row: now and next while the party runs, else the banner's own row. Under
// an open dialog that covers the row, into what the dialog gives back when it closes.
void DrawNowNextLine(core::Program& program);
// With a timetable, OnMinute draws the line, which is drawn at once; without one, nothing does.
void StartNowNextLine(core::Program& program);

// The venue's page in the text window: now, next and the time until it, in the party's zone.
void DrawTimetablePage(core::Program& program);
// Whether the next event starts within the timetable's soon_minutes.
bool NextIsSoon(core::Program& program);

}  // namespace text
