#pragma once
// The headless machine for tests: scripted keys and machine answers, a screen
// buffer the test reads, recorded cursor, font and music calls, and real files
// in a temporary directory of its own.

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_files.h"
#include "platform/text_screen.h"

namespace platform::headless {

// Thrown by Console::Exit, so that a test sees the code instead of the end of its process.
struct ProgramExit {
  int code;
};

// Every call that leaves the core, in order: "cursor 20 00", "font user", "font rom",
// "music stop", "music detect", "music volume 255 255 255 255",
// "music start 0 16384 0 4 WP_INFO.MOD", "flush", "exit 203".
using Journal = std::vector<std::string>;

class ScriptedProcessor : public Processor {
 public:
  enum class Model { k8088, k286 };
  explicit ScriptedProcessor(Model as = Model::k286) : model(as) {}
  std::uint16_t ReadFlags() override;
  void WriteFlags(std::uint16_t flags) override;
  Model model;

 private:
  std::uint16_t flags_ = 0x0002;
};

class HeadlessVideo : public Video {
 public:
  explicit HeadlessVideo(Journal& journal);
  std::uint8_t ReadDisplayCombination() override { return display_code; }
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) override;
  void LoadUserFont(FontBytes font, FontCharacters characters) override;
  void LoadRomFont() override;
  ScreenMemory Screen() override { return screen; }

  std::uint8_t display_code = 0x08;
  TextScreen text_screen;  // starts as the user's screen: spaces on 07h
  std::array<std::uint8_t, pc::kScreenBytes>& screen = text_screen.bytes;
  std::vector<std::uint8_t> loaded_font;    // empty while the ROM font is shown
  std::vector<char32_t> loaded_characters;  // what the loaded font shows, as Unicode
  std::array<std::uint8_t, pc::kScreenBytes> screen_at_font_load{};  // when LoadUserFont came

 private:
  Journal& journal_;
};

// The pack files that a watcher would have found, as the keyboard's script hands them over.
class ScriptedPackUpdates : public PackUpdates {
 public:
  std::optional<std::vector<std::uint8_t>> TakeNewerPackFile() override;
  std::deque<std::vector<std::uint8_t>> ready;  // come, and not taken yet
  std::size_t taken = 0;
};

class ScriptedKeyboard : public Keyboard {
 public:
  ScriptedKeyboard(Journal& journal, ScriptedPackUpdates& packs)
      : packs_(packs), journal_(journal) {}
  // Gives the next scripted code, the test clock moved on to the keys typed next
  // when none waits; once the script is used up, 27 as at the end of input.
  std::uint8_t ReadKey() override;
  // On the test clock: true at once when a key waits; else the clock moves on to the
  // keys typed next when they come before `timeout_ms` has passed (true), else by it (false).
  // After a day of the test clock without a key, input has ended (true).
  bool WaitForKeyWithin(std::uint32_t timeout_ms) override;
  void Flush() override;
  // On the test clock: ends for a pack file that comes before the keys typed next and
  // before `timeout_ms` has passed, after on_key_wait; otherwise WaitForKeyWithin, or
  // without a time nothing, ReadKey's wait to come.
  Woken WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) override;
  // Keys typed once the test clock reaches `at_ms`.
  void TypeAt(std::uint64_t at_ms, std::initializer_list<std::uint8_t> codes);
  // A pack file that comes once the test clock reaches `at_ms`.
  void PackFileAt(std::uint64_t at_ms, std::vector<std::uint8_t> bytes);

  static constexpr std::uint64_t kInputEndsMs = 24ull * 60 * 60 * 1000;

  std::deque<std::uint8_t> keys;
  // Called at each key wait, timed or not, before the key is taken; may add keys.
  std::function<void()> on_key_wait;
  std::size_t keys_read = 0;
  std::uint64_t clock_ms = 0;  // the test clock: only the waits for keys move it
  std::size_t timed_waits = 0;

 private:
  // Moves the keys typed next into `keys` when they come before `by_ms`, and the clock to them.
  bool TakeKeysTypedBy(std::uint64_t by_ms);
  // Whether the next pack file comes before `by_ms` and the keys typed next.
  bool PackFileComesBy(std::uint64_t by_ms) const;
  // Hands it over, the clock moved on to it.
  void TakePackFile();

  std::multimap<std::uint64_t, std::vector<std::uint8_t>> typed_later_;
  std::multimap<std::uint64_t, std::vector<std::uint8_t>> packs_later_;
  ScriptedPackUpdates& packs_;
  Journal& journal_;
};

// The date and time on the keyboard's test clock: `start_utc_ms` when the test begins,
// moving on as the key waits move it; the user's zone a fixed offset unless `offset_at` says.
class TestClock : public Clock {
 public:
  explicit TestClock(const ScriptedKeyboard& keyboard) : keyboard_(keyboard) {}
  std::int64_t NowUtcMs() override;
  std::int32_t LocalOffsetSeconds(std::int64_t at_s) override;

  std::int64_t start_utc_ms = 0;
  std::int32_t offset_s = 0;
  std::function<std::int32_t(std::int64_t at_s)> offset_at;

 private:
  const ScriptedKeyboard& keyboard_;
};

class CapturedConsole : public Console {
 public:
  explicit CapturedConsole(Journal& journal) : journal_(journal) {}
  void Write(std::string_view bytes) override { output += bytes; }
  [[noreturn]] void Exit(int code) override;
  std::string output;

 private:
  Journal& journal_;
};

class RecordingMusicPlayer : public MusicPlayer {
 public:
  explicit RecordingMusicPlayer(Journal& journal) : journal_(journal) {}
  void Stop() override;
  void DetectDevices() override;
  void SetVolume(std::uint16_t volume1, std::uint16_t volume2, std::uint16_t volume3,
                 std::uint16_t volume4) override;
  void Start(std::uint16_t& status, std::uint16_t device, std::uint16_t mixing_rate_hz,
             std::uint16_t volume_slide_switch, std::uint16_t end_of_song_mode,
             std::string_view file_name) override;
  // The desktop player's answer: libxmp's own format test.
  bool RecognisesModule(std::span<const std::uint8_t> module) override;

  // Statuses the next starts report, in order; 0 once used up.
  std::deque<std::uint16_t> start_statuses;
  bool playing = false;

 private:
  Journal& journal_;
};

// A whole machine for one test: a fresh temporary directory as the current one.
class HeadlessMachine {
 public:
  explicit HeadlessMachine(std::size_t heap_budget = ScreenHeap::kDefaultBudget);
  ~HeadlessMachine();
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  // A file in the machine's current directory.
  std::filesystem::path PathOf(std::string_view name) const { return directory_ / name; }

  Journal journal;
  ScriptedProcessor processor;
  HeadlessVideo video{journal};
  ScriptedPackUpdates packs;
  ScriptedKeyboard keyboard{journal, packs};
  CapturedConsole console{journal};
  RecordingMusicPlayer music{journal};
  ScreenHeap heap;
  TestClock clock{keyboard};

 private:
  std::filesystem::path directory_;
  int directory_fd_;

 public:
  PosixFiles files;
  Platform platform{processor, video, keyboard, files, console, music, heap, clock, &packs};
};

}  // namespace platform::headless
