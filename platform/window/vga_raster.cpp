/*
 * Turns character and attribute pairs into pixels cell by cell, taking both colours from
 * kVgaPalette. The cursor is painted over finished cells, so it has to follow RasteriseTextScreen,
 * which overwrites every pixel.
 */
#include "platform/window/vga_raster.h"

#include <algorithm>

namespace platform::window {
namespace {

// Line-graphics codes whose eighth column runs on into the ninth.
bool RepeatsEighthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

void RasteriseCell(std::uint8_t code, std::uint8_t attribute, FontBytes font, int column, int row,
                   Pixels pixels) {
  // Attribute 1Fh gives colour 15 on colour 1.
  const std::uint32_t foreground = kVgaPalette[attribute & 0x0F];
  const std::uint32_t background = kVgaPalette[attribute >> 4];
  for (int line = 0; line < kCellHeight; ++line) {
    const std::uint8_t bits = font[code * kCellHeight + line];
    std::uint32_t* out = &pixels[(row * kCellHeight + line) * kVgaWidth + column * kCellWidth];
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
    out[8] = RepeatsEighthColumn(code) && (bits & 0x01) ? foreground : background;
  }
}

}  // namespace

void RasteriseTextScreen(std::span<const std::uint8_t, kScreenBytes> screen, FontBytes font,
                         Pixels pixels) {
  for (int cell = 0; cell < 80 * 25; ++cell) {
    RasteriseCell(screen[2 * cell], screen[2 * cell + 1], font, cell % 80, cell / 80, pixels);
  }
}

void RasteriseCursor(std::span<const std::uint8_t, kScreenBytes> screen, TextCursor cursor,
                     Pixels pixels) {
  const std::uint8_t attribute = screen[2 * (80 * cursor.row + cursor.column) + 1];
  const std::uint32_t foreground = kVgaPalette[attribute & 0x0F];
  // An end_line above 15 is cut so the cursor stays inside its cell; column, row and start_line
  // must already be in range.
  const int last_line = std::min(cursor.end_line, kCellHeight - 1);
  for (int line = cursor.start_line; line <= last_line; ++line) {
    std::uint32_t* out =
        &pixels[(cursor.row * kCellHeight + line) * kVgaWidth + cursor.column * kCellWidth];
    std::fill(out, out + 8, foreground);
  }
}

}  // namespace platform::window
