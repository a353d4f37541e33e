/*
 * Runs one operation for each extended key until Esc. On every turn the venue's scrolling gets
 * control first; when it returns, a key is read and, if extended, its scan code picks the
 * operation, which works on the shared program state. Plain keys other than Esc do nothing.
 */
#include "frame/command_loop.h"

#include <cstdint>

#include "frame/venue.h"
#include "screen/primitives.h"
#include "sound/configure.h"
#include "text/export.h"
#include "text/information.h"
#include "text/timetable_dialog.h"
#include "text/view.h"

namespace frame {
namespace {

namespace pc = platform::pc;

void Dispatch(core::Program& program, std::uint8_t scan_code) {
  switch (scan_code) {
    case pc::kF1:
      text::ShowInformation(program);
      break;
    case pc::kF2:
      text::ExportText(program);
      break;
    case pc::kF4:
      // Checked at each press, since a newer pack file may have replaced the sheet; without a
      // timetable F4 does nothing.
      if (data::HasTimetable(*program.Sheet)) text::ShowTimetable(program);
      break;
    case pc::kF3:
      // Drops the present device, so that ConfigureSound starts with none chosen.
      program.SoundDevice = pc::kNoDevice;
      sound::ConfigureSound(program);
      break;
    case pc::kHome:
      text::GoHome(program);
      break;
    case pc::kUp:
      text::ScrollUp(program);
      break;
    case pc::kPageUp:
      text::PageUp(program);
      break;
    case pc::kEnd:
      text::GoEnd(program);
      break;
    case pc::kDown:
      text::ScrollDown(program);
      break;
    case pc::kPageDown:
      text::PageDown(program);
      break;
    default:
      break;
  }
}

}  // namespace

void RunCommandLoop(core::Program& program) {
  std::uint8_t key_code;
  do {
    ShowUntilKey(program);
    key_code = screen::ReadKey(program);
    if (key_code == pc::kExtendedKey) {
      key_code = screen::ReadKey(program);
      Dispatch(program, key_code);
    }
    // An extended key whose scan code is 27 ends the loop as Esc does.
  } while (key_code != pc::kEsc);
}

}  // namespace frame
