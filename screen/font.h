#pragma once
// The sheet's screen font, the ROM font, and the sheet's banner.

#include "core/program.h"

namespace screen {

void LoadScreenFont(core::Program& program);
void RestoreRomFont(core::Program& program);
void DrawBanner(core::Program& program);

}  // namespace screen
