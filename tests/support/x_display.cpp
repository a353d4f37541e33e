/*
 * Gives tests a private X server and the client processes that draw on it, finds a client's
 * window, reads its pixels and asks it to close. The XDisplay constructor starts Xvfb, learns the
 * display number through a pipe and connects; when a step fails, it leaves the reason in why_not_.
 * The window methods use that connection without a check of their own, so they need a display that
 * came up. Processes are started by Spawn and collected by WaitForPid, which polls so that a stuck
 * child cannot hang the test.
 */
#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The current environment with NAME=value entries replaced or added, and
// entries "NAME" (no '=') removed.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> environment;
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string current = *entry;
    bool changed = false;
    // Names are compared whole: a change to DISPLAY leaves an entry DISPLAY_2 alone. A match drops
    // the inherited entry; the loop below adds the new value, or nothing when the change has no
    // '='.
    for (const std::string& change : changes) changed |= name_of(change) == name_of(current);
    if (!changed) environment.push_back(current);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

// The pointers lead into the strings' own buffers, so the strings must outlive the result and stay
// unchanged. The null at the end closes the list, as argv and the environment require.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t Spawn(const std::string& program, std::vector<std::string> argv,
            const std::vector<std::string>& environment_changes,
            posix_spawn_file_actions_t* actions) {
  std::vector<std::string> environment = ChangedEnvironment(environment_changes);
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> environment_pointers = Pointers(environment);
  pid_t pid = -1;
  if (posix_spawnp(&pid, program.c_str(), actions, nullptr, argv_pointers.data(),
                   environment_pointers.data()) != 0)
    return -1;
  return pid;
}

// Checks every 10 ms, and at least once even with a zero timeout. A child ended by SIGTERM (15)
// gives 143. A pid that cannot be waited for, such as one already reaped, also ends in nullopt
// after the timeout.
std::optional<int> WaitForPid(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Reads the display number that Xvfb writes on -displayfd once it listens.
std::optional<std::string> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string number;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    // Short slices of 50 ms let the loop look at the deadline while nothing arrives.
    if (poll(&waiting, 1, 50) <= 0) continue;
    char c;
    // End of file means that no process holds the write end any more: the server ended before it
    // was ready.
    if (read(fd, &c, 1) != 1) return std::nullopt;
    if (c == '\n') return number;
    number += c;
  }
  return std::nullopt;
}

Display* AsDisplay(void* display) { return static_cast<Display*>(display); }

// _NET_WM_PID: a window of a program that has just ended may still be on the screen.
long OwnerOf(Display* display, Window window) {
  Atom type;
  int format;
  unsigned long count, remaining;
  unsigned char* data = nullptr;
  // Stays -1 when the window has no usable property. Xlib hands over format 32 data as longs, even
  // where a long has 64 bits, hence the cast below.
  long pid = -1;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False,
                         XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
      data != nullptr && format == 32 && count == 1)
    pid = *reinterpret_cast<long*>(data);
  if (data != nullptr) XFree(data);
  return pid;
}

// Xlib's own handler ends the process; a failed request shows as a failed call instead.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

}  // namespace

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string directories = path;
  // For "/usr/bin:/bin" start goes 0, 9, 14 and the loop ends, as 14 is past the size of 13. The
  // <= also admits an empty last entry, which stands for the current directory.
  for (std::size_t start = 0; start <= directories.size();) {
    const std::size_t end = std::min(directories.find(':', start), directories.size());
    const std::filesystem::path candidate =
        std::filesystem::path(directories.substr(start, end - start)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

XDisplay::XDisplay() {
  if (!HaveProgram("Xvfb")) {
    why_not_ = "Xvfb is not installed (Debian package xvfb)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    why_not_ = "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child drops only the read end; the write end keeps its number, which is what -displayfd
  // names.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  server_ = Spawn("Xvfb",
                  {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1200x24",
                   "-nolisten", "tcp"},
                  {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // Must come before the read: while this process held the write end too, a server that died would
  // never show as end of file.
  close(fds[1]);
  const auto number = ReadDisplayNumber(fds[0], std::chrono::seconds(10));
  close(fds[0]);
  // A server that started but sent no number stays in server_, so the destructor still ends it.
  if (server_ < 0 || !number) {
    why_not_ = "Xvfb did not start";
    return;
  }
  name_ = ":" + *number;
  // The handler applies to the whole process, not only to this connection.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) why_not_ = "cannot connect to Xvfb on " + name_;
}

XDisplay::~XDisplay() {
  // Closed while the server still runs, because Xlib ends the process when it finds its connection
  // lost.
  if (display_ != nullptr) XCloseDisplay(AsDisplay(display_));
  if (server_ > 0) {
    kill(server_, SIGTERM);
    // SIGTERM lets Xvfb remove its lock file and socket; SIGKILL follows only if it has not ended
    // within 5 seconds.
    if (!WaitForPid(server_, std::chrono::seconds(5))) {
      kill(server_, SIGKILL);
      WaitForPid(server_, std::chrono::seconds(5));
    }
  }
}

// Looks only at the root's direct children, so a window that a window manager had put inside a
// frame would not be found.
std::optional<unsigned long> XDisplay::FindWindow(pid_t pid, const std::string& title) {
  Display* display = AsDisplay(display_);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::optional<unsigned long> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
      // The title alone could match a window left by an earlier run, hence the process id; a
      // window not yet mapped is passed over until a later call.
      if (title == name && OwnerOf(display, children[i]) == pid &&
          XGetWindowAttributes(display, children[i], &attributes) &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(name);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

std::optional<unsigned long> XDisplay::WaitForWindow(pid_t pid, const std::string& title,
                                                     std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // A zero timeout returns nullopt without looking.
  while (Clock::now() < deadline) {
    if (const auto found = FindWindow(pid, title)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

std::optional<Screenshot> XDisplay::Capture(unsigned long window, std::string* why_not) {
  Display* display = AsDisplay(display_);
  auto fail = [&](const std::string& reason) {
    if (why_not != nullptr) *why_not = reason;
    return std::nullopt;
  };
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return fail("the window is gone");
  if (attributes.map_state != IsViewable) return fail("the window is not viewable");
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  // Part of the window lying outside the screen is enough for XGetImage to fail; with IgnoreXError
  // in place that arrives here as null.
  if (image == nullptr) {
    return fail("XGetImage refused the window's " + std::to_string(attributes.width) + "x" +
                std::to_string(attributes.height));
  }
  Screenshot shot{attributes.width, attributes.height, {}};
  shot.pixels.reserve(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
  // Row by row from the top, so pixel (x, y) lands at y * width + x; the mask keeps the low 24
  // bits.
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x)
      shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return shot;
}

// Sends the message a window manager sends for its close button. The program decides what to do
// with it, so the caller still has to wait for the exit.
void XDisplay::RequestClose(unsigned long window) {
  Display* display = AsDisplay(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Without the flush the event could sit in Xlib's buffer until some later request.
  XFlush(display);
}

int XDisplay::XdoTool(const std::vector<std::string>& arguments) {
  return RunAndWait("xdotool", arguments, {"DISPLAY=" + name_});
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::filesystem::path& directory,
                           const std::vector<std::string>& environment_changes,
                           const std::vector<std::string>& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order added: the change of directory comes first so that stdout.txt
  // and stderr.txt land in `directory`.
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> argv{program.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  pid_ = Spawn(program.string(), argv, environment_changes, &actions);
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    WaitForPid(pid_, std::chrono::seconds(5));
  }
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto code = WaitForPid(pid_, timeout);
  // Once reaped, the number may go to another process, which the destructor would then kill.
  if (code) pid_ = -1;
  return code;
}

int RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment_changes) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const pid_t pid = Spawn(program, argv, environment_changes, nullptr);
  // -1 stands for a program that did not start or was killed after 10 seconds; real codes are
  // never negative.
  if (pid < 0) return -1;
  if (const auto code = WaitForPid(pid, std::chrono::seconds(10))) return *code;
  kill(pid, SIGKILL);
  WaitForPid(pid, std::chrono::seconds(5));
  return -1;
}

}  // namespace testing_support
