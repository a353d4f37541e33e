#pragma once
// The terminal as the PC's display, keyboard and console: screen memory that
// reaches the terminal at each key wait, keys as DOS codes, and an exit that
// always gives the terminal back.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/pack_watch/pack_watch.h"
#include "platform/platform.h"
#include "platform/terminal/cells.h"
#include "platform/terminal/curses_screen.h"
#include "platform/text_screen.h"
#include "platform/wait_time.h"

namespace platform::terminal {

class Terminal : public Video, public Keyboard, public Console {
 public:
  // Catches the break and job-control signals; the terminal itself is taken
  // only when the screen is first needed.
  explicit Terminal(MusicPlayer& music);

  // 08h when standard output is a terminal of at least 80x25 whose terminfo
  // entry has 8 colours or more; 00h otherwise, with the reason on standard error.
  std::uint8_t ReadDisplayCombination() override;
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) override;
  void LoadUserFont(FontBytes font, FontCharacters characters) override;
  void LoadRomFont() override;
  ScreenMemory Screen() override { return memory_.bytes; }

  std::uint8_t ReadKey() override;
  bool WaitForKeyWithin(std::uint32_t timeout_ms) override;
  void Flush() override;
  Woken WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) override;
  // The key waits wake for `watcher`'s newer pack files too.
  void Follow(PackFileWatcher& watcher) { watcher_ = &watcher; }

  void Write(std::string_view bytes) override;
  [[noreturn]] void Exit(int code) override;

 private:
  CursesScreen& Curses();
  // One wait for input, until `deadline` if there is one.
  void WaitForKey(std::optional<Deadline> deadline = std::nullopt);
  // Waits until a key waits (or input has ended), `deadline` passes or, `for_packs`, a
  // newer pack file is ready; at least once.
  Woken WaitUntil(std::optional<Deadline> deadline, bool for_packs);
  void HandleSignals();
  void WaitForForeground();
  void FollowTerminalSize();
  void Suspend();
  void TakeKey(TerminalKey key);

  MusicPlayer& music_;
  std::optional<CursesScreen> curses_;
  TextScreen memory_;
  FontTable font_;  // a copy: the sheet that gave it may be gone
  std::deque<std::uint8_t> typed_codes_;
  bool input_ended_ = false;
  PackFileWatcher* watcher_ = nullptr;
};

}  // namespace platform::terminal
