#pragma once
// Starting other programs, for the tests and the benchmark alike: the real
// binaries in a terminal or a window, Xvfb, xdotool, a sound server, the peers.

#include <sys/resource.h>
#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// What one of the child's descriptors 0-2 is: this process's own, a file opened
// for it (relative to the child's directory), a descriptor of ours, or none.
struct Stream {
  enum class Kind { kInherited, kFile, kDescriptor, kClosed };
  Kind kind = Kind::kInherited;
  std::filesystem::path file;
  int flags = 0;
  int descriptor = -1;

  static Stream File(std::filesystem::path file, int flags) {
    return {Kind::kFile, std::move(file), flags, -1};
  }
  static Stream Null();  // /dev/null, for reading and writing
  static Stream Descriptor(int descriptor) { return {Kind::kDescriptor, {}, 0, descriptor}; }
  static Stream Closed() { return {Kind::kClosed, {}, 0, -1}; }
};

// How a child starts; what is not named is this process's.
struct Launch {
  explicit Launch(std::filesystem::path path, std::vector<std::string> after_name = {})
      : program(std::move(path)), arguments(std::move(after_name)) {}

  std::filesystem::path program;       // a path: FindProgram finds a name on PATH
  std::vector<std::string> arguments;  // after the program's name
  // The child's whole environment, NAME=value; unset, this process's.
  std::optional<std::vector<std::string>> environment;
  std::filesystem::path directory;
  // A pseudo-terminal's slave: the child's controlling terminal and descriptors 0-2,
  // before `streams` change any of them.
  int terminal = -1;
  std::array<Stream, 3> streams;
  // RLIMIT_FSIZE, with SIGXFSZ's default action: a longer write ends the child.
  std::optional<rlim_t> file_size_limit;
};

// The child's pid, -1 when there is none. A child that cannot be set up ends with
// 126 and one whose program cannot be run with 127, as a shell's would.
pid_t Spawn(const Launch& launch);

// This process's environment with NAME=value entries replaced or added, and
// entries "NAME" (no '=') removed.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes);

// The program of that name on PATH.
std::optional<std::filesystem::path> FindProgram(const std::string& name);
inline bool HaveProgram(const std::string& name) { return FindProgram(name).has_value(); }

// The child's exit code (128 + signal when killed), or nullopt if it ran past `timeout`.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds timeout);

// SIGTERM, and SIGKILL if the child has not ended within `grace`; reaped either way.
void EndProcess(pid_t pid, std::chrono::milliseconds grace);

// A program run in `directory` with stdout.txt and stderr.txt there and an
// environment of its own; killed if still running at the end.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, const std::filesystem::path& directory,
               const std::vector<std::string>& environment_changes,
               const std::vector<std::string>& arguments = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code (128 + signal when killed), or nullopt if it ran past `timeout`.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

 private:
  pid_t pid_ = -1;
};

// Runs the program `name` on PATH with `arguments`; its exit code, -1 when it
// cannot start or runs past 10 s.
int RunAndWait(const std::string& name, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment_changes = {});

}  // namespace testing_support
