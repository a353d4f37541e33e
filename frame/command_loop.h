#pragma once
// Keys until Esc, each turned into one operation.

#include "core/program.h"

namespace frame {

void RunCommandLoop(core::Program& program);

}  // namespace frame
