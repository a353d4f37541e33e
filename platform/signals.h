#pragma once
// Signals as events, for every back end: the handlers only write the signal
// number into a pipe, and the back end reads them from there, outside any handler.

#include <initializer_list>
#include <vector>

namespace platform {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT: the program ends as on Ctrl+Break.
bool IsBreakSignal(int signal_number);

// Catches the break signals and `others`. Before the libraries start (ncurses, SDL),
// so that they leave them to us.
void CatchSignals(std::initializer_list<int> others = {});

// The pipe's read end, for poll: readable while a signal waits.
int SignalEventFd();

// The signals caught since the last call, in order.
std::vector<int> TakeSignals();

// Stops the process as SIGTSTP by default does; returns once it is continued.
void StopForJobControl();

}  // namespace platform
