#pragma once
// The venue screen mode's settings; where its options leave them open, the pack's
// own pace and device (data::Venue()) hold.

#include <cstdint>

namespace data {

// The venue screen mode, as the command line asks for it: the text scrolls by
// itself until a key hands the view to the reader.
struct VenueMode {
  std::uint32_t line_ms = 0;    // the pace; 0: the mode is off
  std::uint32_t resume_ms = 0;  // how long without a key before it scrolls again; 0: never
  std::uint8_t device = 0;      // played when no device is stored: no dialog asks at a venue
};

}  // namespace data
