#pragma once
// F2: the information text written to W-PARTY.NFO.

#include "frame/program.h"

namespace text {

void ExportText(frame::Program& program);

}  // namespace text
