// wpinfo: the viewer on a colour terminal.

#include <cstdio>
#include <memory>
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
#include "platform/terminal/terminal.h"
#include "sound/settings.h"

int main(int argc, char** argv) {
  using namespace platform;
  constexpr ProgramNames kNames{WPINFO_NAME, WPINFO_NAME, "in a terminal"};
  const char* const* const arguments = argv;
  const auto answered =
      AnswerArguments(std::span(arguments + 1, arguments + argc), kNames, stdout, stderr);
  if (const int* code = std::get_if<int>(&answered)) return *code;
  const options::Arguments& read = std::get<options::Arguments>(answered);
  PrepareProcess();
  MusicFileFinder music_file(WPINFO_NAME, sound::kMusicFileName);
  const std::unique_ptr<MusicPlayer> player = music::MakeMusicPlayer();
  MusicFilePlayer music(*player, music_file);
  terminal::Terminal terminal(*player);
  HostProcessor processor;
  PosixFiles posix_files;
  MusicFileFiles files(posix_files, music_file);
  ScreenHeap heap;
  Platform machine{processor, terminal, terminal, files, terminal, music, heap};
  core::Program program(machine, *data::BuiltInSheet());
  program.Venue = options::VenueMode(read, program.Sheet->venue);
  terminal.Exit(frame::RunProgram(program));
}
