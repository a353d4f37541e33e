#include "platform/window/window_platform.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <utility>

#include "platform/program_name.h"
#include "platform/signals.h"
#include "platform/window/display_loss.h"
#include "platform/window/keys.h"

namespace platform::window {
namespace {

std::atomic<bool> break_heard = false;
Uint32 break_event = static_cast<Uint32>(-1);

// SDL's wait hears no pipe: this thread reads the signals and wakes it with an
// event, once, since the program then ends. The flag holds the break for a key
// wait that begins later, where SDL's queue did not exist yet and dropped the event.
void WakeOnBreakSignals() {
  for (;;) {
    pollfd signal_wait = {SignalEventFd(), POLLIN, 0};
    if (poll(&signal_wait, 1, -1) <= 0) continue;
    const std::vector<int> signals = TakeSignals();
    if (std::none_of(signals.begin(), signals.end(), IsBreakSignal)) continue;
    SDL_Event event = {};
    event.type = break_event;
    SDL_PushEvent(&event);
    break_heard = true;
    return;
  }
}

Uint32 pack_event = static_cast<Uint32>(-1);

// As the breaks' thread: SDL's wait hears no descriptor. An event pushed before SDL's queue
// exists is lost; the watcher's readiness, which each wait checks first, is not.
void WakeOnNewerPacks(PackFileWatcher& watcher) {
  for (;;) {
    pollfd folder_wait = {watcher.fd(), POLLIN, 0};
    if (poll(&folder_wait, 1, -1) <= 0 || !watcher.Check()) continue;
    SDL_Event event = {};
    event.type = pack_event;
    SDL_PushEvent(&event);
  }
}

}  // namespace

void HearBreaks() {
  CatchSignals();
  break_event = SDL_RegisterEvents(1);
  std::thread(WakeOnBreakSignals).detach();
}

WindowVideo::WindowVideo(SdlWindow& window) : window_(window) {}

std::uint8_t WindowVideo::ReadDisplayCombination() {
  if (const auto reason = window_.Open()) {
    std::fprintf(stderr, "%s: no window: %s\n", ProgramName().c_str(), reason->c_str());
    return pc::kNoDisplay;
  }
  HearLostDisplay();
  return pc::kVgaColourDisplay;
}

// A scroll at a venue's fastest pace changes the screen every millisecond: drawn each
// time, the picture cost more than a second of processor time a second.
void WindowVideo::PresentIfChanged() {
  if (mode().TakeChanged()) waiting_ = true;
  if (waiting_ && std::chrono::steady_clock::now() >= next_frame_) Present();
}

std::optional<Deadline> WindowVideo::FrameDue() const {
  if (!waiting_) return std::nullopt;
  return next_frame_;
}

void WindowVideo::Present() {
  window_.Present(mode());
  waiting_ = false;
  next_frame_ = std::chrono::steady_clock::now() + window_.FrameInterval();
}

void WindowConsole::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

WindowConsole::WindowConsole(MusicPlayer& music, SdlWindow& window)
    : music_(music), window_(window) {
  SetLostDisplayEnding([this] { EndForLostDisplay(); });
}

// Nothing of the window can be reached any more, nor closed: it goes with the
// connection. Nothing else may run on: a library's exit handler could reach the
// display again.
void WindowConsole::EndForLostDisplay() {
  std::fprintf(stderr, "%s: the display has gone\n", ProgramName().c_str());
  music_.Stop();
  std::fflush(stdout);
  std::_Exit(pc::kExitBreak);
}

// No SDL_Quit: the player's own thread started SDL's audio and may still be
// closing its output, and SDL's quit would wait on that for ever.
void WindowConsole::Exit(int code) {
  music_.Stop();
  window_.Close();
  std::fflush(stdout);
  std::exit(code);
}

std::uint8_t WindowKeyboard::ReadKey() {
  if (!window_.is_open()) return pc::kEsc;
  WaitForKey(std::nullopt, false);
  const std::uint8_t code = queue_.front();
  queue_.pop_front();
  return code;
}

bool WindowKeyboard::WaitForKeyWithin(std::uint32_t timeout_ms) {
  if (!window_.is_open()) return true;
  return WaitForKey(DeadlineIn(timeout_ms), false) == Woken::kKey;
}

Keyboard::Woken WindowKeyboard::WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) {
  if (!window_.is_open()) return Woken::kKey;
  std::optional<Deadline> deadline;
  if (timeout_ms) deadline = DeadlineIn(*timeout_ms);
  const Woken woken = WaitForKey(deadline, true);
  if (deadline) timeout_ms = static_cast<std::uint32_t>(MillisecondsUntil(*deadline));
  return woken;
}

void WindowKeyboard::Follow(PackFileWatcher& watcher) {
  watcher_ = &watcher;
  if (watcher.fd() < 0) return;
  pack_event = SDL_RegisterEvents(1);
  std::thread(WakeOnNewerPacks, std::ref(watcher)).detach();
}

// A picture that waits for its frame wakes the wait then, and is drawn.
Keyboard::Woken WindowKeyboard::WaitForKey(std::optional<Deadline> deadline, bool for_packs) {
  for (;;) {
    video_.PresentIfChanged();
    if (break_heard) EndOnBreak();
    if (!queue_.empty()) return Woken::kKey;
    if (for_packs && watcher_ != nullptr && watcher_->Ready()) return Woken::kNewerPack;
    if (deadline && MillisecondsUntil(*deadline) == 0) return Woken::kTimeOut;
    std::optional<Deadline> wake = video_.FrameDue();
    if (!wake || (deadline && *deadline < *wake)) wake = deadline;
    SDL_Event event;
    if (!wake) {
      if (SDL_WaitEvent(&event)) Handle(event);
    } else if (SDL_WaitEventTimeout(&event, MillisecondsUntil(*wake))) {
      Handle(event);
    }
  }
}

// Events other than keys still count: a close or a resize waiting in the queue.
void WindowKeyboard::Flush() {
  SDL_Event event;
  while (window_.is_open() && SDL_PollEvent(&event)) Handle(event);
  queue_.clear();
}

void WindowKeyboard::Handle(const SDL_Event& event) {
  if (event.type == break_event) EndOnBreak();
  switch (event.type) {
    case SDL_QUIT:
      EndOnClose();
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
      video_.Redraw();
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
      EndOnBreak();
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
      EndOnClose();
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      video_.Redraw();
      break;
    default:
      break;
  }
}

void WindowKeyboard::EndOnBreak() { console_.Exit(pc::kExitBreak); }

// Ended here, as Esc at the text would end it: an Esc for whatever waits for a key
// would answer a dialog instead (the sound dialog's Esc stores "no device").
void WindowKeyboard::EndOnClose() { console_.Exit(pc::kExitNormal); }

}  // namespace platform::window
