#pragma once
// The 80x25 colour text mode as a VGA card draws it: 9x16 cells on 720x400
// pixels. One rasteriser for the window, the browser, the PNG tool and the tests.

#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace platform::vga {

// 0x00RRGGBB, row by row.
using Pixels = std::span<std::uint32_t, std::size_t{pc::kVgaWidthPx} * pc::kVgaHeightPx>;

// Draws every cell of `screen` with `font`: eight glyph columns and a ninth that
// repeats the eighth for codes C0h-DFh and is background otherwise; no blink,
// so attribute bit 7 is a bright background.
void RasteriseTextScreen(TextScreenBytes screen, FontBytes font, Pixels pixels);

// The text cursor as the CRT controller draws it over a cell: scan lines
// `start_line` to `end_line` (0-15) of the eight glyph columns, in the cell's
// foreground colour. Shown steadily; nothing is drawn when start_line > end_line.
struct TextCursor {
  int column;
  int row;
  int start_line;
  int end_line;
};

void RasteriseCursor(TextScreenBytes screen, TextCursor cursor, Pixels pixels);

}  // namespace platform::vga
