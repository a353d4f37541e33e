#pragma once
// F1: the keys the status row does not name, and the credits.

#include "frame/program.h"

namespace text {

void ShowInformation(frame::Program& program);

}  // namespace text
