/*
 * Moves a 17-row window over text stored as consecutive 80-code lines, with TopLine holding the
 * index of the line shown on the first row. Each movement limits and stores the new TopLine before
 * it touches the screen. Jumps then redraw through DrawPage, while one-line steps shift the rows
 * already in screen memory and write just the uncovered line, so they need the window to still
 * show the old position.
 */
#include "text/view.h"

#include <algorithm>
#include <cstring>

#include "screen/primitives.h"

namespace text {
namespace {

constexpr int kLastRow = kFirstRow + kPageLines - 1;
constexpr std::size_t kWindowStart = kFirstRow * platform::pc::kRowBytes;
// Rows 8-23 moved up, or rows 7-22 moved down: 2,560 bytes, attributes included.
constexpr std::size_t kScrollBytes = (kPageLines - 1) * platform::pc::kRowBytes;

int TextLines(const core::Program& program) {
  // The division drops an unfinished last line: 165 codes count as 2 lines.
  return static_cast<int>(program.TextBase.size() / kLineCodes);
}

// The highest TopLine: the one that puts the last line on row 23.
int LastTopLine(const core::Program& program) {
  // 606 lines give 589; a text shorter than a page gives 0, so it cannot scroll.
  return std::max(0, EffectiveLineCount(program) - kPageLines);
}

void WriteLine(core::Program& program, int index, int row) {
  screen::WriteTextAt(program, 0, static_cast<std::uint16_t>(row), TextLine(program, index));
}

// Row 7 in screen memory; the one-line steps move rows there in one block.
std::uint8_t* WindowMemory(core::Program& program) {
  return program.platform.video.Screen().data() + kWindowStart;
}

void SetTopLine(core::Program& program, int top_line) {
  program.TopLine = static_cast<std::int16_t>(top_line);
}

}  // namespace

int EffectiveLineCount(const core::Program& program) {
  const int text_lines = TextLines(program);
  const int line_count = program.LineCount;
  return line_count >= kPageLines && line_count <= text_lines ? line_count : text_lines;
}

std::span<const std::uint8_t> TextLine(const core::Program& program, int index) {
  // `index` must be below the number of whole lines, since subspan does not check its range.
  return program.TextBase.subspan(static_cast<std::size_t>(index) * kLineCodes, kLineCodes);
}

void DrawPage(core::Program& program) {
  // A 10-line text fills rows 7 to 16 and leaves the rows below as they were.
  const int shown = std::min(kPageLines, TextLines(program) - program.TopLine);
  for (int k = 0; k < shown; ++k) WriteLine(program, program.TopLine + k, kFirstRow + k);
}

void ScrollDown(core::Program& program) {
  if (program.TopLine >= LastTopLine(program)) return;
  SetTopLine(program, program.TopLine + 1);
  std::uint8_t* const window = WindowMemory(program);
  // Source and target overlap, which memmove allows and memcpy does not.
  std::memmove(window, window + platform::pc::kRowBytes, kScrollBytes);
  WriteLine(program, program.TopLine + kPageLines - 1, kLastRow);
}

void ScrollUp(core::Program& program) {
  if (program.TopLine <= 0) return;
  SetTopLine(program, program.TopLine - 1);
  std::uint8_t* const window = WindowMemory(program);
  std::memmove(window + platform::pc::kRowBytes, window, kScrollBytes);
  WriteLine(program, program.TopLine, kFirstRow);
}

void PageDown(core::Program& program) {
  // With 589 as the highest position, a page down from 580 stops at 589, not 597.
  SetTopLine(program, std::min(program.TopLine + kPageLines, LastTopLine(program)));
  DrawPage(program);
}

void PageUp(core::Program& program) {
  SetTopLine(program, std::max(program.TopLine - kPageLines, 0));
  DrawPage(program);
}

void GoEnd(core::Program& program) {
  SetTopLine(program, LastTopLine(program));
  DrawPage(program);
}

void GoHome(core::Program& program) {
  SetTopLine(program, 0);
  DrawPage(program);
}

}  // namespace text
