#pragma once
// F2: the information text written to W-PARTY.NFO.

#include "core/program.h"

namespace text {

void ExportText(core::Program& program);

}  // namespace text
