#pragma once
// The scrolling view of the information text in rows 7-23.

#include <cstdint>
#include <span>

#include "frame/program.h"

namespace text {

inline constexpr int kPageLines = 17;
inline constexpr int kFirstRow = 7;
inline constexpr int kLineCodes = 80;

// The number of lines the view scrolls through and the export writes: LineCount
// when it lies between a page and the lines in TextBase, otherwise the whole text,
// so that no count from the music file reaches a line outside the text.
int EffectiveLineCount(const frame::Program& program);
// The 80 codes of line `index` of the text, read in place.
std::span<const std::uint8_t> TextLine(const frame::Program& program, int index);

void DrawPage(frame::Program& program);
void ScrollDown(frame::Program& program);
void ScrollUp(frame::Program& program);
void PageDown(frame::Program& program);
void PageUp(frame::Program& program);
void GoEnd(frame::Program& program);
void GoHome(frame::Program& program);

}  // namespace text
