#pragma once
// The scrolling view of the information text in rows 7-23.

#include "frame/program.h"

namespace text {

inline constexpr int kPageLines = 17;
inline constexpr int kFirstRow = 7;

void DrawPage(frame::Program& program);
void ScrollDown(frame::Program& program);
void ScrollUp(frame::Program& program);
void PageDown(frame::Program& program);
void PageUp(frame::Program& program);
void GoEnd(frame::Program& program);
void GoHome(frame::Program& program);

}  // namespace text
