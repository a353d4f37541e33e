/*
 * Compares whole copies of the screen memory, so a byte changed and restored between two calls
 * counts as no change.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace platform {

TextScreen::TextScreen() {
  for (std::size_t cell = 0; cell < pc::kScreenBytes; cell += 2) {
    bytes[cell] = pc::kBlankCharacter;
    bytes[cell + 1] = pc::kBlankAttribute;
  }
}

bool TextScreen::TakeChanged() {
  if (shown_once_ && std::ranges::equal(bytes, shown_)) return false;
  shown_ = bytes;
  shown_once_ = true;
  return true;
}

}  // namespace platform
