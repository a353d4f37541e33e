#include "frame/venue.h"

#include <algorithm>

#include "screen/primitives.h"
#include "text/view.h"

namespace frame {
namespace {

constexpr std::uint32_t kShortestHoldMs = 1000;

bool IsOn(const core::Program& program) { return program.Venue.line_ms != 0; }

// From where the view stands: a line a pace, the ends held, the last page followed
// by the first.
void ScrollUntilKey(core::Program& program) {
  for (;;) {
    const bool at_end = program.TopLine >= text::LastTopLine(program);
    const bool held = at_end || program.TopLine == 0;
    const std::uint32_t wait_ms = held ? VenueHoldMs(program.Venue) : program.Venue.line_ms;
    if (screen::WaitForKeyWithin(program, wait_ms)) return;
    // A newer sheet may have come in the wait: a longer one scrolls on from the end held.
    if (at_end && program.TopLine >= text::LastTopLine(program))
      text::GoHome(program);
    else
      text::ScrollDown(program);
  }
}

}  // namespace

std::uint32_t VenueHoldMs(const core::VenueMode& venue) {
  return std::max(kShortestHoldMs, venue.line_ms * text::kPageLines);
}

bool ChooseVenueDevice(core::Program& program) {
  if (!IsOn(program)) return true;
  if (program.SoundDevice == platform::pc::kNoDevice) program.SoundDevice = program.Venue.device;
  return program.SoundDevice != platform::pc::kNoDevice;
}

void ShowUntilKey(core::Program& program) {
  if (!IsOn(program)) return;
  if (program.VenueHandedBack != 0 && screen::WaitForReaderKey(program)) return;
  ScrollUntilKey(program);
  program.VenueHandedBack = 1;
}

}  // namespace frame
