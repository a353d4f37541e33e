/*
 * Accepts a font by its size alone; a missing file gives none without a fault, a wrong size none
 * with one, and SheetOf then takes a built-in font.
 */
#include "kit/font.h"

#include "platform/pc.h"

namespace kit {

std::optional<std::vector<std::uint8_t>> ConvertFont(const std::optional<std::string>& file,
                                                     Faults& faults) {
  if (file) {
    if (file->size() != platform::pc::kFontBytes) {
      faults.Add(kFontFile, 1, 1,
                 "an 8x16 font is 4096 bytes; this file has " + std::to_string(file->size()));
      return std::nullopt;
    }
    return std::vector<std::uint8_t>(file->begin(), file->end());
  }
  return std::nullopt;
}

}  // namespace kit
