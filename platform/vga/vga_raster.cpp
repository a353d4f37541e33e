/*
 * Turns character and attribute pairs into pixels, one cell at a time, each glyph line looked up
 * in the font by character code. The text pass writes every pixel of the picture, so the cursor
 * has to be drawn after it. Both passes find their place through the same row helper.
 */
#include "platform/vga/vga_raster.h"

#include <algorithm>

namespace platform::vga {
namespace {

constexpr int kGlyphColumns = 8;

// Line-graphics codes whose eighth column runs on into the ninth.
bool RepeatsEighthColumn(std::uint8_t code) { return code >= 0xC0 && code <= 0xDF; }

std::uint32_t* PixelRow(Pixels pixels, int column, int row, int line) {
  const auto y = static_cast<std::size_t>(row * pc::kGlyphLines + line);
  const auto x = static_cast<std::size_t>(column * pc::kCellWidthPx);
  return &pixels[y * pc::kVgaWidthPx + x];
}

void RasteriseCell(std::uint8_t code, std::uint8_t attribute, FontBytes font, int column, int row,
                   Pixels pixels) {
  // The low four bits pick the foreground, the high four the background: 1Fh is colour 15 on
  // colour 1.
  const std::uint32_t foreground = pc::kVgaPalette[attribute & 0x0F];
  const std::uint32_t background = pc::kVgaPalette[attribute >> 4];
  for (int line = 0; line < pc::kGlyphLines; ++line) {
    const std::uint8_t bits = font[std::size_t{code} * pc::kGlyphLines + std::size_t(line)];
    std::uint32_t* out = PixelRow(pixels, column, row, line);
    // Bit 7 is the leftmost pixel.
    for (int x = 0; x < kGlyphColumns; ++x) out[x] = (bits & (0x80 >> x)) ? foreground : background;
    out[kGlyphColumns] = RepeatsEighthColumn(code) && (bits & 0x01) ? foreground : background;
  }
}

std::uint8_t AttributeAt(TextScreenBytes screen, int column, int row) {
  return screen[pc::CellOffset(column, row) + 1];
}

}  // namespace

void RasteriseTextScreen(TextScreenBytes screen, FontBytes font, Pixels pixels) {
  for (int row = 0; row < pc::kRows; ++row) {
    for (int column = 0; column < pc::kColumns; ++column) {
      const std::size_t offset = pc::CellOffset(column, row);
      RasteriseCell(screen[offset], screen[offset + 1], font, column, row, pixels);
    }
  }
}

void RasteriseCursor(TextScreenBytes screen, TextCursor cursor, Pixels pixels) {
  const std::uint32_t foreground =
      pc::kVgaPalette[AttributeAt(screen, cursor.column, cursor.row) & 0x0F];
  // Clamped to the cell's last line; a larger end would run into the row below or, on the bottom
  // row, past the pixels.
  const int last_line = std::min(cursor.end_line, pc::kGlyphLines - 1);
  for (int line = cursor.start_line; line <= last_line; ++line) {
    std::uint32_t* out = PixelRow(pixels, cursor.column, cursor.row, line);
    std::fill(out, out + kGlyphColumns, foreground);
  }
}

}  // namespace platform::vga
