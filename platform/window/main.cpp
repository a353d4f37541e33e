// wpinfo-vga: the viewer in an SDL window that draws the VGA text mode.

#include <SDL2/SDL.h>

#include <cstdio>
#include <span>
#include <variant>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/installed_music.h"
#include "platform/music/player.h"
#include "platform/options/command_line.h"
#include "platform/posix_files.h"
#include "platform/process_start.h"
#include "platform/processor.h"
#include "platform/window/window_platform.h"
#include "sound/settings.h"

int main(int argc, char** argv) {
  using namespace platform;
  constexpr ProgramNames kNames{WPINFO_NAME "-vga", WPINFO_NAME,
                                "in a window that draws the VGA text mode"};
  const char* const* const arguments = argv;
  const auto answered =
      AnswerArguments(std::span(arguments + 1, arguments + argc), kNames, stdout, stderr);
  if (const int* code = std::get_if<int>(&answered)) return *code;
  const options::Arguments& read = std::get<options::Arguments>(answered);
  PrepareProcess();
  // Breaks are ours to handle: the music stopped and the window closed first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  window::HearBreaks();

  MusicFileFinder music_file(WPINFO_NAME, sound::kMusicFileName);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  const auto player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  window::SdlWindow sdl_window;
  window::WindowVideo video(sdl_window);
  window::WindowConsole console(*player, sdl_window);
  window::WindowKeyboard keyboard(video, sdl_window, console);
  ScreenHeap heap;
  Platform machine{processor, video, keyboard, files, console, music, heap};
  core::Program program(machine, *data::BuiltInSheet());
  program.Venue = options::VenueMode(read, program.Sheet->venue);
  console.Exit(frame::RunProgram(program));
}
