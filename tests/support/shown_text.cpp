#include "support/shown_text.h"

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/terminal/cells.h"

namespace testing_support {

void AppendUtf8(std::string& into, char32_t letter) {
  if (letter < 0x80) {
    into += static_cast<char>(letter);
  } else if (letter < 0x800) {
    into += static_cast<char>(0xC0 | (letter >> 6));
    into += static_cast<char>(0x80 | (letter & 0x3F));
  } else if (letter < 0x10000) {
    into += static_cast<char>(0xE0 | (letter >> 12));
    into += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (letter & 0x3F));
  } else {
    into += static_cast<char>(0xF0 | (letter >> 18));
    into += static_cast<char>(0x80 | ((letter >> 12) & 0x3F));
    into += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
    into += static_cast<char>(0x80 | (letter & 0x3F));
  }
}

std::string ShownCodes(std::span<const std::uint8_t> codes) {
  std::string text;
  for (const std::uint8_t code : codes) {
    AppendUtf8(text, platform::terminal::CellCharacter(code, data::kMazovia));
  }
  return text;
}

std::string ShownTextLine(int index) {
  return ShownCodes(data::InfoText().subspan(static_cast<std::size_t>(index) * data::kTextColumns,
                                             data::kTextColumns));
}

}  // namespace testing_support
