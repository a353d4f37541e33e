#pragma once
// Screen and keyboard primitives: cells, runs and rectangles written straight
// into screen memory, keys, the cursor and the two screen slots.

#include <cstdint>
#include <span>

#include "frame/program.h"

namespace screen {

// A text of the program: 1 to 255 Mazovia codes.
using Text = std::span<const std::uint8_t>;

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kRowBytes = 2 * kColumns;

// Codes as ReadKey gives them: plain keys by their code, extended keys as 0
// and then one of the scan codes.
enum KeyCode : std::uint8_t {
  kExtendedKey = 0,
  kEnter = 13,
  kEsc = 27,
};

enum ScanCode : std::uint8_t {
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
};

// foreground + 16 x background, the low byte kept.
constexpr std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>(16 * background + foreground);
}

// 2 x (80 x row + column), in 16 bits.
constexpr std::uint16_t CellOffset(std::uint16_t column, std::uint16_t row) {
  return static_cast<std::uint16_t>(2 * (kColumns * row + column));
}

void PutCharAt(frame::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t character);
void PutAttrAt(frame::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t attribute);
void WriteTextAt(frame::Program& program, std::uint16_t column, std::uint16_t row, Text text);
void PaintSpan(frame::Program& program, std::uint8_t first_column, std::uint8_t row,
               std::uint8_t count, std::uint8_t foreground, std::uint8_t background);
void FillArea(frame::Program& program, std::uint8_t first_column, std::uint8_t first_row,
              std::uint8_t last_column, std::uint8_t last_row, std::uint8_t foreground,
              std::uint8_t background);

std::uint8_t ReadKey(frame::Program& program);
void FlushKeyboard(frame::Program& program);

void HideCursor(frame::Program& program);
void RestoreCursor(frame::Program& program);

void SaveDialogBackground(frame::Program& program);
void RestoreDialogBackground(frame::Program& program);
void SaveUserScreen(frame::Program& program);
void RestoreUserScreen(frame::Program& program);

}  // namespace screen
