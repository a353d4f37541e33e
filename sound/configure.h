#pragma once
// The sound dialog and the start of the music on the chosen device.

#include "core/program.h"

namespace sound {

void ConfigureSound(core::Program& program);

}  // namespace sound
