#pragma once
// Keys until Esc, each turned into one operation.

#include "frame/program.h"

namespace frame {

void RunCommandLoop(Program& program);

}  // namespace frame
