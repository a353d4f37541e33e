#pragma once
// What /proc says about a running process: its CPU time, peak memory, threads and reads.

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace testing_support {

// User + system CPU seconds used so far; nullopt once the process is gone.
std::optional<double> CpuSeconds(pid_t pid);
// The same, summed over the threads of `pid` whose name begins with `prefix`; 0 for none.
double ThreadsCpuSeconds(pid_t pid, std::string_view prefix);
// Peak resident set (VmHWM) in KiB.
std::optional<long> PeakResidentKib(pid_t pid);
std::optional<int> ThreadCount(pid_t pid);
// Bytes that the process's reads have taken so far (rchar of /proc/<pid>/io).
std::optional<long long> BytesRead(pid_t pid);
// Whether every process of the group has stopped (state T); false for an empty group.
bool ProcessGroupStopped(pid_t group);
// How often the main thread has slept and been woken so far (voluntary switches).
std::optional<long> MainThreadWakeups(pid_t pid);
// The main thread's state letter: R running, S asleep, T stopped, ...
std::optional<char> MainThreadState(pid_t pid);
// Context switches so far, voluntary and not, summed over the threads running
// now: each time one of them slept and woke, or was preempted.
long ContextSwitches(pid_t pid);

}  // namespace testing_support
