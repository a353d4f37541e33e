// wpinfo-vga: the viewer in an SDL window that draws the VGA text mode.

#include <SDL2/SDL.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/program.h"
#include "data/sheet.h"
#include "data/venue.h"
#include "frame/startup.h"
#include "platform/installed_music.h"
#include "platform/music/player.h"
#include "platform/options/command_line.h"
#include "platform/pack_file/pack_file_finder.h"
#include "platform/pack_watch/pack_watch.h"
#include "platform/posix_files.h"
#include "platform/process_start.h"
#include "platform/processor.h"
#include "platform/program_name.h"
#include "platform/system_clock.h"
#include "platform/window/window_platform.h"
#include "sound/settings.h"

// Returns only when the start-up step already yields an exit code. Otherwise the run ends in
// console.Exit, which calls std::exit, so the objects below are not destroyed on the way out.
int main(int argc, char** argv) {
  using namespace platform;
  const char* const* const arguments = argv;
  auto started = StartDesktopProgram(std::span(arguments + 1, arguments + argc), "-vga",
                                     "in a window that draws the VGA text mode");
  if (const int* code = std::get_if<int>(&started)) return *code;
  const DesktopStart& start = std::get<DesktopStart>(started);
  PrepareProcess();
  // Breaks are ours to handle: the music stopped and the window closed first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  window::HearBreaks();

  MusicFileFinder music_file(start.name, sound::kMusicFileName);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  const auto player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  // No window yet: WindowVideo opens it when the program asks which display is present, so a
  // failure there is reported as no display.
  window::SdlWindow sdl_window(start.name);
  window::WindowVideo video(sdl_window);
  // Takes the player itself, not the file wrapper, since all it needs is to stop the sound. Its
  // constructor also registers the ending for a lost display, which captures this object.
  window::WindowConsole console(*player, sdl_window);
  window::WindowKeyboard keyboard(video, sdl_window, console);
  ScreenHeap heap;
  PackFileWatcher pack_file(start.search, start.shown);
  SayAtExitWhyNotFollowed(pack_file, start.program);
  // Starts a detached thread that keeps a reference to pack_file whenever there is a descriptor to
  // poll, so pack_file has to live until the process ends.
  keyboard.Follow(pack_file);
  SystemClock clock;
  Platform machine{processor, video, keyboard, files, console, music, heap, clock, &pack_file};
  core::Program program(machine, start.shown.sheet());
  program.Venue = data::WithPackVenue(start.read.venue, program.Sheet->venue);
  console.Exit(frame::RunProgram(program));
}
