/*
 * Looks for a clash between a pack's name and what dpkg has installed, by running dpkg's tools as
 * child processes and reading what they print through a pipe. The check asks twice: for a package
 * of that name, then for the owners of the program paths. Each hit becomes a fault placed at the
 * name in the settings.
 */
#include "kit/installed_names.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <vector>

extern char** environ;

namespace kit {
namespace {

// What `argv` writes to its standard output; its errors go nowhere. Empty when it
// cannot start.
std::string OutputOf(std::vector<std::string> argv) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> arguments;
  for (std::string& argument : argv) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  std::string output;
  char chunk[4096];
  // A read of zero means end of output, which comes only because the parent has closed its own
  // write end above; otherwise this would wait for good.
  for (ssize_t got; spawned == 0 && (got = ::read(pipe_ends[0], chunk, sizeof chunk)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    output.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(pipe_ends[0]);
  if (spawned == 0) {
    int status = 0;
    // Reaps the child so that no zombie stays, waiting again after a signal.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return output;
}

}  // namespace

void CheckNameIsFree(const std::string& name, const Settings& settings, Faults& faults) {
  // A name taken from the folder stands nowhere in the settings, so its faults point to 1:1.
  const std::size_t line = settings.name.empty() ? 1 : settings.name_line;
  const std::size_t column = settings.name.empty() ? 1 : settings.name_column;
  if (OutputOf({"dpkg-query", "-W", "-f=${db:Status-Status}", name}) == "installed") {
    faults.Add(kSettingsFile, line, column,
               "\"" + name + "\" is the name of an installed package, which the party's " +
                   "package would replace; choose another name");
  }
  std::istringstream owners(OutputOf({"dpkg", "-S", "/usr/bin/" + name, "/usr/bin/" + name + "-vga",
                                      "/bin/" + name, "/bin/" + name + "-vga"}));
  for (std::string owner; std::getline(owners, owner);) {
    // "bash: /bin/bash" gives the owner "bash" and the file "/bin/bash".
    const auto colon = owner.find(": ");
    if (colon == std::string::npos) continue;
    faults.Add(kSettingsFile, line, column,
               owner.substr(colon + 2) + " is a file of the installed package " +
                   owner.substr(0, colon) + "; the party's program would take its place");
  }
}

}  // namespace kit
