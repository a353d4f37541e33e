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

#include "support/child_process.h"

namespace testing_support {

// 0x00RRGGBB, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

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
  // How many drawing requests went into the window over `span`, as the X server's DAMAGE
  // extension reports them; nullopt without the extension or the window.
  std::optional<int> CountDrawing(unsigned long window, std::chrono::milliseconds span);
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

}  // namespace testing_support
