// Draws the viewer's screen as the window target shows it, to a PNG file:
// the banner, 17 lines of the text from a given line, the status row, as the
// program itself draws them; the build's own pack, or the pack file --pack names.
//   render_screen [--pack FILE] <output.png> [top line]
// Or the sound dialog over the first page:
//   render_screen [--pack FILE] <output.png> --sound-dialog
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
#include <string>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "data/sheet.h"
#include "frame/startup.h"
#include "platform/headless/headless.h"
#include "platform/vga/vga_raster.h"
#include "tools/pack_argument.h"

namespace {

constexpr int kVgaHeight = platform::pc::kVgaHeightPx;
constexpr int kVgaWidth = platform::pc::kVgaWidthPx;

using Screen = std::array<std::uint8_t, platform::pc::kScreenBytes>;

struct Shown {
  Screen screen;
  std::vector<std::uint8_t> font;
};

// Runs the viewer itself on the headless machine, without a music file, types `keys`
// and takes what it shows at the first wait once they are read (a timetable's minutes
// add waits of their own).
Shown ViewerScreen(const data::Sheet& sheet, const std::vector<std::uint8_t>& keys) {
  platform::headless::HeadlessMachine machine;
  machine.keyboard.keys.assign(keys.begin(), keys.end());
  Shown shown{};
  bool taken = false;
  machine.keyboard.on_key_wait = [&] {
    if (taken || machine.keyboard.keys_read != keys.size()) return;
    shown = {machine.video.screen, machine.video.loaded_font};
    taken = true;
  };
  core::Program program(machine.platform, sheet);
  frame::RunProgram(program);
  return shown;
}

// After `top_line` presses of Down.
Shown ScrolledScreen(const data::Sheet& sheet, std::size_t top_line) {
  std::vector<std::uint8_t> keys;
  for (std::size_t press = 0; press < top_line; ++press)
    keys.insert(keys.end(), {0, platform::pc::kDown});
  return ViewerScreen(sheet, keys);
}

// F3 on the first page: the sound dialog as it asks.
Shown SoundDialogScreen(const data::Sheet& sheet) {
  return ViewerScreen(sheet, {0, platform::pc::kF3});
}

bool WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels) {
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
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) return true;
  std::cerr << path << ": " << image.message << '\n';
  return false;
}

std::optional<Shown> ReadMemory(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  Shown shown{};
  shown.font.resize(platform::pc::kFontBytes);
  file.read(reinterpret_cast<char*>(shown.screen.data()), shown.screen.size());
  file.read(reinterpret_cast<char*>(shown.font.data()),
            static_cast<std::streamsize>(shown.font.size()));
  if (!file || file.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return shown;
}

int Render(const std::string& path, const Shown& shown) {
  std::vector<std::uint32_t> pixels(kVgaWidth * kVgaHeight);
  platform::vga::RasteriseTextScreen(
      shown.screen, platform::FontBytes(shown.font.data(), platform::pc::kFontBytes),
      platform::vga::Pixels(pixels.data(), pixels.size()));
  return WritePng(path, pixels) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::optional<platform::ShownPack> pack = tools::TakePack(args, "render_screen");
  if (!pack) return 2;
  const std::size_t count = args.size();
  if (count < 1 || count > 3 || (count == 3 && args[1] != "--memory")) {
    std::cerr << "usage: render_screen [--pack FILE] <output.png> [top line | --sound-dialog | "
                 "--memory <file>]\n";
    return 2;
  }
  const std::string output(args[0]);
  if (count == 2 && args[1] == "--sound-dialog")
    return Render(output, SoundDialogScreen(pack->sheet()));
  if (count == 3) {
    const std::optional<Shown> shown = ReadMemory(std::string(args[2]));
    if (!shown) {
      std::cerr << "render_screen: " << args[2] << " is not " << platform::pc::kScreenBytes
                << " bytes of screen and " << platform::pc::kFontBytes << " of font\n";
      return 1;
    }
    return Render(output, *shown);
  }
  const std::string line = count == 2 ? std::string(args[1]) : "0";
  char* end = nullptr;
  const long requested = std::strtol(line.c_str(), &end, 10);
  if (end == line.c_str() || *end != '\0') {
    std::cerr << "render_screen: the top line must be a number\n";
    return 2;
  }
  // As far as the viewer can go: the last page.
  const long text_lines = static_cast<long>(pack->sheet().LineCount());
  const long last_top = std::max(0L, text_lines - 17);
  const auto top_line = static_cast<std::size_t>(std::clamp(requested, 0L, last_top));

  return Render(output, ScrolledScreen(pack->sheet(), top_line));
}
