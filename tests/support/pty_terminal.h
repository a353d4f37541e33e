#pragma once
// The real binary in a pseudo-terminal, its output read back through libvterm:
// what a user of the terminal would see, with every wait bounded.

#include <sys/resource.h>
#include <sys/types.h>
#include <vterm.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

// Named keys; the terminal sends them as xterm does in its current keypad mode.
enum class Key {
  kEsc,
  kEnter,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12
};

using namespace std::chrono_literals;

// How long a wait lasts before the test is failed instead of hung.
inline constexpr std::chrono::milliseconds kWaitLimit = 5s;

// A colour as the emulated terminal holds it: the palette index where one was
// set (xterm-256 numbering), and the RGB value the index stands for.
struct CellColour {
  std::optional<int> index;  // nullopt for the terminal's default colour or a direct RGB one
  std::uint32_t rgb;         // 0xRRGGBB
};

struct ScreenCell {
  std::string text;  // UTF-8; " " for an empty cell
  CellColour foreground;
  CellColour background;
  bool bold;
};

// A libvterm terminal fed with bytes: the screen a terminal would show.
class VtScreen {
 public:
  // `utf8` false: an 8-bit terminal (bytes A0h-FFh as ISO-8859-1, 80h-9Fh as C1 controls).
  VtScreen(int rows, int columns, bool utf8 = true);
  ~VtScreen();
  VtScreen(const VtScreen&) = delete;
  VtScreen& operator=(const VtScreen&) = delete;

  void Feed(std::string_view bytes);
  // The bytes the terminal sends for `key` in the mode the program has set (normal or
  // application cursor keys).
  std::string KeyBytes(Key key, VTermModifier modifiers = VTERM_MOD_NONE);
  // The bytes for a character typed with `modifiers` (Alt as an Esc before it).
  std::string CharacterBytes(char32_t letter, VTermModifier modifiers);
  // The terminal's answers to queries, to be sent back to the program.
  std::string TakeReplies();
  void Resize(int rows, int columns);

  ScreenCell CellAt(int column, int row) const;
  // A row's text in UTF-8, trailing blanks kept.
  std::string RowText(int row) const;
  bool alternate_screen() const { return alternate_screen_; }
  bool cursor_visible() const { return cursor_visible_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* value, void* self);
  static void OnOutput(const char* bytes, size_t length, void* self);
  CellColour Resolve(VTermColor colour) const;

  VTerm* vterm_;
  VTermScreen* screen_;
  int columns_;
  std::string replies_;
  bool alternate_screen_ = false;
  bool cursor_visible_ = true;
};

struct PtyOptions {
  // Given to the program after its name.
  std::vector<std::string> arguments;
  std::string term = "xterm-256color";
  int rows = 25;
  int columns = 80;
  std::filesystem::path directory = std::filesystem::temp_directory_path();
  // Added to the child's environment (TERM, LANG=C.UTF-8 and PATH are set unless named
  // here), "NAME=value".
  std::vector<std::string> environment;
  // The emulated terminal speaks UTF-8; false for an 8-bit one.
  bool utf8 = true;
  // Standard input from /dev/null instead of the terminal.
  bool stdin_from_null = false;
  // Standard input closed, as `<&-` leaves it.
  bool stdin_closed = false;
  // A file-size limit in bytes, as `ulimit -f` sets it, with SIGXFSZ at its default.
  std::optional<rlim_t> file_size_limit;
  // The size the pty reports, when it is not the emulator's rows x columns.
  std::optional<std::pair<int, int>> reported_size;
  // Standard error into this file instead of the terminal.
  std::optional<std::filesystem::path> stderr_file;
  // false: the pty passes output as written (no LF to CR LF), for exact byte checks.
  bool translate_newlines = true;
};

// One run of a program on a pseudo-terminal of its own, read back through a VtScreen.
class PtyTerminal {
 public:
  // Starts `binary` with `options.arguments` in the pty; throws when the pty cannot be had.
  explicit PtyTerminal(const std::filesystem::path& binary, PtyOptions options = {});
  // Kills the program if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  void Send(std::string_view bytes);
  void Press(Key key, VTermModifier modifiers = VTERM_MOD_NONE) {
    Send(screen_.KeyBytes(key, modifiers));
  }
  void SendSignal(int signal_number);
  // Sets the pty's size (the program gets SIGWINCH) and the emulator's.
  void Resize(int rows, int columns);
  // Closes the master side, as a terminal window that goes away.
  void CloseMaster();

  // Reads output until `condition` holds; false when the limit passes first.
  bool WaitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds limit = kWaitLimit);
  // Reads output until `row` holds `utf8_text` somewhere; false on time out.
  bool WaitForText(int row, std::string_view utf8_text,
                   std::chrono::milliseconds limit = kWaitLimit);
  // Reads output until no byte has come for `quiet`; false when it never settles.
  bool WaitForQuiet(std::chrono::milliseconds quiet = 150ms,
                    std::chrono::milliseconds limit = kWaitLimit);
  // Reads all output until the program ends; its exit code, or 128 + the
  // signal that killed it; nullopt when it does not end in time (it runs on).
  std::optional<int> WaitForExit(std::chrono::milliseconds limit = kWaitLimit);

  const VtScreen& screen() const { return screen_; }
  // The program's process id (it stays valid until the program is reaped).
  pid_t pid() const { return child_; }
  // The pty's modes as `stty -g` prints them: before the program ran, and now.
  const std::string& modes_at_start() const { return modes_at_start_; }
  std::string ModesNow() const;
  // Every byte the program wrote to the terminal; its size serves as a mark.
  const std::string& output() const { return output_; }
  std::size_t BytesSince(std::size_t mark) const { return output_.size() - mark; }

 private:
  // Reads what is there within `wait`; false once the master is closed or at end.
  bool Pump(std::chrono::milliseconds wait);
  void ReapIfEnded();

  VtScreen screen_;
  int master_ = -1;
  pid_t child_ = -1;
  std::optional<int> exit_code_;
  std::string output_;
  std::string modes_at_start_;
};

// The wpinfo binary of this build.
std::filesystem::path WpinfoBinary();

}  // namespace testing_support
