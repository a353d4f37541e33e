#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "data/codepage.h"
#include "platform/keys/key_names.h"
#include "platform/pc.h"

namespace platform::web {
namespace {

constexpr int kStatusRow = pc::kRows - 1;

// The key names of the status row, as a tap on them presses the key.
struct StatusKey {
  std::string_view word;  // UTF-8, as the status row shows it
  std::string_view key;
};

constexpr StatusKey kStatusKeys[] = {
    {"góra", "ArrowUp"}, {"dół", "ArrowDown"}, {"prawo", "ArrowRight"}, {"lewo", "ArrowLeft"},
    {"PgUp", "PageUp"},  {"PgDn", "PageDown"}, {"Home", "Home"},        {"End", "End"},
    {"F1", "F1"},        {"F4", "F4"},
};

bool IsWordCode(std::uint8_t code) { return code != ' ' && code != ',' && code != ';'; }

// The keys that the viewer itself answers: the browser's meaning of them is held back.
constexpr std::string_view kViewerKeys[] = {
    "F1",        "F2",        "F3",         "F4",     "Escape",   "Enter", "ArrowUp",
    "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp", "PageDown", "Home",  "End"};

bool IsViewerKey(std::string_view key, KeyModifiers modifiers) {
  return !modifiers.ctrl && !modifiers.alt &&
         std::find(std::begin(kViewerKeys), std::end(kViewerKeys), key) != std::end(kViewerKeys);
}

}  // namespace

// The page's side of the target, in page.js.
EM_JS(void, DrawCanvas, (const std::uint8_t* rgba, int width, int height),
      { Module.web.draw(rgba, width, height); });
EM_ASYNC_JS(void, WaitForKeyEvent, (), { await Module.web.nextKeyEvent(); });
EM_ASYNC_JS(void, WaitForKeyEventWithin, (double timeout_ms),
            { await Module.web.nextKeyEvent(timeout_ms); });
EM_ASYNC_JS(void, WaitForEver, (), { await new Promise(function(){}); });
EM_JS(bool, TaskRanLong, (), { return Module.web.turns.due(); });
EM_ASYNC_JS(void, EndTask, (), { await Module.web.turns.take(); });
// Keeps the device chosen, the last byte of the music file, in the visitor's storage.
EM_JS(void, StoreDevice, (const char* name), { Module.web.storeDevice(UTF8ToString(name)); });
EM_JS(void, OfferDownload, (const char* name), { Module.web.offerDownload(UTF8ToString(name)); });
EM_JS(void, ShowEnd, (int code), { Module.web.showEnd(code); });
EM_JS(double, DateNowMs, (), { return Date.now(); });
// Date's offset is UTC less local time, in minutes.
EM_JS(int, DateOffsetSeconds, (double at_s),
      { return -60 * new Date(at_s * 1000).getTimezoneOffset(); });

constexpr std::size_t kPictureSize = std::size_t{pc::kVgaWidthPx} * pc::kVgaHeightPx;

WebVideo::WebVideo() : pixels_(new std::uint32_t[kPictureSize]), characters_(data::kCp437) {}

void WebVideo::LoadUserFont(FontBytes font, FontCharacters characters) {
  TextModeVideo::LoadUserFont(font, characters);
  std::copy(characters.begin(), characters.end(), characters_.begin());
}

void WebVideo::LoadRomFont() {
  TextModeVideo::LoadRomFont();
  characters_ = data::kCp437;
}

std::uint8_t WebVideo::ReadDisplayCombination() { return pc::kVgaColourDisplay; }

bool WebVideo::Render() {
  if (!mode().TakeChanged()) return false;
  mode().Rasterise(vga::Pixels(pixels_.get(), kPictureSize));
  Scale();
  return true;
}

bool WebVideo::RenderUpperHalf() {
  if (!mode().TakeChanged()) return false;
  mode().Rasterise(vga::Pixels(pixels_.get(), kPictureSize));
  Scale(0, scaler_.height() / 2);
  return true;
}

void WebVideo::RenderLowerHalf() {
  // A canvas resized since the upper half has none: Put scales it whole at its new size.
  if (rgba_) Scale(scaler_.height() / 2, scaler_.height());
}

void WebVideo::Put() {
  if (!rgba_) Scale();  // the canvas changed size since the picture was rendered
  presented_ = true;
  DrawCanvas(rgba_.get(), scaler_.width(), scaler_.height());
}

void WebVideo::Resize(int width, int height) {
  if (width == scaler_.width() && height == scaler_.height()) return;
  scaler_ = vga::PictureScaler(width, height);
  rgba_.reset();
  if (!presented_) return;
  Scale();
  Put();
}

void WebVideo::Scale(int begin, int end) {
  const std::size_t size = std::size_t{4} * static_cast<std::size_t>(scaler_.width()) *
                           static_cast<std::size_t>(scaler_.height());
  if (!rgba_) rgba_.reset(new std::uint8_t[size]);
  scaler_.ScaleRows(vga::Pixels(pixels_.get(), kPictureSize), std::span(rgba_.get(), size), begin,
                    end);
}

void GiveBrowserATurn() {
  if (TaskRanLong()) EndTask();
}

// The program's start, the two halves of its first picture rendered and that
// picture put on the canvas, a turn between them where the task has run a while:
// none then holds a phone's main thread long.
void WebKeyboard::Show() {
  if (video_.presented()) {
    if (video_.Render()) video_.Put();
    return;
  }
  GiveBrowserATurn();
  if (!video_.RenderUpperHalf()) return;
  GiveBrowserATurn();
  video_.RenderLowerHalf();
  GiveBrowserATurn();
  video_.Put();
}

// The page wakes a wait at each key event and at each pack file it hands over.
Keyboard::Woken WebKeyboard::WaitUntil(std::optional<double> deadline_ms, bool for_packs) {
  for (;;) {
    if (!queue_.empty()) return Woken::kKey;
    if (for_packs && packs_ != nullptr && packs_->Ready()) return Woken::kNewerPack;
    if (!deadline_ms) {
      WaitForKeyEvent();
      continue;
    }
    const double left_ms = *deadline_ms - emscripten_get_now();
    if (left_ms <= 0) return Woken::kTimeOut;
    WaitForKeyEventWithin(left_ms);
  }
}

std::uint8_t WebKeyboard::ReadKey() {
  Show();
  WaitUntil(std::nullopt, false);
  const std::uint8_t code = queue_.front();
  queue_.pop_front();
  return code;
}

bool WebKeyboard::WaitForKeyWithin(std::uint32_t timeout_ms) {
  Show();
  return WaitUntil(emscripten_get_now() + timeout_ms, false) == Woken::kKey;
}

Keyboard::Woken WebKeyboard::WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) {
  Show();
  std::optional<double> deadline_ms;
  if (timeout_ms) deadline_ms = emscripten_get_now() + *timeout_ms;
  const Woken woken = WaitUntil(deadline_ms, true);
  if (deadline_ms)
    timeout_ms = static_cast<std::uint32_t>(std::max(0.0, *deadline_ms - emscripten_get_now()));
  return woken;
}

std::uint8_t* WebPackUpdates::Room(std::size_t length) {
  waiting_.emplace(length);
  return waiting_->data();
}

std::optional<std::vector<std::uint8_t>> WebPackUpdates::TakeNewerPackFile() {
  std::optional<std::vector<std::uint8_t>> taken = std::move(waiting_);
  waiting_.reset();
  return taken;
}

void WebKeyboard::Queue(const std::vector<std::uint8_t>& codes) {
  queue_.insert(queue_.end(), codes.begin(), codes.end());
}

KeyResult WebKeyboard::KeyDown(std::string_view key, KeyModifiers modifiers) {
  if (modifiers.alt && key == "Enter") return KeyResult::kToggleFullScreen;
  std::vector<std::uint8_t> codes = DosCodesOfKeyName(key, modifiers);
  // A printable key's name is its character; with Ctrl or Alt it is the browser's shortcut.
  const bool printable = codes.empty() && !modifiers.alt && !modifiers.ctrl && key.size() <= 4;
  if (printable) codes = MazoviaCodesOfText(key);
  if (codes.empty()) return KeyResult::kIgnored;
  Queue(codes);
  return IsViewerKey(key, modifiers) ? KeyResult::kQueuedViewerKey : KeyResult::kQueued;
}

std::optional<std::string_view> WebKeyboard::StatusKeyAt(int column) const {
  const ScreenMemory screen = video_.Screen();
  const auto code_at = [&](int at) { return screen[pc::CellOffset(at, kStatusRow)]; };
  if (column < 0 || column >= pc::kColumns || !IsWordCode(code_at(column))) return std::nullopt;
  int first = column;
  while (first > 0 && IsWordCode(code_at(first - 1))) --first;
  int end = column;
  while (end < pc::kColumns && IsWordCode(code_at(end))) ++end;
  std::vector<std::uint8_t> word;
  for (int at = first; at < end; ++at) word.push_back(code_at(at));
  for (const StatusKey& status_key : kStatusKeys) {
    if (MazoviaCodesOfText(status_key.word) == word) return status_key.key;
  }
  return std::nullopt;
}

// Anywhere else a tap is Enter: without a keyboard it is the one way to answer
// a dialog (the swipe moves its choice) or close one.
void WebKeyboard::Tap(int column, int row) {
  const std::optional<std::string_view> status_key =
      row == kStatusRow ? StatusKeyAt(column) : std::nullopt;
  Queue(DosCodesOfKeyName(status_key.value_or("Enter")));
}

bool WebKeyboard::Click(int column, int row) {
  const std::optional<std::string_view> status_key =
      row == kStatusRow ? StatusKeyAt(column) : std::nullopt;
  if (status_key) Queue(DosCodesOfKeyName(*status_key));
  return status_key.has_value();
}

void WebKeyboard::Swipe(int rows) {
  const std::vector<std::uint8_t> codes = DosCodesOfKeyName(rows > 0 ? "ArrowDown" : "ArrowUp");
  for (int row = 0; row < std::abs(rows); ++row) Queue(codes);
}

std::optional<FileHandle> WebFiles::OpenReadWrite(std::string_view name) {
  const std::optional<FileHandle> file = PosixFiles::OpenReadWrite(name);
  if (file) opened_[*file] = OpenFile{std::string(name)};
  return file;
}

std::optional<FileHandle> WebFiles::CreateReplacement(std::string_view name) {
  const std::optional<FileHandle> file = PosixFiles::CreateReplacement(name);
  if (file) made_[*file] = std::string(name);
  return file;
}

// A made file in place is the user's download; it is then removed. The visitor's
// storage is not touched: it keeps the device alone.
bool WebFiles::CommitReplacement(FileHandle file) {
  const bool committed = PosixFiles::CommitReplacement(file);
  const auto made = made_.find(file);
  if (made == made_.end()) return committed;
  const std::string name = made->second;
  made_.erase(made);
  if (committed) {
    OfferDownload(name.c_str());
    std::remove(name.c_str());
  }
  return committed;
}

std::optional<std::size_t> WebFiles::Write(FileHandle file, std::span<const std::uint8_t> bytes) {
  if (const auto opened = opened_.find(file); opened != opened_.end())
    opened->second.written = true;
  return PosixFiles::Write(file, bytes);
}

// The device is kept once the music file is closed after a change.
bool WebFiles::Close(FileHandle file) {
  const bool closed = PosixFiles::Close(file);
  made_.erase(file);
  const auto opened = opened_.find(file);
  if (opened == opened_.end()) return closed;
  const OpenFile closed_file = opened->second;
  opened_.erase(opened);
  if (closed_file.written && keep_device_changes_) StoreDevice(closed_file.name.c_str());
  return closed;
}

std::int64_t WebClock::NowUtcMs() { return static_cast<std::int64_t>(DateNowMs()); }

std::int32_t WebClock::LocalOffsetSeconds(std::int64_t at_s) {
  return DateOffsetSeconds(static_cast<double>(at_s));
}

void WebConsole::Write(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

void WebConsole::Exit(int code) {
  music_.Stop();
  std::fflush(stdout);
  ShowEnd(code);
  for (;;) WaitForEver();
}

}  // namespace platform::web
