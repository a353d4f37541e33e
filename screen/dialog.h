#pragma once
// The dialog frame with its title bar and shadow, centred lines in it, and the
// menu picker with its highlight bar.

#include <cstdint>
#include <functional>

#include "core/program.h"
#include "screen/primitives.h"

namespace screen {

// The frame's characters (code page 437 box drawing).
enum FrameChar : std::uint8_t {
  kTopLeft = 0xDA,
  kTopRight = 0xBF,
  kBottomLeft = 0xC0,
  kBottomRight = 0xD9,
  kHorizontal = 0xC4,
  kVertical = 0xB3,
};

// Keeps what the screen shows, then draws the dialog with `draw`, which draws it again over
// a newer sheet for as long as it is open.
void OpenDialog(core::Program& program, std::function<void()> draw);
// Puts back what the dialog covered: the sheet of the moment.
void CloseDialog(core::Program& program);
// Draws a box of the given inner size in the middle of the screen and sets
// DialogTextColumn and DialogTextRow to its inner origin.
void DrawDialog(core::Program& program, std::uint8_t inner_width, std::uint8_t inner_height,
                Text title);
// Writes `text` centred on the screen, on row DialogTextRow + row_offset; characters only.
void WriteDialogLine(core::Program& program, std::int8_t row_offset, Text text);
// Lets the user pick one of `item_count` bars; the item counted from 1, or 255 for Esc.
std::uint8_t PickFromMenu(core::Program& program, std::uint8_t column, std::uint8_t first_row,
                          std::uint8_t bar_width, std::uint8_t item_count, std::uint8_t start_index,
                          std::uint8_t highlight_colour, std::uint8_t normal_colour);

}  // namespace screen
