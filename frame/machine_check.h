#pragma once
// Is this a 286 or later with a VGA-class display?

#include <cstdint>

#include "core/program.h"

namespace frame {

// 1 unless the flags' bits 12-15 stay set when cleared, as on the 8086 family.
std::uint8_t HasCpu286(core::Program& program);
// 1 for a display code from 07h to 0Ch (VGA or MCGA).
std::uint8_t HasVga(core::Program& program);

}  // namespace frame
