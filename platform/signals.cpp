/*
 * Turns signals into bytes in a non-blocking pipe: RecordSignal writes the number, and TakeSignals
 * reads until the pipe is empty. CatchSignals comes first, as it makes the pipe.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <iterator>

namespace platform {
namespace {

int event_pipe[2] = {-1, -1};

constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RecordSignal(int signal_number) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved_errno = errno;
  const auto byte = static_cast<std::uint8_t>(signal_number);
  // A full pipe drops the byte: the signals already in it wake the wait anyway.
  [[maybe_unused]] const ssize_t written = write(event_pipe[1], &byte, 1);
  errno = saved_errno;
}

void Catch(int signal_number) {
  struct sigaction action = {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

bool IsBreakSignal(int signal_number) {
  return std::find(std::begin(kBreakSignals), std::end(kBreakSignals), signal_number) !=
         std::end(kBreakSignals);
}

void CatchSignals(std::initializer_list<int> others) {
  // A later call keeps the pipe and just adds handlers; without a pipe no handler is set.
  if (event_pipe[0] < 0 && pipe2(event_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  for (const int signal_number : kBreakSignals) Catch(signal_number);
  for (const int signal_number : others) Catch(signal_number);
}

int SignalEventFd() { return event_pipe[0]; }

std::vector<int> TakeSignals() {
  std::vector<int> signals;
  std::uint8_t byte = 0;
  while (read(event_pipe[0], &byte, 1) == 1) signals.push_back(byte);
  return signals;
}

void StopForJobControl() {
  // With our handler still in place, raise would only write a byte; the process stops in raise
  // until continued.
  std::signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  Catch(SIGTSTP);
}

}  // namespace platform
