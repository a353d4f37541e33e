#pragma once
// Signals as events: the handlers only write the signal number into a pipe,
// and the key wait reads them from there, outside any handler.

#include <vector>

namespace platform::terminal {

// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT and SIGWINCH.
// Before ncurses starts, so that it leaves them to us.
void CatchSignals();

// The pipe's read end, for poll: readable while a signal waits.
int SignalEventFd();

// The signals caught since the last call, in order.
std::vector<int> TakeSignals();

// Stops the process as SIGTSTP by default does; returns once it is continued.
void StopForJobControl();

}  // namespace platform::terminal
