#include "support/process_stats.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
  const std::size_t at = status->find("\n" + field + ":");
  if (at == std::string::npos) return std::nullopt;
  return std::stol(status->substr(at + field.size() + 2));
}

// The state letter and the process group: fields 3 and 5 of /proc/<pid>/stat.
std::optional<std::pair<char, pid_t>> StateAndGroup(pid_t pid) {
  const std::optional<std::string> stat = ProcFile(pid, "stat");
  if (!stat) return std::nullopt;
  std::istringstream fields(stat->substr(stat->rfind(')') + 2));
  char state = 0;
  pid_t parent = 0, group = 0;
  if (!(fields >> state >> parent >> group)) return std::nullopt;
  return std::pair{state, group};
}

}  // namespace

bool ProcessGroupStopped(pid_t group) {
  bool any = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto process = StateAndGroup(static_cast<pid_t>(std::stol(name)));
    if (!process || process->second != group) continue;
    if (process->first != 'T') return false;
    any = true;
  }
  return any;
}

std::optional<double> CpuSeconds(pid_t pid) {
  const std::optional<std::string> stat = ProcFile(pid, "stat");
  if (!stat) return std::nullopt;
  // The command name may hold spaces; the fields after it are plain numbers.
  std::istringstream fields(stat->substr(stat->rfind(')') + 2));
  std::string skipped;
  for (int field = 3; field < 14; ++field) fields >> skipped;
  double user_ticks = 0, system_ticks = 0;
  if (!(fields >> user_ticks >> system_ticks)) return std::nullopt;
  return (user_ticks + system_ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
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

std::optional<long long> BytesRead(pid_t pid) {
  const std::optional<std::string> io = ProcFile(pid, "io");
  if (!io || io->rfind("rchar:", 0) != 0) return std::nullopt;
  return std::stoll(io->substr(6));
}

}  // namespace testing_support
