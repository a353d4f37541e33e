/*
 * Checks the machine, then takes over the screen, runs the command loop and gives the screen back.
 * A machine that fails either check gets the pack's closing line and leaves before the screen is
 * saved or drawn on, so it skips the shutdown.
 */
#include "frame/startup.h"

#include <string>

#include "data/sheet.h"
#include "frame/command_loop.h"
#include "frame/machine_check.h"
#include "frame/sheet_screen.h"
#include "frame/venue.h"
#include "screen/font.h"
#include "screen/primitives.h"
#include "sound/configure.h"
#include "sound/music.h"
#include "sound/settings.h"
#include "text/now_next.h"
#include "text/view.h"

namespace frame {
namespace {

namespace pc = platform::pc;

// An empty line, the pack's closing line and another empty line.
std::string Rejection(const data::Sheet& sheet) { return "\r\n" + sheet.rejection + "\r\n\r\n"; }

void StartUp(core::Program& program) {
  screen::HideCursor(program);
  screen::SaveUserScreen(program);
  DrawSheet(program);
  screen::WriteTextAt(program, 0, 24,
                      data::Text(*program.Sheet, data::StatusTextId(*program.Sheet)));
  program.MusicAvailable = 1;
  sound::LoadSettings(program);
  // After LoadSettings, so that a pack file's sheet has the last word on its line count.
  TakeSheetText(program);
  program.TopLine = 0;
  text::DrawPage(program);
  // False only in venue mode with no device stored or named: the sound then stays unconfigured.
  if (ChooseVenueDevice(program)) sound::ConfigureSound(program);
}

void ShutDown(core::Program& program) {
  if (program.MusicAvailable == 1 && program.SoundDevice != pc::kNoDevice)
    sound::MusicStop(program);
  // Without this the user's restored text would show in the sheet's font.
  screen::RestoreRomFont(program);
  screen::RestoreCursor(program);
  screen::RestoreUserScreen(program);
}

}  // namespace

int RunProgram(core::Program& program) {
  if (program.ShowPackFile == nullptr) program.ShowPackFile = ShowPackFile;  // a main's own
  program.CpuOk = HasCpu286(program);
  program.VgaOk = HasVga(program);
  if (program.CpuOk != 1 || program.VgaOk != 1) {
    program.platform.console.Write(Rejection(*program.Sheet));
    return pc::kExitNormal;
  }
  StartUp(program);
  RunCommandLoop(program);
  ShutDown(program);
  return pc::kExitNormal;
}

}  // namespace frame
