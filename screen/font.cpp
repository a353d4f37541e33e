#include "screen/font.h"

#include <cstddef>

#include "data/blocks.h"
#include "screen/primitives.h"

namespace screen {

void LoadScreenFont(core::Program& program) {
  program.platform.video.LoadUserFont(data::ScreenFont());
}

void RestoreRomFont(core::Program& program) { program.platform.video.LoadRomFont(); }

// Characters only: the banner takes the colours already on rows 0-6.
void DrawBanner(core::Program& program) {
  const auto banner = data::BannerBlock();
  for (std::size_t cell = 0; cell < banner.size(); ++cell) {
    PutCharAt(program, static_cast<std::uint16_t>(cell % platform::pc::kColumns),
              static_cast<std::uint16_t>(cell / platform::pc::kColumns), banner[cell]);
  }
}

}  // namespace screen
