/*
 * Sizes the picture in integers, by whole steps or by the side that limits it, then centres it.
 */
#include "platform/vga/picture_fit.h"

#include <algorithm>

namespace platform::vga {
namespace {

PictureRect Centred(int width, int height, int picture_width, int picture_height) {
  return {(width - picture_width) / 2, (height - picture_height) / 2, picture_width,
          picture_height};
}

}  // namespace

PictureRect FitPicture(int width, int height, Fill fill) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // 1500x1100 gives min(2, 2) steps: 1440x1080 at (30, 10).
  const int steps = std::min(width / kAspectWidth, height / kAspectHeight);
  if (steps >= 1 && fill == Fill::kWholeSteps) {
    return Centred(width, height, steps * kAspectWidth, steps * kAspectHeight);
  }
  // Width limits here: 600x500 has 1800 <= 2000, giving 600x450 at (0, 25).
  if (width * 3 <= height * 4) return Centred(width, height, width, std::max(width * 3 / 4, 1));
  return Centred(width, height, std::max(height * 4 / 3, 1), height);
}

}  // namespace platform::vga
