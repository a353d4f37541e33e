/*
 * Swaps Xlib's handler for a broken display connection for one that runs a stored ending, and only
 * when SDL's current video driver is x11.
 */
#include "platform/window/display_loss.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <string_view>
#include <utility>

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

}  // namespace

void SetLostDisplayEnding(std::function<void()> end) { Ending() = std::move(end); }

void HearLostDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string_view(driver) == "x11") XSetIOErrorHandler(OnLostConnection);
}

}  // namespace platform::window
