#include "text/information.h"

#include <array>
#include <cstdint>

#include "data/sheet.h"
#include "screen/dialog.h"
#include "screen/primitives.h"

namespace text {
namespace {

struct DialogLine {
  std::int8_t row_offset;
  data::TextId text;
};

// Offsets 0 and 4 stay blank; the credits follow the authors' heading.
constexpr std::array<DialogLine, 4> kKeyLines = {{
    {1, data::TextId::kExportKey},
    {2, data::TextId::kSoundKey},
    {3, data::TextId::kEscKey},
    {5, data::TextId::kAuthors},
}};
constexpr std::int8_t kFirstCreditOffset = 6;

// No screen operation is given an empty text.
void WriteLineUnlessEmpty(core::Program& program, std::int8_t row_offset, screen::Text text) {
  if (!text.empty()) screen::WriteDialogLine(program, row_offset, text);
}

void DrawInformation(core::Program& program) {
  screen::DrawDialog(program, data::kInformationWidth, data::kInformationHeight,
                     data::Text(*program.Sheet, data::TextId::kInformationTitle));
  for (const DialogLine& line : kKeyLines)
    WriteLineUnlessEmpty(program, line.row_offset, data::Text(*program.Sheet, line.text));
  std::int8_t row_offset = kFirstCreditOffset;
  for (const data::CodedText credit : program.Sheet->credits)
    WriteLineUnlessEmpty(program, row_offset++, credit);
}

}  // namespace

void ShowInformation(core::Program& program) {
  screen::OpenDialog(program, [&program] { DrawInformation(program); });
  // Any key closes it; of an extended key only the first code is taken. At a venue
  // the idle time does too, so that the text scrolls on.
  if (screen::WaitForReaderKey(program)) screen::ReadKey(program);
  screen::CloseDialog(program);
}

}  // namespace text
