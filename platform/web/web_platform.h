#pragma once
// The PC services of the browser target: screen memory drawn on the page's
// canvas, keys from the page's key and touch events, files in Emscripten's file
// system, the console and the end of the program shown on the page.

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keys/key_names.h"
#include "platform/platform.h"
#include "platform/posix_files.h"
#include "platform/vga/picture_scale.h"
#include "platform/vga/text_mode.h"

namespace platform::web {

class WebVideo : public vga::TextModeVideo {
 public:
  WebVideo();
  // VGA colour (08h): the page has its canvas before the program starts.
  std::uint8_t ReadDisplayCombination() override;
  // Rasterises and scales screen memory, font and cursor when any of them changed:
  // whether they did.
  bool Render();
  // As Render, in two steps: rasterised with the canvas's upper half scaled (whether
  // anything changed), then the lower half. The first picture's, each step a task of
  // its own on a phone.
  bool RenderUpperHalf();
  void RenderLowerHalf();
  // Puts the picture rendered on the canvas.
  void Put();
  // The canvas is now `width` x `height` device pixels: a picture shown is drawn anew at that size.
  void Resize(int width, int height);
  // The font's characters too, for the page's text layer; the ROM font's are code page 437.
  void LoadUserFont(FontBytes font, FontCharacters characters) override;
  void LoadRomFont() override;
  FontBytes font() const { return mode().font(); }
  bool presented() const { return presented_; }
  // Unicode for each code of the font shown.
  const std::array<char32_t, 256>& characters() const { return characters_; }

 private:
  // The canvas's rows from `begin` up to `end`, those above them scaled already.
  void Scale(int begin, int end);
  void Scale() { Scale(0, scaler_.height()); }
  // 0x00RRGGBB, as the VGA draws it: rasterised whole before it is read, so never cleared.
  std::unique_ptr<std::uint32_t[]> pixels_;
  vga::PictureScaler scaler_{pc::kVgaWidthPx, pc::kVgaHeightPx};
  // The canvas's ImageData layout, at its size: written whole by each draw, so never cleared.
  std::unique_ptr<std::uint8_t[]> rgba_;
  bool presented_ = false;  // the program has shown its first picture
  std::array<char32_t, 256> characters_;
};

// A task's end once it has run a while (page.js's turns): the browser runs what it has
// waiting, then the program goes on. The program's start is cut so, that no task of it
// holds a phone's main thread long, and a fast machine's start is one task.
void GiveBrowserATurn();

// Where the page writes the name of a key pressed (KeyboardEvent.key, UTF-8).
inline constexpr int kKeyNameBytes = 32;

// What a key event of the page did. A key that the viewer does not use is still
// the PC's key (it closes the information box), but keeps the browser's meaning.
enum class KeyResult { kIgnored = 0, kQueued = 1, kQueuedViewerKey = 2, kToggleFullScreen = 3 };

// The site's pack file as the page fetches it anew at each of its looks: the page hands
// over bytes that differ from the last it saw.
class WebPackUpdates : public PackUpdates {
 public:
  // Room for `length` bytes that the page writes, in place of any it wrote before.
  std::uint8_t* Room(std::size_t length);
  bool Ready() const { return waiting_.has_value(); }
  std::optional<std::vector<std::uint8_t>> TakeNewerPackFile() override;

 private:
  std::optional<std::vector<std::uint8_t>> waiting_;
};

class WebKeyboard : public Keyboard {
 public:
  explicit WebKeyboard(WebVideo& video) : video_(video) {}
  // Shows the screen, then gives the browser its event loop until a key comes.
  std::uint8_t ReadKey() override;
  // The same, the browser given its event loop for at most `timeout_ms`.
  bool WaitForKeyWithin(std::uint32_t timeout_ms) override;
  // Either wait, which a pack file the page hands over also ends.
  Woken WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) override;
  void Flush() override { queue_.clear(); }
  void Follow(const WebPackUpdates& packs) { packs_ = &packs; }

  // A keydown: `key` is KeyboardEvent.key in UTF-8; with Shift, Ctrl or Alt an
  // extended key gives what it gives on a PC.
  KeyResult KeyDown(std::string_view key, KeyModifiers modifiers);
  // A tap on text cell (column, row): a key name of the status row presses that
  // key, a tap anywhere else Enter.
  void Tap(int column, int row);
  // A mouse click on text cell (column, row): a key name of the status row presses
  // that key; true if it did.
  bool Click(int column, int row);
  // A swipe of `rows` text rows, positive upwards: the text follows the finger.
  void Swipe(int rows);

 private:
  // Shows the screen before a wait for a key.
  void Show();
  // Waits until a key comes, `deadline_ms` (emscripten_get_now's) if one is given, or with
  // `for_packs` a pack file.
  Woken WaitUntil(std::optional<double> deadline_ms, bool for_packs);
  void Queue(const std::vector<std::uint8_t>& codes);
  // The key whose name the status row shows at `column`, if any.
  std::optional<std::string_view> StatusKeyAt(int column) const;
  WebVideo& video_;
  std::deque<std::uint8_t> queue_;
  const WebPackUpdates* packs_ = nullptr;
};

// Files in the page's file system. The music file is the site's, fetched at each
// start; the device chosen (its last byte) is what the visitor's storage keeps, after
// each change of the file. A file made anew goes to the user as a download.
class WebFiles : public PosixFiles {
 public:
  std::optional<FileHandle> OpenReadWrite(std::string_view name) override;
  std::optional<FileHandle> CreateReplacement(std::string_view name) override;
  bool CommitReplacement(FileHandle file) override;
  std::optional<std::size_t> Write(FileHandle file, std::span<const std::uint8_t> bytes) override;
  bool Close(FileHandle file) override;
  // From now on a change of the music file is the visitor's choice, to be kept.
  void KeepDeviceChanges() { keep_device_changes_ = true; }

 private:
  struct OpenFile {
    std::string name;
    bool written = false;
  };
  std::map<FileHandle, OpenFile> opened_;   // by OpenReadWrite
  std::map<FileHandle, std::string> made_;  // by CreateReplacement
  bool keep_device_changes_ = false;
};

class WebConsole : public Console {
 public:
  explicit WebConsole(MusicPlayer& music) : music_(music) {}
  // To the browser's console.
  void Write(std::string_view bytes) override;
  // Stops the music, then the page shows that the viewer has ended; the program
  // waits for ever, so that nothing is thrown through the page's event loop.
  [[noreturn]] void Exit(int code) override;

 private:
  MusicPlayer& music_;
};

// The page's clock: the browser's Date, in the zone the browser keeps for the visitor.
class WebClock : public Clock {
 public:
  std::int64_t NowUtcMs() override;
  std::int32_t LocalOffsetSeconds(std::int64_t at_s) override;
};

}  // namespace platform::web
