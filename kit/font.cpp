#include "kit/font.h"

#include "platform/pc.h"

namespace kit {

std::optional<std::vector<std::uint8_t>> ConvertFont(const std::optional<std::string>& file,
                                                     const Settings& settings, Faults& faults) {
  if (file) {
    if (file->size() != platform::pc::kFontBytes) {
      faults.Add(kFontFile, 1, 1,
                 "an 8x16 font is 4096 bytes; this file has " + std::to_string(file->size()));
      return std::nullopt;
    }
    return std::vector<std::uint8_t>(file->begin(), file->end());
  }
  if (settings.code_page != "mazovia" && settings.code_page != "cp437") {
    faults.Add(kSettingsFile, 1, 1,
               "code page " + settings.code_page +
                   " needs a font.f16 drawn in it; the project's font is Mazovia");
  }
  return std::nullopt;
}

}  // namespace kit
