/*
 * Tests the processor and the display through the platform's interfaces, giving 1 for a pass and 0
 * for a failure.
 */
#include "frame/machine_check.h"

namespace frame {

std::uint8_t HasCpu286(core::Program& program) {
  constexpr std::uint16_t kHighNibble = 0xF000;
  platform::Processor& processor = program.platform.processor;
  // Flags of F002h are written back as 0002h; an 8086 still reads F002h afterwards.
  processor.WriteFlags(static_cast<std::uint16_t>(processor.ReadFlags() & ~kHighNibble));
  return (processor.ReadFlags() & kHighNibble) == kHighNibble ? 0 : 1;
}

std::uint8_t HasVga(core::Program& program) {
  const std::uint8_t display = program.platform.video.ReadDisplayCombination();
  return display >= 0x07 && display <= 0x0C ? 1 : 0;
}

}  // namespace frame
