#pragma once
// What the venue screen mode does when its options leave it open: the pack's own
// pace and device. One place, so that a pack's settings can take it over.

#include <cstdint>

#include "platform/pc.h"

namespace data {

// A line every two seconds: each line stays on the screen for half a minute.
inline constexpr std::uint32_t kVenueLineMs = 2000;
// Played when no device is stored: no dialog asks at a venue.
inline constexpr std::uint8_t kVenueDevice = platform::pc::kSoundBlaster;

// The venue screen mode, as the command line asks for it: the text scrolls by
// itself until a key hands the view to the reader.
struct VenueMode {
  std::uint32_t line_ms = 0;    // the pace; 0: the mode is off
  std::uint32_t resume_ms = 0;  // how long without a key before it scrolls again; 0: never
  std::uint8_t device = data::kVenueDevice;  // played when no device is stored
};

}  // namespace data
