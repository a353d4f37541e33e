// wpinfo: the viewer on a colour terminal.

#include <cstdio>
#include <memory>
#include <span>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/installed_music.h"
#include "platform/music/player.h"
#include "platform/options/command_line.h"
#include "platform/options/venue_options.h"
#include "platform/posix_files.h"
#include "platform/process_start.h"
#include "platform/processor.h"
#include "platform/terminal/terminal.h"
#include "sound/settings.h"

int main(int argc, char** argv) {
  using namespace platform;
  constexpr ProgramNames kNames{WPINFO_NAME, WPINFO_NAME, "in a terminal"};
  // A value here is the exit code of a run that the arguments alone settle, so it ends before
  // music or terminal exists.
  if (const auto answered =
          AnswerArguments(std::span(argv + 1, argv + argc), kNames, stdout, stderr)) {
    return *answered;
  }
  const core::VenueMode venue = options::VenueModeOrExit(argc, argv);
  PrepareProcess();
  MusicFileFinder music_file(WPINFO_NAME, sound::kMusicFileName);
  const std::unique_ptr<MusicPlayer> player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  // Keeps a reference to the player, so the player is declared first; below, this one object
  // serves as display, keyboard and console.
  terminal::Terminal terminal(*player);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  ScreenHeap heap;
  Platform machine{processor, terminal, terminal, files, terminal, music, heap};
  core::Program program(machine);
  program.Venue = venue;
  // Does not return: it stops the music, releases the screen and calls std::exit, which runs no
  // destructors for the locals above.
  terminal.Exit(frame::RunProgram(program));
}
