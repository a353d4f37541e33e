// wpinfo-web: the viewer in a web page, on a canvas that draws the VGA text mode.

#include <emscripten.h>

#include <span>
#include <string>
#include <string_view>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/music/player.h"
#include "platform/options/venue_options.h"
#include "platform/processor.h"
#include "platform/web/web_platform.h"

namespace {

using namespace platform;

// The machine of the one program the page runs, for the page's events.
web::WebVideo* video = nullptr;
web::WebKeyboard* keyboard = nullptr;
core::Program* program = nullptr;

// Where the page writes the name of a key pressed (KeyboardEvent.key, UTF-8); as page.js has it.
char key_name[32];

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* wpinfo_web_key_name() { return key_name; }

// A keydown of the page: 0 not ours, 1 queued for the viewer, 2 full screen.
EMSCRIPTEN_KEEPALIVE int wpinfo_web_key_down(const char* key, int shift, int ctrl, int alt) {
  if (keyboard == nullptr) return 0;
  const KeyModifiers modifiers{.shift = shift != 0, .ctrl = ctrl != 0, .alt = alt != 0};
  return static_cast<int>(keyboard->KeyDown(key, modifiers));
}

EMSCRIPTEN_KEEPALIVE void wpinfo_web_tap(int column, int row) {
  if (keyboard != nullptr) keyboard->Tap(column, row);
}

EMSCRIPTEN_KEEPALIVE void wpinfo_web_swipe(int rows) {
  if (keyboard != nullptr) keyboard->Swipe(rows);
}

// What the core shows, for the page's tests: screen memory, then the font.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_screen() {
  return video != nullptr ? video->Screen().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_font() {
  return video != nullptr ? video->font().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int wpinfo_web_top_line() {
  return program != nullptr ? program->TopLine : -1;
}
EMSCRIPTEN_KEEPALIVE int wpinfo_web_sound_device() {
  return program != nullptr ? program->SoundDevice : -1;
}

}  // extern "C"

// The arguments are the page's URL parameters, as page.js turns them into options.
int main(int argc, char** argv) {
  HostProcessor processor;
  web::WebFiles files;
  const auto music = music::MakeMusicPlayer();
  web::WebVideo web_video;
  web::WebConsole console(*music);
  web::WebKeyboard web_keyboard(web_video);
  ScreenHeap heap;
  Platform machine{processor, web_video, web_keyboard, files, console, *music, heap};
  core::Program web_program(machine);
  video = &web_video;
  keyboard = &web_keyboard;
  program = &web_program;
  const char* const* const arguments = argv;
  const options::VenueArguments venue =
      options::ReadVenueArguments(std::span(arguments, static_cast<std::size_t>(argc)).subspan(1));
  if (!venue.error.empty()) {
    console.Write("wpinfo-web: " + venue.error + "\n");
    console.Exit(options::kExitUsage);
  }
  web_program.Venue = venue.mode;
  console.Exit(frame::RunProgram(web_program));
}
