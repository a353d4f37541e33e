#pragma once
// The 80x25 colour text mode as a VGA card draws it: 9x16 cells on 720x400
// pixels. One rasteriser for the window, the PNG tool and the tests.

#include <array>
#include <cstdint>
#include <span>

#include "platform/platform.h"

namespace platform::window {

inline constexpr int kVgaWidth = 720;
inline constexpr int kVgaHeight = 400;
inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;

using Pixels = std::span<std::uint32_t, kVgaWidth * kVgaHeight>;  // 0x00RRGGBB, row by row

// The VGA's 16 text colours as its DAC shows them (brown, 6, with its darker green).
inline constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Draws every cell of `screen` with `font`: eight glyph columns and a ninth that
// repeats the eighth for codes C0h-DFh and is background otherwise; no blink,
// so attribute bit 7 is a bright background.
void RasteriseTextScreen(std::span<const std::uint8_t, kScreenBytes> screen, FontBytes font,
                         Pixels pixels);

// The text cursor as the CRT controller draws it over a cell: scan lines
// `start_line` to `end_line` (0-15) of the eight glyph columns, in the cell's
// foreground colour. Shown steadily; nothing is drawn when start_line > end_line.
struct TextCursor {
  int column;
  int row;
  int start_line;
  int end_line;
};

void RasteriseCursor(std::span<const std::uint8_t, kScreenBytes> screen, TextCursor cursor,
                     Pixels pixels);

}  // namespace platform::window
