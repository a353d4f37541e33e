#pragma once
// F4: the party's timetable, day by day from now, in the user's zone or the party's; a key
// writes it as <name>.ics beside the export.

#include <cstdint>
#include <vector>

#include "core/program.h"

namespace text {

void ShowTimetable(core::Program& program);
// The dialog's list in the user's zone, a line of codes for each day's heading and event:
// the page's text for readers and find.
std::vector<std::vector<std::uint8_t>> TimetableText(core::Program& program);

}  // namespace text
