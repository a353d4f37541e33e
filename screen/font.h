#pragma once
// The screen font with the Polish letters, the ROM font, and the banner.

#include "frame/program.h"

namespace screen {

void LoadScreenFont(frame::Program& program);
void RestoreRomFont(frame::Program& program);
void DrawBanner(frame::Program& program);

}  // namespace screen
