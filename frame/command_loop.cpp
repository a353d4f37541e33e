#include "frame/command_loop.h"

#include <cstdint>

#include "screen/primitives.h"
#include "sound/configure.h"
#include "text/export.h"
#include "text/information.h"
#include "text/view.h"

namespace frame {
namespace {

void Dispatch(Program& program, std::uint8_t scan_code) {
  switch (scan_code) {
    case screen::kF1:
      text::ShowInformation(program);
      break;
    case screen::kF2:
      text::ExportText(program);
      break;
    case screen::kF3:
      program.SoundDevice = 255;
      sound::ConfigureSound(program);
      break;
    case screen::kHome:
      text::GoHome(program);
      break;
    case screen::kUp:
      text::ScrollUp(program);
      break;
    case screen::kPageUp:
      text::PageUp(program);
      break;
    case screen::kEnd:
      text::GoEnd(program);
      break;
    case screen::kDown:
      text::ScrollDown(program);
      break;
    case screen::kPageDown:
      text::PageDown(program);
      break;
    default:
      break;
  }
}

}  // namespace

void RunCommandLoop(Program& program) {
  std::uint8_t key_code;
  do {
    key_code = screen::ReadKey(program);
    if (key_code == screen::kExtendedKey) {
      key_code = screen::ReadKey(program);
      Dispatch(program, key_code);
    }
    // An extended key whose scan code is 27 ends the loop as Esc does.
  } while (key_code != screen::kEsc);
}

}  // namespace frame
