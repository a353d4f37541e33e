#include "frame/sheet_screen.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "data/pack_file.h"
#include "data/sheet.h"
#include "screen/font.h"
#include "screen/primitives.h"
#include "screen/status_row.h"
#include "text/now_next.h"
#include "text/view.h"

namespace frame {
namespace {

namespace pc = platform::pc;

void PaintZones(core::Program& program) {
  screen::FillArea(program, 0, 7, 79, 23, pc::kWhite, pc::kBlue);  // text window
  screen::FillArea(program, 0, 0, 79, 6, screen::kBannerForeground, screen::kBannerBackground);
  screen::PaintSpan(program, 0, 24, 80, pc::kBlack, pc::kLightGrey);  // status row
}

// A pack file's sheet counts its own lines; the module's trailer bounds only the built-in
// one's, as it always has (and, where the module was made for it, says the same).
void TakeLineCount(core::Program& program) {
  if (program.Sheet != data::BuiltInSheet())
    program.LineCount = static_cast<std::uint16_t>(program.Sheet->LineCount());
}

void ShowNewerSheet(core::Program& program, data::Sheet sheet) {
  program.NewerSheet = std::make_unique<const data::Sheet>(std::move(sheet));
  program.Sheet = program.NewerSheet.get();
  program.Venue = data::WithPackVenue(program.Venue, program.Sheet->venue);
  program.StatusNoteMs = 0;
  DrawSheet(program);
  screen::DrawStatusRow(program);
  TakeSheetText(program);
  program.TopLine =
      static_cast<std::int16_t>(std::min<int>(program.TopLine, text::LastTopLine(program)));
  text::DrawPage(program);
  if (!program.DialogBackground) return;
  // The dialog closes onto the newer sheet, never onto the old one.
  const platform::ScreenMemory memory = program.platform.video.Screen();
  std::copy(memory.begin(), memory.end(), program.DialogBackground->begin());
  program.DrawOpenDialog();
}

}  // namespace

void DrawSheet(core::Program& program) {
  PaintZones(program);
  screen::LoadScreenFont(program);
  screen::DrawBanner(program);
  text::StartNowNextLine(program);
}

void TakeSheetText(core::Program& program) {
  TakeLineCount(program);
  program.TextBase = program.Sheet->text;
}

void ShowPackFile(core::Program& program, std::span<const std::uint8_t> bytes) {
  std::variant<data::Sheet, std::string> read = data::ReadPackFile(bytes);
  if (const std::string* why = std::get_if<std::string>(&read))
    return screen::ShowStatusNote(program, "The newer pack file is not shown: " + *why);
  ShowNewerSheet(program, std::move(std::get<data::Sheet>(read)));
}

}  // namespace frame
