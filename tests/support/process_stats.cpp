/*
 * Measures running processes through Linux's /proc: CPU time, memory, threads, context switches,
 * bytes read and stopped state. Small readers fetch a status field or the fields of a stat file,
 * and the public functions pick their values from these. A process may end at any moment, so
 * single values come back as nullopt when they cannot be read, while sums over threads leave out
 * what is gone.
 */
#include "support/process_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace testing_support {
namespace {

std::optional<std::string> ProcFile(pid_t pid, const char* name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A "Name:  value kB" line of /proc/<pid>/status.
std::optional<long> StatusField(pid_t pid, const std::string& field) {
  const std::optional<std::string> status = ProcFile(pid, "status");
  if (!status) return std::nullopt;
  // The newline ties the match to the start of a line; without it "voluntary_ctxt_switches" would
  // also fit inside "nonvoluntary_ctxt_switches". The file's first line can therefore not be found
  // this way.
  const std::size_t at = status->find("\n" + field + ":");
  if (at == std::string::npos) return std::nullopt;
  // The 2 skips the newline and the colon; stol passes over the blanks and stops before " kB".
  return std::stol(status->substr(at + field.size() + 2));
}

// The fields of a stat file of /proc from the third on (state, parent, group, ...):
// the command name before them may hold spaces.
std::optional<std::istringstream> StatFields(const std::filesystem::path& stat_file) {
  std::ifstream file(stat_file);
  if (!file) return std::nullopt;
  const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Searched from the end, since the name may itself hold a ')': "12 (a) b) S 1 12" leaves "S 1
  // 12".
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  return std::istringstream(stat.substr(name_end + 2));
}

std::filesystem::path ProcPath(pid_t pid) { return "/proc/" + std::to_string(pid); }

// User + system CPU seconds: fields 14 and 15.
std::optional<double> CpuSecondsIn(const std::filesystem::path& stat_file) {
  std::optional<std::istringstream> fields = StatFields(stat_file);
  if (!fields) return std::nullopt;
  std::string skipped;
  // Eleven reads pass over fields 3 to 13. At 100 ticks a second, 150 user and 50 system ticks
  // then give 2.0 seconds.
  for (int field = 3; field < 14; ++field) *fields >> skipped;
  double user_ticks = 0, system_ticks = 0;
  if (!(*fields >> user_ticks >> system_ticks)) return std::nullopt;
  return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The state letter and the process group: fields 3 and 5.
std::optional<std::pair<char, pid_t>> StateAndGroup(pid_t pid) {
  std::optional<std::istringstream> fields = StatFields(ProcPath(pid) / "stat");
  if (!fields) return std::nullopt;
  char state = 0;
  pid_t parent = 0, group = 0;
  if (!(*fields >> state >> parent >> group)) return std::nullopt;
  return std::pair{state, group};
}

}  // namespace

// True when the group has at least one process and each one found is in state T; an empty group
// gives false.
bool ProcessGroupStopped(pid_t group) {
  bool any = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto process = StateAndGroup(static_cast<pid_t>(std::stol(name)));
    // A process that ended after the listing has no stat left and is passed over.
    if (!process || process->second != group) continue;
    if (process->first != 'T') return false;
    any = true;
  }
  return any;
}

std::optional<double> CpuSeconds(pid_t pid) { return CpuSecondsIn(ProcPath(pid) / "stat"); }

double ThreadsCpuSeconds(pid_t pid, std::string_view prefix) {
  double seconds = 0;
  std::error_code error;
  // With `error` given, a missing process yields an empty range instead of an exception, and the
  // sum stays 0.
  for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid) / "task", error)) {
    std::ifstream comm_file(task.path() / "comm");
    std::string name;
    std::getline(comm_file, name);
    // Linux keeps at most 15 characters of a thread's name, so a longer prefix matches nothing; an
    // empty one takes every thread.
    if (name.starts_with(prefix)) seconds += CpuSecondsIn(task.path() / "stat").value_or(0);
  }
  return seconds;
}

std::optional<long> PeakResidentKib(pid_t pid) { return StatusField(pid, "VmHWM"); }

std::optional<int> ThreadCount(pid_t pid) {
  const std::optional<long> threads = StatusField(pid, "Threads");
  if (!threads) return std::nullopt;
  return static_cast<int>(*threads);
}

// /proc/<pid>/status counts the thread group's leader alone.
std::optional<long> MainThreadWakeups(pid_t pid) {
  return StatusField(pid, "voluntary_ctxt_switches");
}

std::optional<char> MainThreadState(pid_t pid) {
  const auto process = StateAndGroup(pid);
  if (!process) return std::nullopt;
  return process->first;
}

long ContextSwitches(pid_t pid) {
  long switches = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(ProcPath(pid) / "task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      const std::size_t colon = line.find(':');
      // The ending fits both the voluntary and the nonvoluntary line, so both are added for each
      // thread. Threads that have ended no longer count, so a later sum can be smaller.
      if (colon != std::string::npos && line.substr(0, colon).ends_with("ctxt_switches")) {
        switches += std::stol(line.substr(colon + 1));
      }
    }
  }
  return switches;
}

std::optional<long long> BytesRead(pid_t pid) {
  const std::optional<std::string> io = ProcFile(pid, "io");
  // rchar counts what read calls returned, from the page cache too, not just what came from a
  // disk. It must be the first line, and its value starts after the 6 characters of "rchar:".
  if (!io || io->rfind("rchar:", 0) != 0) return std::nullopt;
  return std::stoll(io->substr(6));
}

}  // namespace testing_support
