#pragma once
// F1: the keys the status row does not name, and the credits.

#include "core/program.h"

namespace text {

void ShowInformation(core::Program& program);

}  // namespace text
