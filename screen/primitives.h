#pragma once
// Screen and keyboard primitives: cells, runs and rectangles written straight
// into screen memory, keys, the cursor and the two screen slots.

#include <cstdint>
#include <span>

#include "core/program.h"

namespace screen {

// A text of the program: 1 to 255 Mazovia codes.
using Text = std::span<const std::uint8_t>;

// foreground + 16 x background, the low byte kept.
constexpr std::uint8_t MakeAttribute(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>(16 * background + foreground);
}

// 2 x (80 x row + column), in 16 bits.
constexpr std::uint16_t CellOffset(std::uint16_t column, std::uint16_t row) {
  return static_cast<std::uint16_t>(platform::pc::CellOffset(column, row));
}

void PutCharAt(core::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t character);
void PutAttrAt(core::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t attribute);
void WriteTextAt(core::Program& program, std::uint16_t column, std::uint16_t row, Text text);
void PaintSpan(core::Program& program, std::uint8_t first_column, std::uint8_t row,
               std::uint8_t count, std::uint8_t foreground, std::uint8_t background);
void FillArea(core::Program& program, std::uint8_t first_column, std::uint8_t first_row,
              std::uint8_t last_column, std::uint8_t last_row, std::uint8_t foreground,
              std::uint8_t background);

std::uint8_t ReadKey(core::Program& program);
// Waits at most `timeout_ms`; true when a key waits for ReadKey.
bool WaitForKeyWithin(core::Program& program, std::uint32_t timeout_ms);
// Before the reader's key: true when ReadKey is to wait for it; false when the venue
// screen mode's idle time passed first and the mode takes the view back.
bool WaitForReaderKey(core::Program& program);
void FlushKeyboard(core::Program& program);

void HideCursor(core::Program& program);
void RestoreCursor(core::Program& program);

void SaveDialogBackground(core::Program& program);
void RestoreDialogBackground(core::Program& program);
void SaveUserScreen(core::Program& program);
void RestoreUserScreen(core::Program& program);

}  // namespace screen
