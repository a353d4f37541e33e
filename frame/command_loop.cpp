#include "frame/command_loop.h"

#include <cstdint>

#include "screen/primitives.h"
#include "sound/configure.h"
#include "text/export.h"
#include "text/information.h"
#include "text/view.h"

namespace frame {
namespace {

constexpr std::uint8_t kEsc = 27;

enum ScanCode : std::uint8_t {
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
};

void Dispatch(Program& program, std::uint8_t scan_code) {
  switch (scan_code) {
    case kF1: text::ShowInformation(program); break;
    case kF2: text::ExportText(program); break;
    case kF3:
      program.SoundDevice = 255;
      sound::ConfigureSound(program);
      break;
    case kHome: text::GoHome(program); break;
    case kUp: text::ScrollUp(program); break;
    case kPageUp: text::PageUp(program); break;
    case kEnd: text::GoEnd(program); break;
    case kDown: text::ScrollDown(program); break;
    case kPageDown: text::PageDown(program); break;
    default: break;
  }
}

}  // namespace

void RunCommandLoop(Program& program) {
  std::uint8_t key_code;
  do {
    key_code = screen::ReadKey(program);
    if (key_code == 0) {
      key_code = screen::ReadKey(program);
      Dispatch(program, key_code);
    }
    // An extended key whose scan code is 27 ends the loop as Esc does.
  } while (key_code != kEsc);
}

}  // namespace frame
