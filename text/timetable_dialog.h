#pragma once
// F4: the party's timetable, day by day from now, in the user's zone or the party's; a key
// writes it as <name>.ics beside the export.

#include "core/program.h"

namespace text {

void ShowTimetable(core::Program& program);

}  // namespace text
