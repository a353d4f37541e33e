#pragma once
// The venue screen mode: on a screen in a hall the text scrolls by itself, a
// line at a time, from the first line to the last and again, until a key hands
// the view to the reader; it may scroll again once no key has come for a while.

#include <cstdint>

#include "core/program.h"

namespace frame {

// How long the first and the last page stand: as long as a page takes to pass,
// so that every line is on the screen as long as any other; at least a second.
std::uint32_t VenueHoldMs(const core::VenueMode& venue);

// The device the music starts on: the stored one, else the venue's, so that no
// dialog asks. Nothing is stored. False when that is silence: nothing is to start,
// and no dialog is to ask either. Does nothing, and is true, with the mode off.
bool ChooseVenueDevice(core::Program& program);

// At the command loop's key wait: returns once a key waits for ReadKey, having
// scrolled the text until then while the mode shows it. Does nothing with the mode off.
void ShowUntilKey(core::Program& program);

}  // namespace frame
