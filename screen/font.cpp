#include "screen/font.h"

#include <cstddef>

#include "screen/primitives.h"

namespace screen {

void LoadScreenFont(core::Program& program) {
  program.platform.video.LoadUserFont(program.Sheet->font, program.Sheet->code_page);
}

void RestoreRomFont(core::Program& program) { program.platform.video.LoadRomFont(); }

// A plain banner takes the colours already on rows 0-6; a coloured one brings its own.
void DrawBanner(core::Program& program) {
  const auto& banner = program.Sheet->banner;
  const auto& colours = program.Sheet->banner_colours;
  for (std::size_t cell = 0; cell < banner.size(); ++cell) {
    const auto column = static_cast<std::uint16_t>(cell % platform::pc::kColumns);
    const auto row = static_cast<std::uint16_t>(cell / platform::pc::kColumns);
    PutCharAt(program, column, row, banner[cell]);
    if (!colours.empty()) PutAttrAt(program, column, row, colours[cell]);
  }
}

}  // namespace screen
