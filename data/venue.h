#pragma once
// The venue screen mode's settings; where its options leave them open, the pack's
// own pace and device hold.

#include <cstdint>

#include "data/blocks.h"

namespace data {

// The venue screen mode, as the command line asks for it: the text scrolls by
// itself until a key hands the view to the reader.
struct VenueMode {
  std::uint32_t line_ms = 0;    // the pace; 0: the mode is off
  std::uint32_t resume_ms = 0;  // how long without a key before it scrolls again; 0: never
  std::uint8_t device = 0;      // played when no device is stored: no dialog asks at a venue
  bool pack_pace = false;       // --venue without its seconds: the pack's pace
  bool device_given = false;    // --venue-device given; otherwise the pack's device
};

// `mode` with the pack's pace and device where it names none: once the sheet is known,
// and again for each newer sheet.
inline VenueMode WithPackVenue(VenueMode mode, const VenueSettings& pack) {
  if (mode.pack_pace) mode.line_ms = pack.pace_ms;
  if (!mode.device_given) mode.device = pack.default_device;
  return mode;
}

}  // namespace data
