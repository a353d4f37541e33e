#pragma once
// The screen font with the Polish letters, the ROM font, and the banner.

#include "core/program.h"

namespace screen {

void LoadScreenFont(core::Program& program);
void RestoreRomFont(core::Program& program);
void DrawBanner(core::Program& program);

}  // namespace screen
