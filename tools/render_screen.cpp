// Draws the viewer's screen as the window target shows it, to a PNG file:
// the banner, 17 lines of the text from a given line, the status row, as the
// program itself draws them.
//   render_screen <output.png> [top line]
// Or the sound dialog over the first page:
//   render_screen <output.png> --sound-dialog
// Or any screen another target reports: 4000 bytes of screen memory, then the
// 4096 bytes of the font it is shown with.
//   render_screen <output.png> --memory <screen and font file>

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "data/sheet.h"
#include "frame/startup.h"
#include "platform/headless/headless.h"
#include "platform/vga/vga_raster.h"

namespace {

constexpr int kVgaHeight = platform::pc::kVgaHeightPx;
constexpr int kVgaWidth = platform::pc::kVgaWidthPx;

using Screen = std::array<std::uint8_t, platform::pc::kScreenBytes>;

struct Shown {
  Screen screen;
  std::vector<std::uint8_t> font;
};

// Runs the viewer itself on the headless machine, without a music file, types `keys`
// and takes what it shows at the wait for the key after them.
Shown ViewerScreen(const std::vector<std::uint8_t>& keys, std::size_t waits_before) {
  platform::headless::HeadlessMachine machine;
  machine.keyboard.keys.assign(keys.begin(), keys.end());
  Shown shown{};
  std::size_t waits = 0;
  machine.keyboard.on_key_wait = [&] {
    if (waits++ == waits_before) shown = {machine.video.screen, machine.video.loaded_font};
  };
  core::Program program(machine.platform, *data::BuiltInSheet());
  frame::RunProgram(program);
  return shown;
}

// After `top_line` presses of Down.
Shown ScrolledScreen(std::size_t top_line) {
  std::vector<std::uint8_t> keys;
  for (std::size_t press = 0; press < top_line; ++press)
    keys.insert(keys.end(), {0, platform::pc::kDown});
  return ViewerScreen(keys, 2 * top_line);
}

// F3 on the first page: the sound dialog as it asks.
Shown SoundDialogScreen() { return ViewerScreen({0, platform::pc::kF3}, 2); }

bool WritePng(const char* path, const std::vector<std::uint32_t>& pixels) {
  std::vector<std::uint8_t> rgb(pixels.size() * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    rgb[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
    rgb[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
    rgb[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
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

std::optional<Shown> ReadMemory(const char* path) {
  std::ifstream file(path, std::ios::binary);
  Shown shown{};
  shown.font.resize(platform::pc::kFontBytes);
  file.read(reinterpret_cast<char*>(shown.screen.data()), shown.screen.size());
  file.read(reinterpret_cast<char*>(shown.font.data()),
            static_cast<std::streamsize>(shown.font.size()));
  if (!file || file.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return shown;
}

int Render(const char* path, const Shown& shown) {
  std::vector<std::uint32_t> pixels(kVgaWidth * kVgaHeight);
  platform::vga::RasteriseTextScreen(
      shown.screen, platform::FontBytes(shown.font.data(), platform::pc::kFontBytes),
      platform::vga::Pixels(pixels.data(), pixels.size()));
  return WritePng(path, pixels) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4 || (argc == 4 && std::string_view(argv[2]) != "--memory")) {
    std::cerr
        << "usage: render_screen <output.png> [top line | --sound-dialog | --memory <file>]\n";
    return 2;
  }
  if (argc == 3 && std::string_view(argv[2]) == "--sound-dialog")
    return Render(argv[1], SoundDialogScreen());
  if (argc == 4) {
    const std::optional<Shown> shown = ReadMemory(argv[3]);
    if (!shown) {
      std::cerr << "render_screen: " << argv[3] << " is not " << platform::pc::kScreenBytes
                << " bytes of screen and " << platform::pc::kFontBytes << " of font\n";
      return 1;
    }
    return Render(argv[1], *shown);
  }
  char* end = nullptr;
  const long requested = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
  if (argc == 3 && (end == argv[2] || *end != '\0')) {
    std::cerr << "render_screen: the top line must be a number\n";
    return 2;
  }
  // As far as the viewer can go: the last page.
  const long text_lines = static_cast<long>(data::BuiltInSheet()->LineCount());
  const long last_top = std::max(0L, text_lines - 17);
  const auto top_line = static_cast<std::size_t>(std::clamp(requested, 0L, last_top));

  return Render(argv[1], ScrolledScreen(top_line));
}
