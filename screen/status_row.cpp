#include "screen/status_row.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "data/sheet.h"
#include "screen/primitives.h"

namespace screen {
namespace {

namespace pc = platform::pc;

constexpr std::uint16_t kRow = pc::kRows - 1;

void BlankRow(core::Program& program) {
  for (std::uint16_t column = 0; column < pc::kColumns; ++column)
    PutCharAt(program, column, kRow, ' ');
}

// The row as the screen now has it goes under an open dialog too, which would otherwise
// bring back the row it covered when it closes.
void KeepUnderDialog(core::Program& program) {
  if (!program.DialogBackground) return;
  const platform::ScreenMemory memory = program.platform.video.Screen();
  const std::size_t first = CellOffset(0, kRow);
  std::copy(memory.begin() + first, memory.begin() + first + pc::kRowBytes,
            program.DialogBackground->begin() + first);
}

}  // namespace

void DrawStatusRow(core::Program& program) {
  BlankRow(program);
  WriteTextAt(program, 0, kRow, data::Text(*program.Sheet, data::StatusTextId(*program.Sheet)));
  KeepUnderDialog(program);
}

void ShowStatusNote(core::Program& program, std::string_view note) {
  std::vector<std::uint8_t> codes;
  for (const char letter : note) {
    const std::optional<std::uint8_t> code =
        data::UnicodeToCode(program.Sheet->code_page, static_cast<unsigned char>(letter));
    if (code && letter >= ' ' && letter < 0x7F && codes.size() < pc::kColumns)
      codes.push_back(*code);
  }
  BlankRow(program);
  WriteTextAt(program, 0, kRow, codes);
  KeepUnderDialog(program);
  program.StatusNoteMs = kStatusNoteMs;
}

}  // namespace screen
