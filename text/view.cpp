#include "text/view.h"

namespace text {

// Lands with the view.
void DrawPage(frame::Program&) {}
void ScrollDown(frame::Program&) {}
void ScrollUp(frame::Program&) {}
void PageDown(frame::Program&) {}
void PageUp(frame::Program&) {}
void GoEnd(frame::Program&) {}
void GoHome(frame::Program&) {}

}  // namespace text
