#pragma once
// What a cell of the screen memory looks like on a terminal: the character
// through the active font's table, the attribute as terminal colours.

#include <array>
#include <cstdint>

namespace platform::terminal {

using FontTable = std::array<char32_t, 256>;

// The character a code shows as: never a control character; 00h, 20h and FFh are blank.
char32_t CellCharacter(std::uint8_t code, const FontTable& font);

// How many colours the terminal has, as far as the mapping cares; kDirect takes
// any RGB value.
enum class ColourDepth { k8, k16, k256, kDirect };

ColourDepth DepthForColours(int colours);

// A VGA attribute as the terminal shows it: colour numbers (0xRRGGBB values at
// kDirect) and whether bold stands in for a bright foreground.
struct TerminalColours {
  int foreground;
  int background;
  bool bold;
  bool operator==(const TerminalColours&) const = default;
};

// No blink: attribute bit 7 is a bright background where the terminal has one.
TerminalColours ColoursForAttribute(std::uint8_t attribute, ColourDepth depth);

// The ANSI colour number of a VGA colour number 0-15 (red and blue swap places).
short AnsiColour(std::uint8_t vga_colour);

// The xterm-256 colour (16-255, the entries every such terminal shares) nearest to `rgb`.
short NearestXterm256(std::uint32_t rgb);

// The RGB value of xterm-256 colour 16-255.
std::uint32_t Xterm256Rgb(short colour);

}  // namespace platform::terminal
