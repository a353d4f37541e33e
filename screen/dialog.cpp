#include "screen/dialog.h"

namespace screen {

// Lands with the dialogs.
void DrawDialog(frame::Program&, std::uint8_t, std::uint8_t, Text) {}
void WriteDialogLine(frame::Program&, std::int8_t, Text) {}
std::uint8_t PickFromMenu(frame::Program&, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                          std::uint8_t, std::uint8_t, std::uint8_t) {
  return 255;
}

}  // namespace screen
