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

int main(int argc, char** argv) {
  using namespace platform;
  constexpr std::string_view kSuffix = "-vga";
  const std::filesystem::path executable = RunningProgram();
  const std::string name = OwnName(executable, kSuffix);
  const std::string program_name = name + std::string(kSuffix);
  const ProgramNames names{program_name, name, "in a window that draws the VGA text mode"};
  SetProgramName(names.program);
  const auto about = [&](const options::Arguments& read) {
    return AboutPack({name, executable, read.pack, data::BuiltInSheet()});
  };
  const char* const* const arguments = argv;
  const auto answered =
      AnswerArguments(std::span(arguments + 1, arguments + argc), names, about, stdout, stderr);
  if (const int* code = std::get_if<int>(&answered)) return *code;
  const options::Arguments& read = std::get<options::Arguments>(answered);
  const PackSearch search{name, executable, read.pack, data::BuiltInSheet()};
  const auto pack = LoadPack(search, names.program, stderr);
  if (const int* code = std::get_if<int>(&pack)) return *code;
  PrepareProcess();
  // Breaks are ours to handle: the music stopped and the window closed first.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  window::HearBreaks();

  MusicFileFinder music_file(name, sound::kMusicFileName);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  const auto player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  window::SdlWindow sdl_window(name);
  window::WindowVideo video(sdl_window);
  window::WindowConsole console(*player, sdl_window);
  window::WindowKeyboard keyboard(video, sdl_window, console);
  ScreenHeap heap;
  const ShownPack& shown = std::get<ShownPack>(pack);
  PackFileWatcher pack_file(search, shown);
  SayAtExitWhyNotFollowed(pack_file, names.program);
  keyboard.Follow(pack_file);
  SystemClock clock;
  Platform machine{processor, video, keyboard, files, console, music, heap, clock, &pack_file};
  core::Program program(machine, shown.sheet());
  program.Venue = data::WithPackVenue(read.venue, program.Sheet->venue);
  console.Exit(frame::RunProgram(program));
}
