#pragma once
// A private Xvfb server for tests of the window target, with what a test
// needs from it: finding, reading back and closing a window, and sending keys.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// 0x00RRGGBB, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Whether a program of that name is on PATH.
bool HaveProgram(const std::string& name);

class XDisplay {
 public:
  // Starts Xvfb on a free display; check ok() and why_not().
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool ok() const { return display_ != nullptr; }
  const std::string& why_not() const { return why_not_; }
  // ":N", for DISPLAY.
  const std::string& name() const { return name_; }

  // The mapped top-level window of process `pid` with this title, if there is one now.
  // The program's first window may not be its last: SDL makes it again for a renderer
  // that needs other properties.
  std::optional<unsigned long> FindWindow(pid_t pid, const std::string& title);
  // The same, waited for up to `timeout`.
  std::optional<unsigned long> WaitForWindow(pid_t pid, const std::string& title,
                                             std::chrono::milliseconds timeout);
  // The window's contents; nullopt, with the reason in `why_not`, when X gives none.
  std::optional<Screenshot> Capture(unsigned long window, std::string* why_not = nullptr);
  // WM_DELETE_WINDOW, as a window manager sends it for the close button.
  void RequestClose(unsigned long window);
  // Runs xdotool with these arguments on this display; its exit code.
  int XdoTool(const std::vector<std::string>& arguments);

 private:
  pid_t server_ = -1;
  void* display_ = nullptr;  // Display*, kept out of the header
  std::string name_;
  std::string why_not_;
};

// A child process with an environment of its own; killed if still running at the end.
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

// Runs `program` with `arguments`; its exit code, -1 when it cannot start.
int RunAndWait(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment_changes = {});

}  // namespace testing_support
