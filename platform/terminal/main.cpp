// wpinfo: the viewer on a colour terminal.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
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
#include "platform/terminal/terminal.h"
#include "sound/settings.h"

// Turns the command line into an exit code or a sheet to show, then builds the machine and runs
// the viewer on it. One Terminal serves as display, keyboard and console, so screen memory, key
// waits and exit share its state. The parts live on main's stack and refer to one another, so each
// is declared before those that take it.
int main(int argc, char** argv) {
  using namespace platform;
  const char* const* const arguments = argv;
  auto started =
      StartDesktopProgram(std::span(arguments + 1, arguments + argc), "", "in a terminal");
  if (const int* code = std::get_if<int>(&started)) return *code;
  const DesktopStart& start = std::get<DesktopStart>(started);
  PrepareProcess();
  MusicFileFinder music_file(start.name, sound::kMusicFileName);
  const std::unique_ptr<MusicPlayer> player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  // Takes the player itself, to pause it while the job is stopped and stop it on exit.
  terminal::Terminal terminal(*player);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  ScreenHeap heap;
  PackFileWatcher pack_file(start.search, start.shown);
  SayAtExitWhyNotFollowed(pack_file, start.program);
  terminal.Follow(pack_file);
  SystemClock clock;
  Platform machine{processor, terminal, terminal, files, terminal, music, heap, clock, &pack_file};
  core::Program program(machine, start.shown.sheet());
  program.Venue = data::WithPackVenue(start.read.venue, program.Sheet->venue);
  // Exit ends the process through std::exit, so the destructors of main's locals do not run; it
  // gives the terminal back itself.
  terminal.Exit(frame::RunProgram(program));
}
