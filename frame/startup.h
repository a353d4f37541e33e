#pragma once
// The program from entry to end: machine check, start-up, command loop and
// shutdown.

#include "core/program.h"

namespace frame {

// Gives the exit code of a normal end: 0, also after a rejected machine.
int RunProgram(core::Program& program);

}  // namespace frame
