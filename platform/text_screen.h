#pragma once
// The screen memory of the colour text mode as every target keeps it: 4000
// bytes that start as the blank screen the BIOS leaves, and a note of whether
// they changed since the target last showed them.

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace platform {

class TextScreen {
 public:
  // Blank: spaces on light grey over black.
  TextScreen();

  // Segment B800h: the program writes into it, the target shows it.
  std::array<std::uint8_t, pc::kScreenBytes> bytes;

  // True once after the bytes differ from those of the previous call (and at the first call):
  // a target redraws only then.
  bool TakeChanged();

 private:
  std::array<std::uint8_t, pc::kScreenBytes> shown_{};
  bool shown_once_ = false;
};

}  // namespace platform
