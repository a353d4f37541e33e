#pragma once
// Where the 720x400 text picture goes in a window: shown at the 4:3 of a VGA
// monitor, in whole steps of 720x540 where one fits, letterboxed in black.

#include "platform/pc.h"

namespace platform::vga {

// One step of the picture on the host: its 400 lines shown at 4:3.
inline constexpr int kAspectWidth = pc::kVgaWidthPx;
inline constexpr int kAspectHeight = pc::kVgaWidthPx * 3 / 4;

struct PictureRect {
  int x;
  int y;
  int width;
  int height;
  bool operator==(const PictureRect&) const = default;
};

enum class Fill {
  kWholeSteps,   // a window: whole steps of 720x540 where one fits
  kWholeScreen,  // full screen: as a monitor fills its tube, the largest 4:3
};

// The largest whole multiple of 720x540 that fits in `width` x `height`; in full
// screen or in a window smaller than one step, the largest 4:3 rectangle. Centred.
PictureRect FitPicture(int width, int height, Fill fill = Fill::kWholeSteps);

}  // namespace platform::vga
