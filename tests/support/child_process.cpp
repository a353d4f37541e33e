/*
 * Starts other programs with fork and execve and collects their exit codes. Spawn prepares
 * arguments and environment in the parent; the child then goes through StartChild, which either
 * becomes the program or exits with a code of its own. The parent holds only a pid and has to reap
 * it, through WaitForExit, EndProcess or a ChildProcess that owns it. After that the system may
 * reuse the number, so a reaped pid must not be signalled again.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cstdlib>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into the strings, which must stay alive and unchanged until execve. The null
// at the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> CurrentEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  return environment;
}

// In the child, between fork and exec: only calls that are safe there.
void Redirect(const Stream& stream, int target) {
  switch (stream.kind) {
    case Stream::Kind::kInherited:
      return;
    case Stream::Kind::kFile: {
      const int opened = open(stream.file.c_str(), stream.flags, 0644);
      if (opened < 0) _exit(126);
      // With the target closed beforehand, open may return that very number; closing it then would
      // undo the redirection.
      if (opened != target && (dup2(opened, target) < 0 || close(opened) != 0)) _exit(126);
      return;
    }
    case Stream::Kind::kDescriptor:
      if (stream.descriptor != target && dup2(stream.descriptor, target) < 0) _exit(126);
      return;
    case Stream::Kind::kClosed:
      close(target);
      return;
  }
}

// The order matters: login_tty takes over descriptors 0-2, so the streams come after it, and their
// relative file names need the new directory. Failures use _exit, which leaves the parent's copied
// stdio buffers unflushed.
[[noreturn]] void StartChild(const Launch& launch, char* const* argv, char* const* environment) {
  if (launch.terminal >= 0 && login_tty(launch.terminal) != 0) _exit(126);
  if (!launch.directory.empty() && chdir(launch.directory.c_str()) != 0) _exit(126);
  for (int target = 0; target < 3; ++target)
    Redirect(launch.streams[static_cast<std::size_t>(target)], target);
  if (launch.file_size_limit) {
    const rlimit limit = {*launch.file_size_limit, *launch.file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    // An ignored signal stays ignored across execve, and an overlong write would then merely fail.
    signal(SIGXFSZ, SIG_DFL);
  }
  execve(launch.program.c_str(), argv, environment);
  _exit(127);
}

}  // namespace

Stream Stream::Null() { return File("/dev/null", O_RDWR); }

pid_t Spawn(const Launch& launch) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> arguments = {launch.program.string()};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<std::string> environment =
      launch.environment ? *launch.environment : CurrentEnvironment();
  const std::vector<char*> argv = Pointers(arguments);
  const std::vector<char*> envp = Pointers(environment);
  // Another thread may hold the allocator's lock at this moment, and in the child nobody would
  // release it, so StartChild must not allocate.
  const pid_t child = fork();
  if (child == 0) StartChild(launch, argv.data(), envp.data());
  return child;
}

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> environment;
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (const std::string& current : CurrentEnvironment()) {
    bool changed = false;
    for (const std::string& change : changes) changed |= name_of(change) == name_of(current);
    if (!changed) environment.push_back(current);
  }
  for (const std::string& change : changes) {
    // A bare NAME has already dropped the current entry and is not added: with A=0 and B=2 set,
    // the changes "A=1" and "B" leave just A=1.
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

std::optional<std::filesystem::path> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return std::nullopt;
  const std::string directories = path;
  // For "/bin:/usr/bin" the pieces start at 0 and 5; the next start, 14, is past the size of 13
  // and ends the loop.
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A child killed by signal 9 gives 128 + 9 = 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void EndProcess(pid_t pid, std::chrono::milliseconds grace) {
  // To kill, 0 and negative numbers mean whole groups of processes.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (WaitForExit(pid, grace)) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::filesystem::path& directory,
                           const std::vector<std::string>& environment_changes,
                           const std::vector<std::string>& arguments) {
  Launch launch(program, arguments);
  launch.environment = ChangedEnvironment(environment_changes);
  launch.directory = directory;
  // Opened in the child after its change of directory, so the file lands in `directory`.
  launch.streams[1] = Stream::File("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC);
  launch.streams[2] = Stream::File("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC);
  pid_ = Spawn(launch);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    testing_support::WaitForExit(pid_, std::chrono::seconds(5));
  }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto code = testing_support::WaitForExit(pid_, timeout);
  // Forgetting the reaped pid keeps the destructor from killing a process that has since been
  // given the same number.
  if (code) pid_ = -1;
  return code;
}

int RunAndWait(const std::string& name, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment_changes) {
  const auto program = FindProgram(name);
  if (!program) return -1;
  Launch launch(*program, arguments);
  launch.environment = ChangedEnvironment(environment_changes);
  const pid_t pid = Spawn(launch);
  if (pid < 0) return -1;
  if (const auto code = WaitForExit(pid, std::chrono::seconds(10))) return *code;
  // WaitForExit leaves a child that ran past the limit running, so it is killed and reaped here.
  kill(pid, SIGKILL);
  WaitForExit(pid, std::chrono::seconds(5));
  return -1;
}

}  // namespace testing_support
