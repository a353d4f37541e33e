#include "screen/primitives.h"

#include <algorithm>
#include <string_view>

namespace screen {
namespace {

platform::ScreenMemory Memory(frame::Program& program) { return program.platform.video.Screen(); }

void SaveSlot(frame::Program& program, frame::ScreenSlot& slot) {
  // The heap for the screen slots is the one exhausted resource that ends the program.
  if (!program.platform.heap.Take(platform::kScreenBytes)) {
    program.platform.console.Write("Error 203: heap overflow\r\n");
    program.platform.console.Exit(203);
  }
  slot = std::make_unique<std::array<std::uint8_t, platform::kScreenBytes>>();
  const platform::ScreenMemory memory = Memory(program);
  std::copy(memory.begin(), memory.end(), slot->begin());
}

void RestoreSlot(frame::Program& program, frame::ScreenSlot& slot) {
  std::copy(slot->begin(), slot->end(), Memory(program).begin());
  slot.reset();
  program.platform.heap.Give(platform::kScreenBytes);
}

}  // namespace

void PutCharAt(frame::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t character) {
  Memory(program)[CellOffset(column, row)] = character;
}

void PutAttrAt(frame::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t attribute) {
  Memory(program)[CellOffset(column, row) + 1] = attribute;
}

void WriteTextAt(frame::Program& program, std::uint16_t column, std::uint16_t row, Text text) {
  const platform::ScreenMemory memory = Memory(program);
  std::uint16_t offset = CellOffset(column, row);
  for (const std::uint8_t character : text) {
    memory[offset] = character;
    offset = static_cast<std::uint16_t>(offset + 2);
  }
}

void PaintSpan(frame::Program& program, std::uint8_t first_column, std::uint8_t row,
               std::uint8_t count, std::uint8_t foreground, std::uint8_t background) {
  const auto last = static_cast<std::uint8_t>(first_column + count - 1);
  if (first_column > last) return;
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  for (std::uint8_t column = first_column;; ++column) {
    PutAttrAt(program, column, row, attribute);
    if (column == last) break;
  }
}

void FillArea(frame::Program& program, std::uint8_t first_column, std::uint8_t first_row,
              std::uint8_t last_column, std::uint8_t last_row, std::uint8_t foreground,
              std::uint8_t background) {
  if (first_row > last_row) return;
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  for (std::uint8_t row = first_row;; ++row) {
    if (first_column <= last_column) {
      for (std::uint8_t column = first_column;; ++column) {
        PutCharAt(program, column, row, ' ');
        PutAttrAt(program, column, row, attribute);
        if (column == last_column) break;
      }
    }
    if (row == last_row) break;
  }
}

std::uint8_t ReadKey(frame::Program& program) { return program.platform.keyboard.ReadKey(); }

void FlushKeyboard(frame::Program& program) { program.platform.keyboard.Flush(); }

void HideCursor(frame::Program& program) {
  constexpr std::uint8_t kCursorOff = 0x20;  // bit 5 of the start line
  program.platform.video.SetCursorShape(kCursorOff, 0);
}

void RestoreCursor(frame::Program& program) { program.platform.video.SetCursorShape(6, 7); }

void SaveDialogBackground(frame::Program& program) { SaveSlot(program, program.DialogBackground); }
void RestoreDialogBackground(frame::Program& program) {
  RestoreSlot(program, program.DialogBackground);
}
void SaveUserScreen(frame::Program& program) { SaveSlot(program, program.UserScreen); }
void RestoreUserScreen(frame::Program& program) { RestoreSlot(program, program.UserScreen); }

}  // namespace screen
