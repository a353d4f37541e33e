#include "platform/window/window_platform.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/window/keys.h"

namespace platform::window {
namespace {

// How often a wait for a key looks for a break signal.
constexpr int kSignalPollMs = 50;

volatile std::sig_atomic_t break_signalled = 0;

void NoteBreak(int) { break_signalled = 1; }

}  // namespace

void InstallBreakHandlers() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal_number, NoteBreak);
}

WindowVideo::WindowVideo(SdlWindow& window) : window_(window) {}

std::uint8_t WindowVideo::ReadDisplayCombination() {
  if (const auto reason = window_.Open()) {
    std::fprintf(stderr, "wpinfo-vga: no window: %s\n", reason->c_str());
    return pc::kNoDisplay;
  }
  return pc::kVgaColourDisplay;
}

void WindowVideo::SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  mode_.SetCursorShape(start_line, end_line);
}

void WindowVideo::LoadUserFont(FontBytes font) { mode_.LoadUserFont(font); }

void WindowVideo::LoadRomFont() { mode_.LoadRomFont(); }

void WindowVideo::Present() { window_.Present(mode_); }

void WindowVideo::PresentIfChanged() {
  if (mode_.TakeChanged()) Present();
}

void WindowConsole::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void WindowConsole::Exit(int code) {
  music_.Stop();
  window_.Close();
  SDL_Quit();
  std::fflush(stdout);
  std::exit(code);
}

std::uint8_t WindowKeyboard::ReadKey() {
  if (!window_.is_open()) return pc::kEsc;
  WaitForKey(std::nullopt);
  if (closed_) return pc::kEsc;
  const std::uint8_t code = queue_.front();
  queue_.pop_front();
  return code;
}

bool WindowKeyboard::WaitForKeyWithin(std::uint32_t timeout_ms) {
  if (!window_.is_open()) return true;
  return WaitForKey(DeadlineIn(timeout_ms));
}

bool WindowKeyboard::WaitForKey(std::optional<Deadline> deadline) {
  video_.PresentIfChanged();
  for (;;) {
    EndOnBreak();
    if (closed_ || !queue_.empty()) return true;
    const int left_ms = deadline ? MillisecondsUntil(*deadline) : kSignalPollMs;
    if (left_ms == 0) return false;
    const int wait_ms = std::min(kSignalPollMs, left_ms);
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, wait_ms)) Handle(event);
  }
}

// Events other than keys still count: a close or a resize waiting in the queue.
void WindowKeyboard::Flush() {
  SDL_Event event;
  while (window_.is_open() && SDL_PollEvent(&event)) Handle(event);
  queue_.clear();
}

void WindowKeyboard::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT: {
      if (std::exchange(text_replaced_, false)) break;
      const std::vector<std::uint8_t> codes = TranslateText(event.text.text);
      queue_.insert(queue_.end(), codes.begin(), codes.end());
      break;
    }
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      video_.Present();
      break;
    default:
      break;
  }
}

void WindowKeyboard::HandleKeyDown(const SDL_KeyboardEvent& key) {
  const KeyPress press = TranslateKeyDown(key.keysym);
  text_replaced_ = press.replaces_text;  // its text input, if any, comes next
  switch (press.action) {
    case KeyPress::Action::kCodes:
      queue_.insert(queue_.end(), press.codes.begin(), press.codes.end());
      break;
    case KeyPress::Action::kBreak:
      break_signalled = 1;
      break;
    case KeyPress::Action::kToggleFullScreen:
      if (!key.repeat) window_.ToggleFullScreen();
      break;
    case KeyPress::Action::kNone:
      break;
  }
}

void WindowKeyboard::HandleWindowEvent(const SDL_WindowEvent& window_event) {
  switch (window_event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      video_.Present();
      break;
    default:
      break;
  }
}

void WindowKeyboard::EndOnBreak() {
  if (break_signalled) console_.Exit(pc::kExitBreak);
}

}  // namespace platform::window
