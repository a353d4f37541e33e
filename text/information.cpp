#include "text/information.h"

#include <array>
#include <cstdint>

#include "data/codepage.h"
#include "screen/dialog.h"
#include "screen/primitives.h"

namespace text {
namespace {

constexpr std::uint8_t kInnerWidth = 40;
constexpr std::uint8_t kInnerHeight = 9;

constexpr auto kTitle = data::Mazovia(u8"Informacja");
// The trailing spaces give each group one length, so that centring lines it up;
// the leading spaces line up the colons of the credits.
constexpr auto kExportKey = data::Mazovia(u8"F2  - zapis informacji do pliku ");
constexpr auto kSoundKey = data::Mazovia(u8"F3  - ekran konfiguracji dźwięku");
constexpr auto kEscKey = data::Mazovia(u8"ESC - wyjście z programu        ");
constexpr auto kAuthors = data::Mazovia(u8"Autorzy:");
constexpr auto kCodeCredit = data::Mazovia(u8"Kod i tekst: Tiska / Velto Design");
constexpr auto kMusicCredit = data::Mazovia(u8"     Muzyka: Kelbo / Durnavel    ");
constexpr auto kPlayerCredit = data::Mazovia(u8"    ModPlay: Lein T. Hob         ");

struct DialogLine {
  std::int8_t row_offset;
  screen::Text text;
};

// Offsets 0 and 4 stay blank.
constexpr std::array<DialogLine, 7> kLines = {{
    {1, kExportKey.view()},
    {2, kSoundKey.view()},
    {3, kEscKey.view()},
    {5, kAuthors.view()},
    {6, kCodeCredit.view()},
    {7, kMusicCredit.view()},
    {8, kPlayerCredit.view()},
}};

}  // namespace

void ShowInformation(core::Program& program) {
  screen::SaveDialogBackground(program);
  screen::DrawDialog(program, kInnerWidth, kInnerHeight, kTitle.view());
  for (const DialogLine& line : kLines)
    screen::WriteDialogLine(program, line.row_offset, line.text);
  // Any key closes it; of an extended key only the first code is taken. At a venue
  // the idle time does too, so that the text scrolls on.
  if (screen::WaitForReaderKey(program)) screen::ReadKey(program);
  screen::RestoreDialogBackground(program);
}

}  // namespace text
