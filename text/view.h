#pragma once
// The scrolling view of the information text in rows 7-23.

#include <cstdint>
#include <span>

#include "core/program.h"

namespace text {

inline constexpr int kPageLines = 17;
inline constexpr int kFirstRow = 7;
inline constexpr int kLineCodes = 80;

// The number of lines the view scrolls through and the export writes: LineCount
// when it lies between a page and the lines in TextBase, otherwise the whole text,
// so that no count from the music file reaches a line outside the text.
int EffectiveLineCount(const core::Program& program);
// The highest TopLine: the one that puts the last line on row 23.
int LastTopLine(const core::Program& program);
// The 80 codes of line `index` of the text, read in place.
std::span<const std::uint8_t> TextLine(const core::Program& program, int index);

void DrawPage(core::Program& program);
void ScrollDown(core::Program& program);
void ScrollUp(core::Program& program);
void PageDown(core::Program& program);
void PageUp(core::Program& program);
void GoEnd(core::Program& program);
void GoHome(core::Program& program);

}  // namespace text
