/*
 * Turns codes one by one into the characters their terminal cells show, joined as UTF-8.
 */
#include "support/shown_text.h"

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/terminal/cells.h"
#include "support/default_sheet.h"

namespace testing_support {

std::string ShownCodes(std::span<const std::uint8_t> codes) {
  std::string text;
  for (const std::uint8_t code : codes) {
    text += data::EncodeUtf8(platform::terminal::CellCharacter(code, data::kMazovia));
  }
  return text;
}

std::string ShownTextLine(int index) {
  return ShownCodes(testing_support::BuiltInText().subspan(
      static_cast<std::size_t>(index) * data::kTextColumns, data::kTextColumns));
}

}  // namespace testing_support
