#include "platform/terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/program_name.h"
#include "platform/signals.h"
#include "platform/terminal/display_check.h"
#include "platform/terminal/terminal_size.h"

namespace platform::terminal {
namespace {

bool IsInBackground() {
  const pid_t foreground = tcgetpgrp(STDOUT_FILENO);
  return foreground > 0 && foreground != getpgrp();
}

// The terminal the viewer is shown on is gone (its window closed, the line dropped).
bool TerminalHasHungUp() {
  pollfd output = {STDOUT_FILENO, 0, 0};
  return poll(&output, 1, 0) > 0 && (output.revents & (POLLHUP | POLLERR)) != 0;
}

}  // namespace

Terminal::Terminal(MusicPlayer& music) : music_(music), font_(data::kCp437) {
  CatchSignals({SIGTSTP, SIGCONT, SIGWINCH});
}

// INT 10h, AX=1A00h: read display combination code.
std::uint8_t Terminal::ReadDisplayCombination() {
  const std::optional<std::string> reason = WhyNoColourTerminal();
  if (!reason) return pc::kVgaColourDisplay;
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), reason->c_str());
  return pc::kNoDisplay;
}

CursesScreen& Terminal::Curses() {
  if (!curses_) curses_.emplace(stdout, stdin);
  return *curses_;
}

// INT 10h, AH=01h: bit 5 of the start line hides the cursor; any shape shown is the terminal's own.
void Terminal::SetCursorShape(std::uint8_t start_line, std::uint8_t) {
  Curses().SetCursorVisible((start_line & pc::kCursorOff) == 0);
}

// INT 10h, AX=1100h: the terminal shows the characters the pack's font draws.
void Terminal::LoadUserFont(FontBytes, FontCharacters characters) {
  std::copy(characters.begin(), characters.end(), font_.begin());
}

// INT 10h, AX=1104h.
void Terminal::LoadRomFont() { font_ = data::kCp437; }

// INT 21h, AH=08h.
std::uint8_t Terminal::ReadKey() {
  while (typed_codes_.empty()) {
    if (input_ended_) return pc::kEsc;
    WaitForKey();
  }
  const std::uint8_t code = typed_codes_.front();
  typed_codes_.pop_front();
  return code;
}

// INT 16h, AH=01h against the BIOS tick count.
bool Terminal::WaitForKeyWithin(std::uint32_t timeout_ms) {
  return WaitUntil(DeadlineIn(timeout_ms), false) == Woken::kKey;
}

Keyboard::Woken Terminal::WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) {
  std::optional<Deadline> deadline;
  if (timeout_ms) deadline = DeadlineIn(*timeout_ms);
  const Woken woken = WaitUntil(deadline, true);
  if (deadline) timeout_ms = static_cast<std::uint32_t>(MillisecondsUntil(*deadline));
  return woken;
}

Keyboard::Woken Terminal::WaitUntil(std::optional<Deadline> deadline, bool for_packs) {
  const auto woken = [&]() -> std::optional<Woken> {
    if (!typed_codes_.empty() || input_ended_) return Woken::kKey;
    if (for_packs && watcher_ != nullptr && watcher_->Ready()) return Woken::kNewerPack;
    return std::nullopt;
  };
  do {
    if (const std::optional<Woken> now = woken()) return *now;
    WaitForKey(deadline);
  } while (!deadline || MillisecondsUntil(*deadline) > 0);
  return woken().value_or(Woken::kTimeOut);
}

// INT 21h, AX=0C00h.
void Terminal::Flush() {
  typed_codes_.clear();
  if (curses_) curses_->DropTypedKeys();
}

void Terminal::WaitForKey(std::optional<Deadline> deadline) {
  CursesScreen& curses = Curses();
  HandleSignals();
  WaitForForeground();
  curses.Present(memory_.bytes, font_);
  if (const std::optional<TerminalKey> key = curses.ReadTypedKey()) return TakeKey(*key);
  // A negative descriptor is not waited on: no pack file followed.
  pollfd waits[3] = {{STDIN_FILENO, POLLIN, 0},
                     {SignalEventFd(), POLLIN, 0},
                     {watcher_ != nullptr ? watcher_->fd() : -1, POLLIN, 0}};
  const int timeout_ms = deadline ? MillisecondsUntil(*deadline) : -1;
  if (poll(waits, 3, timeout_ms) <= 0) return;
  if (waits[2].revents != 0) watcher_->Check();
  if (waits[0].revents == 0) return;
  if (const std::optional<TerminalKey> key = curses.ReadTypedKey()) return TakeKey(*key);
  input_ended_ = curses.InputHasEnded();
  // A hang-up ends as its SIGHUP does, whichever of the two the wait saw first.
  if (input_ended_ && TerminalHasHungUp()) Exit(pc::kExitBreak);
}

void Terminal::TakeKey(TerminalKey key) {
  if (IsBreakKey(key)) Exit(pc::kExitBreak);
  for (const std::uint8_t code : DosCodesForKey(key)) typed_codes_.push_back(code);
}

// Until none is left: a stop returns with the signals that came while stopped
// (the SIGTERM of a `kill` of the stopped job) still to be handled.
void Terminal::HandleSignals() {
  for (std::vector<int> signals = TakeSignals(); !signals.empty(); signals = TakeSignals()) {
    for (const int signal_number : signals) {
      if (IsBreakSignal(signal_number)) Exit(pc::kExitBreak);
      if (signal_number == SIGTSTP) Suspend();
      FollowTerminalSize();  // SIGWINCH and SIGCONT, and after a stop
    }
  }
}

// Continued in the background (a `kill` of the stopped job, or `bg`): the terminal
// stays the shell's until the job is in the foreground again, and only signals count.
void Terminal::WaitForForeground() {
  while (IsInBackground()) {
    pollfd signal_wait = {SignalEventFd(), POLLIN, 0};
    poll(&signal_wait, 1, -1);
    HandleSignals();
  }
}

void Terminal::FollowTerminalSize() {
  if (const std::optional<TerminalSize> size = TerminalSizeOf(STDOUT_FILENO)) {
    Curses().Resize(size->row_count, size->column_count);
  }
}

void Terminal::Suspend() {
  music_.Pause(true);
  // In a job of several processes the shell takes the terminal as soon as another
  // one stops: giving the screen back from the background must not stop the viewer
  // there, where the shell's `kill` of the job would only continue it into a stop.
  const auto earlier_ttou = std::signal(SIGTTOU, SIG_IGN);
  Curses().Suspend();
  std::signal(SIGTTOU, earlier_ttou);
  StopForJobControl();
  music_.Pause(false);
}

void Terminal::Write(std::string_view bytes) {
  if (curses_) curses_->Release();  // the text must stay on the user's screen
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

// INT 21h, AH=4Ch.
void Terminal::Exit(int code) {
  // Giving the terminal back from the background must not stop the program again.
  std::signal(SIGTTOU, SIG_IGN);
  music_.Stop();
  if (curses_) curses_->Release();
  std::fflush(stdout);
  std::exit(code);
}

}  // namespace platform::terminal
