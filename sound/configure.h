#pragma once
// The sound dialog and the start of the music on the chosen device.

#include "frame/program.h"

namespace sound {

void ConfigureSound(frame::Program& program);

}  // namespace sound
