// The 720x400 picture (RGB bytes, as render_screen's PNG holds it) at a host's
// size through the shared scaling, as the page must show it (RGBA bytes).
//   picture_scale_check <picture.rgb> <width> <height> <out.rgba>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/vga/picture_scale.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: picture_scale_check <picture.rgb> <width> <height> <out.rgba>\n");
    return 2;
  }
  namespace pc = platform::pc;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<unsigned char> rgb((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
  std::vector<std::uint32_t> picture(std::size_t{pc::kVgaWidthPx} * pc::kVgaHeightPx);
  if (rgb.size() != picture.size() * 3) {
    std::fprintf(stderr, "%s: not a 720x400 RGB picture\n", argv[1]);
    return 1;
  }
  for (std::size_t at = 0; at < picture.size(); ++at) {
    picture[at] =
        std::uint32_t{rgb[3 * at]} << 16 | std::uint32_t{rgb[3 * at + 1]} << 8 | rgb[3 * at + 2];
  }
  const platform::vga::PictureScaler scaler(std::stoi(argv[2]), std::stoi(argv[3]));
  std::vector<std::uint8_t> rgba(std::size_t{4} * static_cast<std::size_t>(scaler.width()) *
                                 static_cast<std::size_t>(scaler.height()));
  scaler.Scale(platform::vga::Pixels(picture.data(), picture.size()), rgba);
  std::ofstream out(argv[4], std::ios::binary);
  out.write(reinterpret_cast<const char*>(rgba.data()), static_cast<std::streamsize>(rgba.size()));
  return out ? 0 : 1;
}
