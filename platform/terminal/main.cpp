// wpinfo: the viewer on a colour terminal.

#include <memory>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/music/player.h"
#include "platform/options/venue_options.h"
#include "platform/posix_files.h"
#include "platform/process_start.h"
#include "platform/processor.h"
#include "platform/terminal/terminal.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  const core::VenueMode venue = platform::options::VenueModeOrExit(argc, argv);
  const std::unique_ptr<platform::MusicPlayer> music = platform::music::MakeMusicPlayer();
  platform::terminal::Terminal terminal(*music);
  platform::HostProcessor processor;
  platform::PosixFiles files;
  platform::ScreenHeap heap;
  platform::Platform machine{processor, terminal, terminal, files, terminal, *music, heap};
  core::Program program(machine);
  program.Venue = venue;
  terminal.Exit(frame::RunProgram(program));
}
