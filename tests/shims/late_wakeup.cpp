// Preloaded into wpinfo-vga: the order a busy X server may choose. SDL's main thread
// sends itself a wake-up on a second connection while it handles the events of its
// wait; here that wake-up reaches the server only after the window it is sent to has
// been destroyed on the main connection. With LATE_WAKEUP_LOG set, each wake-up so
// sent adds a line to that file: the test knows the order was forced.

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct HeldWakeUp {
  Display* display;
  Window window;
  XEvent event;
};

std::vector<HeldWakeUp>& Held() {
  static std::vector<HeldWakeUp> held;
  return held;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool IsWakeUp(Display* display, const XEvent& event) {
  if (event.type != ClientMessage) return false;
  char* name = XGetAtomName(display, event.xclient.message_type);
  const bool wake_up = name != nullptr && std::strcmp(name, "_SDL_WAKEUP") == 0;
  if (name != nullptr) XFree(name);
  return wake_up;
}

void NoteSentLate() {
  const char* log = std::getenv("LATE_WAKEUP_LOG");
  if (log == nullptr) return;
  if (std::FILE* file = std::fopen(log, "a")) {
    std::fputs("sent after its window was destroyed\n", file);
    std::fclose(file);
  }
}

}  // namespace

// Only the main thread's own: it is awake, so nothing waits for them.
extern "C" Status XSendEvent(Display* display, Window window, Bool propagate, long mask,
                             XEvent* event) {
  static const auto real = Real<decltype(&XSendEvent)>("XSendEvent");
  if (::gettid() == ::getpid() && IsWakeUp(display, *event)) {
    Held().push_back({display, window, *event});
    return 1;
  }
  return real(display, window, propagate, mask, event);
}

extern "C" int XDestroyWindow(Display* display, Window window) {
  static const auto real_destroy = Real<decltype(&XDestroyWindow)>("XDestroyWindow");
  static const auto real_send = Real<decltype(&XSendEvent)>("XSendEvent");
  const int result = real_destroy(display, window);
  XSync(display, False);  // destroyed in the server before the wake-up comes
  std::vector<HeldWakeUp>& held = Held();
  for (auto wake_up = held.begin(); wake_up != held.end();) {
    if (wake_up->window != window) {
      ++wake_up;
      continue;
    }
    real_send(wake_up->display, wake_up->window, False, NoEventMask, &wake_up->event);
    XFlush(wake_up->display);
    NoteSentLate();
    wake_up = held.erase(wake_up);
  }
  return result;
}
