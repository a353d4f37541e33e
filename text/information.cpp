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
// With a timetable its key comes before Esc's, and every line after them a row lower.
constexpr std::array<DialogLine, 5> kTimetableKeyLines = {{
    {1, data::TextId::kExportKey},
    {2, data::TextId::kSoundKey},
    {3, data::TextId::kTimetableKey},
    {4, data::TextId::kEscKey},
    {6, data::TextId::kAuthors},
}};

// No screen operation is given an empty text.
void WriteLineUnlessEmpty(core::Program& program, std::int8_t row_offset, screen::Text text) {
  if (!text.empty()) screen::WriteDialogLine(program, row_offset, text);
}

void DrawInformation(core::Program& program) {
  const bool timetable = data::HasTimetable(*program.Sheet);
  const std::span<const DialogLine> lines =
      timetable ? std::span<const DialogLine>(kTimetableKeyLines) : kKeyLines;
  const std::int8_t lower = timetable ? 1 : 0;
  screen::DrawDialog(program, data::kInformationWidth,
                     static_cast<std::uint8_t>(data::kInformationHeight + lower),
                     data::Text(*program.Sheet, data::TextId::kInformationTitle));
  for (const DialogLine& line : lines)
    WriteLineUnlessEmpty(program, line.row_offset, data::Text(*program.Sheet, line.text));
  auto row_offset = static_cast<std::int8_t>(kFirstCreditOffset + lower);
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
