/*
 * Turns a cell's code and attribute into a character and colours that a terminal can show. The
 * attribute splits into a foreground and a background nibble, and the depth picks the mapping:
 * palette RGB, nearest xterm-256 entry, or ANSI numbers. The nearest entries are worked out at
 * compile time, so a cell at 256 colours costs just table lookups.
 */
#include "platform/terminal/cells.h"

#include "platform/pc.h"

namespace platform::terminal {
namespace {

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr short kFirstCube = 16;
constexpr short kFirstGrey = 232;

bool IsControl(char32_t letter) { return letter < 0x20 || (letter >= 0x7F && letter < 0xA0); }

constexpr int Red(std::uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
constexpr int Green(std::uint32_t rgb) { return static_cast<int>((rgb >> 8) & 0xFF); }
constexpr int Blue(std::uint32_t rgb) { return static_cast<int>(rgb & 0xFF); }

constexpr int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  const int red = Red(a) - Red(b), green = Green(a) - Green(b), blue = Blue(a) - Blue(b);
  return red * red + green * green + blue * blue;
}

constexpr std::uint32_t EntryRgb(short colour) {
  if (colour >= kFirstGrey) {
    // 232 gives grey 8 and 255 gives 238, so pure black and white come from the cube.
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (colour - kFirstGrey));
    return grey << 16 | grey << 8 | grey;
  }
  // Colours 16-231 are a 6x6x6 cube, red changing slowest: 110 gives 94, so levels 2, 3, 4 and RGB
  // 135, 175, 215.
  const auto cube = static_cast<std::size_t>(colour - kFirstCube);
  return static_cast<std::uint32_t>(kCubeLevels[cube / 36] << 16 | kCubeLevels[cube / 6 % 6] << 8 |
                                    kCubeLevels[cube % 6]);
}

constexpr short NearestEntry(std::uint32_t rgb) {
  short best = kFirstCube;
  for (short colour = kFirstCube; colour < 256; ++colour) {
    // Strictly nearer, so that a tie keeps the lower number.
    if (DistanceSquared(EntryRgb(colour), rgb) < DistanceSquared(EntryRgb(best), rgb)) {
      best = colour;
    }
  }
  return best;
}

// Found by the compiler: the search over 240 entries, even once, took a
// noticeable part of the time to the first screen.
constexpr std::array<short, 16> kNearestToVga = [] {
  std::array<short, 16> table{};
  for (std::size_t colour = 0; colour < table.size(); ++colour) {
    table[colour] = NearestEntry(pc::kVgaPalette[colour]);
  }
  return table;
}();

short Colour256(std::uint8_t vga_colour) { return kNearestToVga[vga_colour & 0x0F]; }

}  // namespace

char32_t CellCharacter(std::uint8_t code, const FontTable& font) {
  if (code == 0x00 || code == 0x20 || code == 0xFF) return U' ';
  const char32_t letter = font[code];
  return IsControl(letter) ? U' ' : letter;
}

ColourDepth DepthForColours(int colours) {
  if (colours >= 256) return ColourDepth::k256;
  if (colours >= 16) return ColourDepth::k16;
  return ColourDepth::k8;
}

short AnsiColour(std::uint8_t vga_colour) {
  const int low = vga_colour & 0x07;
  // Bits 0 and 2 trade places: VGA 1 (blue) gives 4, and VGA 12 (bright red) gives 9.
  const int swapped = ((low & 1) << 2) | (low & 2) | ((low & 4) >> 2);
  return static_cast<short>((vga_colour & 0x08) | swapped);
}

// `colour` has to be 16 or more: a lower one would wrap the cube index to a huge value.
std::uint32_t Xterm256Rgb(short colour) { return EntryRgb(colour); }

short NearestXterm256(std::uint32_t rgb) { return NearestEntry(rgb); }

TerminalColours ColoursForAttribute(std::uint8_t attribute, ColourDepth depth) {
  const auto foreground = static_cast<std::uint8_t>(attribute & 0x0F);
  const auto background = static_cast<std::uint8_t>(attribute >> 4);
  switch (depth) {
    case ColourDepth::kDirect:
      return {static_cast<int>(pc::kVgaPalette[foreground]),
              static_cast<int>(pc::kVgaPalette[background]), false};
    case ColourDepth::k256:
      return {Colour256(foreground), Colour256(background), false};
    case ColourDepth::k16:
      return {AnsiColour(foreground), AnsiColour(background), false};
    case ColourDepth::k8:
      break;
  }
  // Eight colours have no bright half: foreground 14 becomes 3 with bold, while a bright
  // background loses its bright bit.
  return {AnsiColour(foreground & 0x07), AnsiColour(background & 0x07), (foreground & 0x08) != 0};
}

}  // namespace platform::terminal
