#include "platform/window/display_loss.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/program_name.h"

namespace platform::window {
namespace {

// Built on first use, so either caller may come first.
std::function<void()>& Ending() {
  static std::function<void()> end;
  return end;
}

int OnLostConnection(Display*) {
  if (Ending()) Ending()();
  return 0;  // Xlib then ends the program itself
}

// SDL wakes its own wait with an event sent to the window on a second connection; the
// server may take it after the window was destroyed at the end. Nothing was lost then.
bool IsWakeUpOfAGoneWindow(const XErrorEvent& error) {
  return error.error_code == BadWindow && error.request_code == X_SendEvent;
}

int OnXError(Display* display, XErrorEvent* error) {
  if (IsWakeUpOfAGoneWindow(*error)) return 0;
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "%s: X error: %s (request %d)\n", ProgramName().c_str(), text,
               error->request_code);
  return 0;
}

}  // namespace

void HearXErrors() { XSetErrorHandler(OnXError); }

void SetLostDisplayEnding(std::function<void()> end) { Ending() = std::move(end); }

void HearLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") XSetIOErrorHandler(OnLostConnection);
}

}  // namespace platform::window
