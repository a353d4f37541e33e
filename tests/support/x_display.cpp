/*
 * Runs a private X server and acts as a client of it. The constructor spawns Xvfb, learns the
 * display number through a pipe and opens the connection that the window methods share; when a
 * step fails it leaves a reason and a null `display_`, so ok() must hold before a window method is
 * called. The search yields a window id, which capturing, counting and closing then take. XdoTool
 * goes by the display's name instead of the connection.
 */
#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <thread>

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// Reads the display number that Xvfb writes on -displayfd once it listens.
std::optional<std::string> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  // Collects bytes up to the newline, so "97\n" gives "97". The poll gives up after 50 ms so that
  // the deadline is checked again; end of file gives nullopt at once.
  std::string number;
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    char c;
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
  long pid = -1;
  // Xlib hands over format 32 items as longs, whatever a long's size, hence the cast below. A
  // window without the property fails the format and count tests and leaves -1, which is no
  // process's id.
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
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);  // Xvfb writes the other end
  Launch launch(*FindProgram("Xvfb"), {"-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "1600x1200x24", "-nolisten", "tcp"});
  launch.streams[2] = Stream::Null();
  server_ = Spawn(launch);
  // With the parent's copy of the write end open, an Xvfb that dies early would cause no end of
  // file, and the read would last its full ten seconds.
  close(fds[1]);
  const auto number = ReadDisplayNumber(fds[0], std::chrono::seconds(10));
  close(fds[0]);
  if (server_ < 0 || !number) {
    why_not_ = "Xvfb did not start";
    return;
  }
  name_ = ":" + *number;
  // The handler holds for the whole process, not just for this connection.
  XSetErrorHandler(IgnoreXError);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) why_not_ = "cannot connect to Xvfb on " + name_;
}

XDisplay::~XDisplay() {
  // The connection goes first: closing it talks to the server, and Xlib ends the process when the
  // server is lost, which IgnoreXError does not prevent.
  if (display_ != nullptr) XCloseDisplay(AsDisplay(display_));
  EndProcess(server_, std::chrono::seconds(5));
}

std::optional<unsigned long> XDisplay::FindWindow(pid_t pid, const std::string& title) {
  Display* display = AsDisplay(display_);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  // Only the root's direct children are searched. No window manager is started here that would put
  // a program's window inside a frame. If the query fails, `count` stays 0 and nothing is found.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::optional<unsigned long> found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, children[i], &name) && name != nullptr) {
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

// Looks every 20 ms; a timeout of zero returns nullopt without looking once.
std::optional<unsigned long> XDisplay::WaitForWindow(pid_t pid, const std::string& title,
                                                     std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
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
  // X refuses a window that reaches beyond the screen, so one larger than 1600x1200 ends in the
  // null branch, with its size as the reason.
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return fail("XGetImage refused the window's " + std::to_string(attributes.width) + "x" +
                std::to_string(attributes.height));
  }
  Screenshot shot{attributes.width, attributes.height, {}};
  shot.pixels.reserve(static_cast<std::size_t>(shot.width) * static_cast<std::size_t>(shot.height));
  // Rows go in from the top, the order Screenshot::At relies on. The mask keeps the low 24 bits:
  // 0xFF112233 becomes 0x112233.
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x)
      shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  }
  XDestroyImage(image);
  return shot;
}

// Raw rectangles: an event for each rectangle of each request, the last one of a
// request without `more`.
std::optional<int> XDisplay::CountDrawing(unsigned long window, std::chrono::milliseconds span) {
  Display* display = AsDisplay(display_);
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(display, &event_base, &error_base)) return std::nullopt;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return std::nullopt;
  const Damage damage = XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, True);  // the window's contents reported as they were: not drawing
  int requests = 0;
  for (const auto end = Clock::now() + span; Clock::now() < end;) {
    // A request that touches three rectangles sends three events, the first two with `more` set,
    // and counts once. Extension event numbers are handed out at run time, hence the base.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + XDamageNotify &&
          !reinterpret_cast<XDamageNotifyEvent&>(event).more)
        ++requests;
    }
    // The queue has just been emptied, so waiting on the socket is right; the 5 ms cap lets the
    // loop notice the end of `span`.
    pollfd readable{ConnectionNumber(display), POLLIN, 0};
    poll(&readable, 1, 5);
  }
  XDamageDestroy(display, damage);
  XSync(display, True);  // the events of the destroyed damage dropped
  return requests;
}

// This only asks: the message goes to the client that created the window, which decides whether to
// close. Without the flush it could stay in Xlib's buffer.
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
  XFlush(display);
}

int XDisplay::XdoTool(const std::vector<std::string>& arguments) {
  return RunAndWait("xdotool", arguments, {"DISPLAY=" + name_});
}

}  // namespace testing_support
