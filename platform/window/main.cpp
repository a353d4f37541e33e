// wpinfo-vga: the viewer in an SDL window that draws the VGA text mode.

#include <SDL2/SDL.h>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/music/player.h"
#include "platform/options/venue_options.h"
#include "platform/posix_files.h"
#include "platform/process_start.h"
#include "platform/processor.h"
#include "platform/window/window_platform.h"

int main(int argc, char** argv) {
  using namespace platform;
  const core::VenueMode venue = options::VenueModeOrExit(argc, argv);
  PrepareProcess();
  // Breaks are ours to handle: the music stopped and the window closed first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  window::InstallBreakHandlers();

  HostProcessor processor;
  PosixFiles files;
  const auto music = music::MakeMusicPlayer();
  window::SdlWindow sdl_window;
  window::WindowVideo video(sdl_window);
  window::WindowConsole console(*music, sdl_window);
  window::WindowKeyboard keyboard(video, sdl_window, console);
  ScreenHeap heap;
  Platform machine{processor, video, keyboard, files, console, *music, heap};
  core::Program program(machine);
  program.Venue = venue;
  console.Exit(frame::RunProgram(program));
}
