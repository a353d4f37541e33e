/*
 * Runs a program on a pseudo-terminal and keeps a libvterm screen of what it draws. PtyTerminal
 * owns the master side and the child; Pump moves output into VtScreen and sends the emulator's
 * replies back, as a real terminal would. There is no reader thread: output advances only while a
 * caller is in Pump, Send or one of the waits, all of which come down to Pump. Once the child has
 * been reaped its exit code is stored, and from then on it is neither signalled nor waited for
 * again.
 */
#include "support/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <utility>

#include "data/codepage.h"
#include "support/child_process.h"

namespace testing_support {
namespace {

using Clock = std::chrono::steady_clock;

// The sanitizers' settings reach the program so that its reports come out as the tests'.
std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  // The child gets this short list instead of the tests' own environment, so its behaviour does
  // not depend on who runs them.
  std::vector<std::string> environment = {"TERM=" + options.term, "LANG=C.UTF-8",
                                          "PATH=/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name))
      environment.push_back(std::string(name) + "=" + value);
  }
  for (const std::string& added : options.environment) {
    // The name is cut with its '=', so an added TERM=... replaces TERM but leaves a TERMINFO=...
    // entry in place. Entries need the form NAME=value.
    const std::string name = added.substr(0, added.find('=') + 1);
    std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(name); });
    environment.push_back(added);
  }
  return environment;
}

// The program on the pty's slave, in the options' directory and with their streams.
Launch LaunchOf(const std::filesystem::path& binary, const PtyOptions& options, int slave) {
  Launch launch(binary, options.arguments);
  launch.environment = ChildEnvironment(options);
  launch.directory = options.directory;
  launch.terminal = slave;
  launch.file_size_limit = options.file_size_limit;
  // The null device takes precedence when both options are set.
  if (options.stdin_from_null) {
    launch.streams[0] = Stream::File("/dev/null", O_RDONLY);
  } else if (options.stdin_closed) {
    launch.streams[0] = Stream::Closed();
  }
  if (options.stderr_file)
    launch.streams[2] = Stream::File(*options.stderr_file, O_WRONLY | O_CREAT | O_TRUNC);
  return launch;
}

// With output processing off, the terminal no longer turns "\n" into "\r\n", so the tests receive
// the bytes exactly as the program wrote them.
void KeepNewlinesAsWritten(int fd) {
  termios modes = {};
  tcgetattr(fd, &modes);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  tcsetattr(fd, TCSANOW, &modes);
}

// xterm's own values for 16-255 (this libvterm's cube and grey ramp differ from xterm's).
std::uint32_t Xterm256Rgb(int index) {
  if (index >= 232) {
    // The ramp runs from 8 at index 232 to 238 at index 255, in steps of 10.
    const auto grey = static_cast<std::uint32_t>(8 + 10 * (index - 232));
    return grey << 16 | grey << 8 | grey;
  }
  static constexpr std::uint32_t kLevels[] = {0, 95, 135, 175, 215, 255};
  // The cube index is a three-digit number in base 6, red first. Index 110 gives 94 = 2 * 36 + 3 *
  // 6 + 4, so the levels are 135, 175 and 215. Indices below 16 must not come here.
  const int cube = index - 16;
  return kLevels[cube / 36] << 16 | kLevels[cube / 6 % 6] << 8 | kLevels[cube % 6];
}

// iflag:oflag:cflag:lflag:cc...: the form of `stty -g`.
std::string ModesOf(int fd) {
  // As text, the modes before and after a run can be compared with a plain string comparison, and
  // a failure shows both.
  termios modes = {};
  if (tcgetattr(fd, &modes) != 0) return "unreadable";
  char field[16];
  std::string text;
  for (const tcflag_t flags : {modes.c_iflag, modes.c_oflag, modes.c_cflag, modes.c_lflag}) {
    std::snprintf(field, sizeof field, "%x:", static_cast<unsigned>(flags));
    text += field;
  }
  for (int index = 0; index < NCCS; ++index) {
    std::snprintf(field, sizeof field, index + 1 < NCCS ? "%x:" : "%x", modes.c_cc[index]);
    text += field;
  }
  return text;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns, bool utf8) : columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, &VtScreen::OnOutput, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Static because libvterm keeps the pointer to this table instead of copying it.
  static const VTermScreenCallbacks callbacks = {.damage = nullptr,
                                                 .moverect = nullptr,
                                                 .movecursor = nullptr,
                                                 .settermprop = &VtScreen::OnTermProp,
                                                 .bell = nullptr,
                                                 .resize = nullptr,
                                                 .sb_pushline = nullptr,
                                                 .sb_popline = nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // The alternate screen buffer is off in libvterm by default; without it the switch to and from
  // that screen would not keep two separate contents.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

// Frees the screen layer as well, which belongs to the terminal it was obtained from.
VtScreen::~VtScreen() { vterm_free(vterm_); }

// Called by libvterm while Feed parses output; self is the pointer registered in the constructor.
// Returning 1 tells the library that the property was handled.
int VtScreen::OnTermProp(VTermProp prop, VTermValue* value, void* self) {
  auto& screen = *static_cast<VtScreen*>(self);
  if (prop == VTERM_PROP_ALTSCREEN) screen.alternate_screen_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORVISIBLE) screen.cursor_visible_ = value->boolean != 0;
  return 1;
}

// Collects everything the emulator would send to the program, both answers to queries and encoded
// keys, in one buffer.
void VtScreen::OnOutput(const char* bytes, size_t length, void* self) {
  static_cast<VtScreen*>(self)->replies_.append(bytes, length);
}

void VtScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

std::string VtScreen::TakeReplies() { return std::exchange(replies_, {}); }

// The width is kept here too, because RowText loops over it.
void VtScreen::Resize(int rows, int columns) {
  columns_ = columns;
  vterm_set_size(vterm_, rows, columns);
}

CellColour VtScreen::Resolve(VTermColor colour) const {
  CellColour resolved{std::nullopt, 0};
  // Asked before the conversion below, which rewrites the colour as plain RGB. A default colour
  // gets no index, so tests can tell it from a palette colour that looks the same.
  const bool is_default = VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (VTERM_COLOR_IS_INDEXED(&colour) && !is_default) resolved.index = colour.indexed.idx;
  // Indices from 16 up skip libvterm's palette. The first 16 and direct colours go through its
  // conversion, which changes only this by-value copy.
  if (resolved.index && *resolved.index >= 16) {
    resolved.rgb = Xterm256Rgb(*resolved.index);
    return resolved;
  }
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  resolved.rgb =
      static_cast<std::uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
  return resolved;
}

ScreenCell VtScreen::CellAt(int column, int row) const {
  VTermScreenCell cell = {};
  vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
  std::string text;
  // A cell can hold a base character with combining marks, and all of them go into the text. A
  // cell never written to has none and reads as a space, so columns still line up in RowText.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    text += data::EncodeUtf8(cell.chars[i]);
  }
  if (text.empty()) text.push_back(' ');
  return {text, Resolve(cell.fg), Resolve(cell.bg), cell.attrs.bold != 0};
}

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) text += CellAt(column, row).text;
  return text;
}

std::string VtScreen::KeyBytes(Key key, VTermModifier modifiers) {
  // Indexed by the value of Key, so the order must match that enum up to kF1; the keys from there
  // on are computed, with kF1 giving function key 1.
  static constexpr VTermKey kKeys[] = {VTERM_KEY_ESCAPE,   VTERM_KEY_ENTER, VTERM_KEY_UP,
                                       VTERM_KEY_DOWN,     VTERM_KEY_LEFT,  VTERM_KEY_RIGHT,
                                       VTERM_KEY_HOME,     VTERM_KEY_END,   VTERM_KEY_PAGEUP,
                                       VTERM_KEY_PAGEDOWN, VTERM_KEY_INS,   VTERM_KEY_DEL};
  const int index = static_cast<int>(key);
  const int first_function_key = static_cast<int>(Key::kF1);
  const VTermKey vterm_key =
      index < first_function_key
          ? kKeys[index]
          : static_cast<VTermKey>(VTERM_KEY_FUNCTION(index - first_function_key + 1));
  // Key bytes come out through the same buffer as query replies. Waiting replies are put aside and
  // restored, so they are neither returned as part of the key nor lost. The result follows the
  // modes the program has set, such as application cursor keys.
  const std::string earlier = TakeReplies();
  vterm_keyboard_key(vterm_, vterm_key, modifiers);
  const std::string bytes = TakeReplies();
  replies_ = earlier;
  return bytes;
}

std::string VtScreen::CharacterBytes(char32_t letter, VTermModifier modifiers) {
  const std::string earlier = TakeReplies();
  vterm_keyboard_unichar(vterm_, letter, modifiers);
  const std::string bytes = TakeReplies();
  replies_ = earlier;
  return bytes;
}

PtyTerminal::PtyTerminal(const std::filesystem::path& binary, PtyOptions options)
    : screen_(options.rows, options.columns, options.utf8) {
  // The size told to the program can differ from the emulated screen, for tests of programs that
  // are given an unexpected size.
  const auto [rows, columns] =
      options.reported_size.value_or(std::pair{options.rows, options.columns});
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  if (!options.translate_newlines) KeepNewlinesAsWritten(slave);
  // Read before the program exists, so that it cannot have changed them yet.
  modes_at_start_ = ModesOf(slave);
  fcntl(master_, F_SETFD, FD_CLOEXEC);  // the program's terminal is the slave alone
  child_ = Spawn(LaunchOf(binary, options, slave));
  // The child must hold the last slave descriptor; while this one stayed open, the master would
  // never report the end of the output.
  close(slave);
  if (child_ < 0) throw std::runtime_error("fork failed");
  // Pump reads until EAGAIN and Send falls back to Pump when the terminal is full; on a blocking
  // descriptor both could hang.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyTerminal::~PtyTerminal() {
  // A stored exit code means that the child has been reaped and its pid may belong to another
  // process. Otherwise it is killed and waited for, so no zombie is left.
  if (child_ > 0 && !exit_code_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// On Linux the master reports the slave's modes, so this works although the slave is closed here.
std::string PtyTerminal::ModesNow() const { return ModesOf(master_); }

// Returns once all bytes are written, the master is closed or an error other than a full buffer or
// an interrupt occurs. Pump may call back into Send with replies, so emulator answers can land
// between two parts of a long text.
void PtyTerminal::Send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno != EAGAIN && errno != EINTR) return;
    if (written > 0) bytes.remove_prefix(static_cast<std::size_t>(written));
    if (written <= 0) Pump(10ms);  // the program may be blocked writing to us
  }
}

void PtyTerminal::SendSignal(int signal_number) {
  if (child_ > 0 && !exit_code_) kill(child_, signal_number);
}

void PtyTerminal::Resize(int rows, int columns) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // The emulator changes size first, so the redraw that the signal sets off is parsed at the new
  // dimensions.
  screen_.Resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the foreground group
}

void PtyTerminal::CloseMaster() {
  if (master_ >= 0) close(master_);
  // Marks the terminal as gone: Pump then returns false at once, Send does nothing and the
  // destructor does not close the descriptor twice.
  master_ = -1;
}

// Waits up to the given time for output, then drains all there is. True means that the terminal is
// still usable, even if nothing came; false means that no more output can be read.
bool PtyTerminal::Pump(std::chrono::milliseconds wait) {
  if (master_ < 0) return false;
  pollfd readable = {master_, POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return true;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count > 0) {
      output_.append(buffer, static_cast<std::size_t>(count));
      screen_.Feed({buffer, static_cast<std::size_t>(count)});
      continue;
    }
    if (count < 0 && errno == EAGAIN) break;
    return false;  // EIO: every slave side is closed
  }
  // Sent only after the drain, so that a query split over two reads has been parsed as a whole.
  const std::string replies = screen_.TakeReplies();
  if (!replies.empty()) Send(replies);
  return true;
}

bool PtyTerminal::WaitUntil(const std::function<bool()>& condition,
                            std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // The condition is tested before the deadline, so it is checked at least once even with a limit
  // of zero.
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    if (!Pump(10ms)) {
      // Without readable output only the child's end can still change the outcome, so it is
      // collected and the condition asked again. The sleep keeps the loop from spinning, as Pump
      // no longer waits by itself.
      ReapIfEnded();
      if (condition()) return true;
      std::this_thread::sleep_for(10ms);
    }
  }
  return true;
}

bool PtyTerminal::WaitForText(int row, std::string_view utf8_text,
                              std::chrono::milliseconds limit) {
  return WaitUntil([&] { return screen_.RowText(row).find(utf8_text) != std::string::npos; },
                   limit);
}

bool PtyTerminal::WaitForQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  // The quiet time counts from this call, not from the last output before it, so even a silent
  // program is watched for the full period.
  auto last_size = output_.size();
  auto last_change = Clock::now();
  return WaitUntil(
      [&] {
        if (output_.size() != last_size) {
          last_size = output_.size();
          last_change = Clock::now();
        }
        return Clock::now() - last_change >= quiet;
      },
      limit);
}

void PtyTerminal::ReapIfEnded() {
  if (exit_code_ || child_ <= 0) return;
  int status = 0;
  if (waitpid(child_, &status, WNOHANG) != child_) return;
  // A death by signal is reported the way shells do: SIGKILL, number 9, gives 137. WNOHANG makes
  // the call above return 0 while the child still runs.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> PtyTerminal::WaitForExit(std::chrono::milliseconds limit) {
  // The output is read to its end first: the program may wait for room to write.
  WaitUntil(
      [&] {
        ReapIfEnded();
        return exit_code_.has_value();
      },
      limit);
  if (!exit_code_) return std::nullopt;
  // Output written just before the exit can still lie in the terminal's buffer. This reads on
  // until nothing is waiting, so the screen is final when the code is returned.
  while (Pump(0ms) && master_ >= 0) {
    pollfd readable = {master_, POLLIN, 0};
    if (poll(&readable, 1, 0) <= 0) break;
  }
  return exit_code_;
}

std::filesystem::path WpinfoBinary() { return WPINFO_TERMINAL_PROGRAM; }

}  // namespace testing_support
