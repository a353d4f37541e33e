// Draws the viewer's screen as the window target shows it, to a PNG file:
// the banner, 17 lines of the text from a given line, the status row.
//   render_screen <output.png> [top line]

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/window/vga_raster.h"

namespace {

using platform::window::kVgaHeight;
using platform::window::kVgaWidth;

constexpr std::size_t kWindowRows = 17;
constexpr std::size_t kFirstTextRow = 7;
constexpr std::size_t kStatusRow = 24;
// The start-up's colours: banner, text window, status row.
constexpr std::uint8_t kBannerColours = 0x78;
constexpr std::uint8_t kTextColours = 0x1F;
constexpr std::uint8_t kStatusColours = 0x70;
constexpr auto kStatusText =
    data::Mazovia(u8"         góra, dół, prawo, lewo, PgUp, PgDn, Home, End; F1 - informacja");

using Screen = std::array<std::uint8_t, platform::kScreenBytes>;

void PutRow(Screen& screen, std::size_t row, std::span<const std::uint8_t> codes,
            std::uint8_t colours) {
  for (std::size_t column = 0; column < data::kTextColumns; ++column) {
    const std::size_t cell = row * data::kTextColumns + column;
    screen[2 * cell] = column < codes.size() ? codes[column] : ' ';
    screen[2 * cell + 1] = colours;
  }
}

Screen ViewerScreen(std::size_t top_line) {
  Screen screen{};
  const auto banner = data::BannerBlock();
  for (std::size_t row = 0; row < data::kBannerRows; ++row) {
    PutRow(screen, row, banner.subspan(row * data::kTextColumns, data::kTextColumns),
           kBannerColours);
  }
  const auto text = data::InfoText();
  for (std::size_t k = 0; k < kWindowRows; ++k) {
    PutRow(screen, kFirstTextRow + k,
           text.subspan((top_line + k) * data::kTextColumns, data::kTextColumns), kTextColours);
  }
  PutRow(screen, kStatusRow, kStatusText.view(), kStatusColours);
  return screen;
}

bool WritePng(const char* path, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = pixels[i] >> 16;
    rgb[3 * i + 1] = pixels[i] >> 8;
    rgb[3 * i + 2] = pixels[i];
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kVgaWidth;
  image.height = kVgaHeight;
  image.format = PNG_FORMAT_RGB;
  if (png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr)) return true;
  std::cerr << path << ": " << image.message << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: render_screen <output.png> [top line]\n";
    return 2;
  }
  char* end = nullptr;
  const long requested = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc == 3 && (end == argv[2] || *end != '\0')) {
    std::cerr << "render_screen: the top line must be a number\n";
    return 2;
  }
  // As far as the viewer can go: the last page.
  const long last_top = static_cast<long>(data::kTextLines - kWindowRows);
  const auto top_line = static_cast<std::size_t>(std::clamp(requested, 0L, last_top));

  const Screen screen = ViewerScreen(top_line);
  std::vector<std::uint32_t> pixels(kVgaWidth * kVgaHeight);
  platform::window::RasteriseTextScreen(screen, data::ScreenFont(),
                                        platform::window::Pixels(pixels.data(), pixels.size()));
  return WritePng(argv[1], pixels) ? 0 : 1;
}
