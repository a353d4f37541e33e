/*
 * Stands in for the machine in tests: scripted input goes in, and calls for the cursor, font,
 * music, flush and exit leave text lines in one shared journal, so a test can check their order
 * across devices. Time is simulated: the keyboard's waits jump clock_ms to the next scripted key
 * or pack file or to the deadline, and TestClock derives its date from the same counter. A due
 * pack file passes from the keyboard's script into the ready queue, where TakeNewerPackFile picks
 * it up. Files are real, in a temporary directory that lives as long as the machine.
 */
#include "platform/headless/headless.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

#include "platform/music/module_engine.h"
#include "platform/pc.h"

namespace platform::headless {
namespace {

std::string Hex(std::uint8_t value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value);
  return text;
}

std::filesystem::path MakeTemporaryDirectory() {
  // mkdtemp writes the chosen name over the X's in place, so the pattern must be a modifiable
  // string and afterwards holds the real path.
  std::string pattern = (std::filesystem::temp_directory_path() / "wpinfo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

std::uint16_t ScriptedProcessor::ReadFlags() {
  // The 8086 family holds bits 12-15 at 1.
  return model == Model::k8088 ? (flags_ | 0xF000) : flags_;
}

void ScriptedProcessor::WriteFlags(std::uint16_t flags) { flags_ = flags; }

HeadlessVideo::HeadlessVideo(Journal& journal) : journal_(journal) {}

void HeadlessVideo::SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  journal_.push_back("cursor " + Hex(start_line) + " " + Hex(end_line));
}

void HeadlessVideo::LoadUserFont(FontBytes font, FontCharacters characters) {
  loaded_font.assign(font.begin(), font.end());
  loaded_characters.assign(characters.begin(), characters.end());
  screen_at_font_load = screen;
  journal_.push_back("font user");
}

void HeadlessVideo::LoadRomFont() {
  loaded_font.clear();
  journal_.push_back("font rom");
}

std::uint8_t ScriptedKeyboard::ReadKey() {
  // Runs before the queue is looked at, so keys that the hook adds are seen by this same call.
  if (on_key_wait) on_key_wait();
  ++keys_read;
  if (keys.empty()) TakeKeysTypedBy(kInputEndsMs);
  if (keys.empty()) return pc::kEsc;
  const std::uint8_t code = keys.front();
  keys.pop_front();
  return code;
}

bool ScriptedKeyboard::WaitForKeyWithin(std::uint32_t timeout_ms) {
  if (on_key_wait) on_key_wait();
  ++timed_waits;
  // The deadline itself is excluded: at clock 1000 with a timeout of 500, a key typed at 1499 ends
  // the wait, while one at 1500 is a time-out and is left for a later wait.
  if (!keys.empty() || TakeKeysTypedBy(clock_ms + timeout_ms)) return true;
  clock_ms += timeout_ms;
  // True at the end of input sends a polling caller on to ReadKey, which then answers Esc, so its
  // loop can end.
  return clock_ms >= kInputEndsMs;
}

// The caller's timeout is reduced by the time spent: with 1000 left at clock 0 and a pack file due
// at 300, the result is kNewerPack, the clock 300 and the timeout 700.
Keyboard::Woken ScriptedKeyboard::WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) {
  const std::uint64_t by_ms = timeout_ms ? clock_ms + *timeout_ms : kInputEndsMs;
  const std::uint64_t from_ms = clock_ms;
  Woken woken = Woken::kKey;
  if (keys.empty() && PackFileComesBy(by_ms)) {
    if (on_key_wait) on_key_wait();
    TakePackFile();
    woken = Woken::kNewerPack;
  } else if (timeout_ms)
    woken = WaitForKeyWithin(*timeout_ms) ? Woken::kKey : Woken::kTimeOut;
  if (timeout_ms)
    *timeout_ms -=
        static_cast<std::uint32_t>(std::min<std::uint64_t>(clock_ms - from_ms, *timeout_ms));
  return woken;
}

void ScriptedKeyboard::PackFileAt(std::uint64_t at_ms, std::vector<std::uint8_t> bytes) {
  packs_later_.emplace(at_ms, std::move(bytes));
}

bool ScriptedKeyboard::PackFileComesBy(std::uint64_t by_ms) const {
  if (packs_later_.empty() || packs_later_.begin()->first >= by_ms) return false;
  // On a tie the pack file goes first, ahead of keys typed at the same millisecond.
  return typed_later_.empty() || typed_later_.begin()->first >= packs_later_.begin()->first;
}

void ScriptedKeyboard::TakePackFile() {
  const auto next = packs_later_.begin();
  // An entry that fell due earlier must not turn the clock back: at clock 500, one due at 300
  // leaves it at 500.
  clock_ms = std::max(clock_ms, next->first);
  packs_.ready.push_back(std::move(next->second));
  packs_later_.erase(next);
}

std::optional<std::vector<std::uint8_t>> ScriptedPackUpdates::TakeNewerPackFile() {
  if (ready.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes = std::move(ready.front());
  ready.pop_front();
  ++taken;
  return bytes;
}

void ScriptedKeyboard::TypeAt(std::uint64_t at_ms, std::initializer_list<std::uint8_t> codes) {
  typed_later_.emplace(at_ms, codes);
}

std::int64_t TestClock::NowUtcMs() {
  return start_utc_ms + static_cast<std::int64_t>(keyboard_.clock_ms);
}

std::int32_t TestClock::LocalOffsetSeconds(std::int64_t at_s) {
  return offset_at ? offset_at(at_s) : offset_s;
}

// Takes one TypeAt batch a call; a second batch for the same time stays queued for the next.
bool ScriptedKeyboard::TakeKeysTypedBy(std::uint64_t by_ms) {
  if (typed_later_.empty() || typed_later_.begin()->first >= by_ms) return false;
  const auto next = typed_later_.begin();
  clock_ms = std::max(clock_ms, next->first);
  keys.insert(keys.end(), next->second.begin(), next->second.end());
  typed_later_.erase(next);
  return true;
}

// Drops the keys that have already arrived; those scripted for later still come.
void ScriptedKeyboard::Flush() {
  keys.clear();
  journal_.push_back("flush");
}

void CapturedConsole::Exit(int code) {
  journal_.push_back("exit " + std::to_string(code));
  throw ProgramExit{code};
}

void RecordingMusicPlayer::Stop() {
  playing = false;
  journal_.push_back("music stop");
}

void RecordingMusicPlayer::DetectDevices() { journal_.push_back("music detect"); }

void RecordingMusicPlayer::SetVolume(std::uint16_t volume1, std::uint16_t volume2,
                                     std::uint16_t volume3, std::uint16_t volume4) {
  journal_.push_back("music volume " + std::to_string(volume1) + " " + std::to_string(volume2) +
                     " " + std::to_string(volume3) + " " + std::to_string(volume4));
}

void RecordingMusicPlayer::Start(std::uint16_t& status, std::uint16_t device,
                                 std::uint16_t mixing_rate_hz, std::uint16_t volume_slide_switch,
                                 std::uint16_t end_of_song_mode, std::string_view file_name) {
  journal_.push_back("music start " + std::to_string(device) + " " +
                     std::to_string(mixing_rate_hz) + " " + std::to_string(volume_slide_switch) +
                     " " + std::to_string(end_of_song_mode) + " " + std::string(file_name));
  // A refused start returns before start_statuses is touched, so the scripted status is kept for
  // the next start that gets through.
  if (playing) {
    status = pc::kStartAlreadyPlaying;
    return;
  }
  status = pc::kStartPlays;
  if (!start_statuses.empty()) {
    status = start_statuses.front();
    start_statuses.pop_front();
  }
  playing = status == pc::kStartPlays;
}

// Members are initialised in the order of their declaration, which the header relies on: the
// directory must exist before it is opened, and its descriptor before files takes it.
HeadlessMachine::HeadlessMachine(std::size_t heap_budget)
    : heap(heap_budget),
      directory_(MakeTemporaryDirectory()),
      directory_fd_(::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      files(directory_fd_) {}

HeadlessMachine::~HeadlessMachine() {
  ::close(directory_fd_);
  // With an error code a failed removal is ignored; an exception leaving the destructor would end
  // the test process.
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

bool RecordingMusicPlayer::RecognisesModule(std::span<const std::uint8_t> module) {
  return music::ModuleEngine::RecognisesFormat(module);
}

}  // namespace platform::headless
