#pragma once
// The PC services of the window target: screen memory and font drawn in the
// SDL window, keys from its events, the console and the end of the program.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/pack_watch/pack_watch.h"
#include "platform/platform.h"
#include "platform/vga/text_mode.h"
#include "platform/wait_time.h"
#include "platform/window/sdl_window.h"

namespace platform::window {

// Ctrl+C and Ctrl+Break from outside (SIGINT, SIGTERM, SIGHUP, SIGQUIT) end the
// program as a break does, at once where it waits for a key, otherwise at its next
// key wait. Before SDL starts.
void HearBreaks();

class WindowVideo : public vga::TextModeVideo {
 public:
  explicit WindowVideo(SdlWindow& window);
  // VGA colour (08h) once SDL video has started and the window is open; 00h otherwise.
  std::uint8_t ReadDisplayCombination() override;
  // Draws screen memory, font and cursor in the window, at most once a refresh of the
  // display: a picture that changes sooner waits for its frame (FrameDue).
  void PresentIfChanged();
  // The picture drawn again at its next frame: the window was uncovered or resized.
  void Redraw() { waiting_ = true; }
  // When the picture that waits is to be drawn; nullopt when none waits.
  std::optional<Deadline> FrameDue() const;

 private:
  void Present();

  SdlWindow& window_;
  bool waiting_ = false;
  Deadline next_frame_{};
};

class WindowConsole : public Console {
 public:
  // Ends the program, too, when the display is lost.
  WindowConsole(MusicPlayer& music, SdlWindow& window);
  void Write(std::string_view bytes) override;
  // Stops the music and closes the window first.
  [[noreturn]] void Exit(int code) override;
  // Ends as a break does, with the music stopped, but leaves the window alone.
  [[noreturn]] void EndForLostDisplay();

 private:
  MusicPlayer& music_;
  SdlWindow& window_;
};

class WindowKeyboard : public Keyboard {
 public:
  WindowKeyboard(WindowVideo& video, SdlWindow& window, Console& console)
      : video_(video), window_(window), console_(console) {}
  // Shows the screen, then waits. A close of the window ends the program there, with
  // exit code 0 and nothing answered; a break with exit code 255.
  std::uint8_t ReadKey() override;
  // The same wait, given up after `timeout_ms`.
  bool WaitForKeyWithin(std::uint32_t timeout_ms) override;
  void Flush() override;
  Woken WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) override;
  // The key waits wake for `watcher`'s newer pack files too: a thread of its own waits on
  // the watcher and wakes SDL's wait. Once, after HearBreaks.
  void Follow(PackFileWatcher& watcher);

 private:
  // Shows the screen, then handles events until a key is queued, `deadline` passes or,
  // `for_packs`, a newer pack file is ready.
  Woken WaitForKey(std::optional<Deadline> deadline, bool for_packs);
  void Handle(const SDL_Event& event);
  void HandleKeyDown(const SDL_KeyboardEvent& key);
  void HandleWindowEvent(const SDL_WindowEvent& window_event);
  void EndOnBreak();
  void EndOnClose();

  WindowVideo& video_;
  SdlWindow& window_;
  Console& console_;
  std::deque<std::uint8_t> queue_;
  bool text_replaced_ = false;  // the last key down stood for its text input
  PackFileWatcher* watcher_ = nullptr;
};

}  // namespace platform::window
