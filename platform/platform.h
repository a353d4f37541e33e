#pragma once
// The services that the program takes from the PC, as small interfaces.
// Each executable links one implementation of each; the core sees only these.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace platform {

using ScreenMemory = std::span<std::uint8_t, pc::kScreenBytes>;
using TextScreenBytes = std::span<const std::uint8_t, pc::kScreenBytes>;
using FontBytes = std::span<const std::uint8_t, pc::kFontBytes>;
// Unicode for each code of a font, for the targets that show characters, not glyphs.
using FontCharacters = std::span<const char32_t, 256>;

class Processor {
 public:
  virtual ~Processor() = default;
  // PUSHF: the low 16 bits of the flags register.
  // Bits the processor holds fixed read back as the processor holds them.
  virtual std::uint16_t ReadFlags() = 0;
  // POPF: writes the low 16 bits of the flags register.
  // Bits the processor holds fixed keep their values.
  virtual void WriteFlags(std::uint16_t flags) = 0;
};

class Video {
 public:
  virtual ~Video() = default;
  // INT 10h, AX=1A00h: the active display code (BL).
  // 07h-0Ch a VGA or MCGA; 0 where no such display can be had.
  virtual std::uint8_t ReadDisplayCombination() = 0;
  // INT 10h, AH=01h: cursor shape; bit 5 of `start_line` hides the cursor.
  // 6 and 7 give the underline the user's cursor stands for.
  virtual void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) = 0;
  // INT 10h, AX=1100h: codes 0-255 are shown with `font` from now on; a target that shows
  // characters shows `characters`. Character height and rows stay as they are.
  virtual void LoadUserFont(FontBytes font, FontCharacters characters) = 0;
  // INT 10h, AX=1104h: codes are shown with the adapter's own 8x16 font again.
  // A font loaded before is forgotten.
  virtual void LoadRomFont() = 0;
  // Segment B800h: the 4000 bytes of the colour text screen, written directly.
  // What they hold is shown whenever the program waits for a key.
  virtual ScreenMemory Screen() = 0;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // INT 21h, AH=08h: waits for a key without echo and gives its code; the screen is shown first.
  // An extended key gives 0, then its scan code; when input has ended for good, 27 (Esc).
  virtual std::uint8_t ReadKey() = 0;
  // INT 16h, AH=01h against the BIOS tick count: shows the screen, then waits at most
  // `timeout_ms` for a key; true when one waits for ReadKey (or input has ended), else false.
  virtual bool WaitForKeyWithin(std::uint32_t timeout_ms) = 0;
  // INT 21h, AX=0C00h: drops every key typed ahead.
  // The next ReadKey waits for a new key.
  virtual void Flush() = 0;

  // What ended a WaitForKeyOrPack.
  enum class Woken { kKey, kTimeOut, kNewerPack };
  // Not a service of the PC: WaitForKeyWithin, or without `timeout_ms` the wait of ReadKey
  // before it takes the key, that also ends once a newer pack file is ready (PackUpdates),
  // with what is left of `timeout_ms` written back. A target that follows no pack file
  // keeps its own two waits.
  virtual Woken WaitForKeyOrPack(std::optional<std::uint32_t>& timeout_ms) {
    if (!timeout_ms) return Woken::kKey;
    const bool key = WaitForKeyWithin(*timeout_ms);
    timeout_ms = 0;
    return key ? Woken::kKey : Woken::kTimeOut;
  }
};

// Not a service of the PC: the pack file the program's sheet came from, watched while it
// runs, so that a sheet changed during a party is shown without a restart.
class PackUpdates {
 public:
  virtual ~PackUpdates() = default;
  // The bytes of the pack file, once each time they have changed; nullopt when they have
  // not. Any bytes at all: the core checks them as it checks every pack file.
  virtual std::optional<std::vector<std::uint8_t>> TakeNewerPackFile() = 0;
};

using FileHandle = int;

enum class SeekFrom { kStart, kEnd };

class Files {
 public:
  virtual ~Files() = default;
  // INT 21h, 3Dh with access code 2: opens an existing file for reading and writing.
  // Never creates one and never waits; nullopt when the file is missing, cannot be
  // written or is not a regular file (a FIFO, a device, a directory).
  virtual std::optional<FileHandle> OpenReadWrite(std::string_view name) = 0;
  // INT 21h, 3Ch, made safe: a new, empty file that takes the place of `name` only at
  // CommitReplacement, so that a failed write leaves an earlier file as it was.
  // nullopt when `name` is read-only or not a regular file (a link is replaced, not
  // followed), or when no file can be created.
  virtual std::optional<FileHandle> CreateReplacement(std::string_view name) = 0;
  // Closes a file from CreateReplacement and puts it in place of its name.
  // false, with the earlier file kept and the new one gone, on an error.
  // Close instead of this call throws the new file away.
  virtual bool CommitReplacement(FileHandle file) = 0;
  // INT 21h, 42h: moves the file position; gives the new position from the start.
  // A position before the start of the file fails.
  virtual std::optional<std::int64_t> Seek(FileHandle file, std::int64_t offset, SeekFrom from) = 0;
  // INT 21h, 3Fh: reads up to `into.size()` bytes; gives how many were read.
  // nullopt on an error.
  virtual std::optional<std::size_t> Read(FileHandle file, std::span<std::uint8_t> into) = 0;
  // INT 21h, 40h: writes the bytes; gives how many were written (fewer on a full disk).
  // nullopt on an error.
  virtual std::optional<std::size_t> Write(FileHandle file,
                                           std::span<const std::uint8_t> bytes) = 0;
  // INT 21h, 3Eh: closes the file.
  // false on an error; the handle is gone either way.
  virtual bool Close(FileHandle file) = 0;
};

class Console {
 public:
  virtual ~Console() = default;
  // Standard output: the bytes as they are, written before anything else ends.
  // Used only where no screen has been taken over, or right before Exit.
  virtual void Write(std::string_view bytes) = 0;
  // INT 21h, AH=4Ch: ends the program with `code`.
  // The music is stopped and the user's terminal given back first.
  [[noreturn]] virtual void Exit(int code) = 0;
};

// The module player: loads a MOD file into memory of its own and plays it in
// the background until stopped.
class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  // Stops the music if a module plays and frees the module's memory. When it returns
  // the music is silent and the module not read again (the host's output may still be
  // closing behind it); does nothing when nothing plays.
  virtual void Stop() = 0;
  // Finds which outputs can be had, for the next Start.
  // Shows nothing.
  virtual void DetectDevices() = 0;
  // Per-channel volumes 0-255 (low bytes count), scaling each channel's own volume by v/256.
  // Also the volume of all channels of the next module loaded; never called: 0.
  virtual void SetVolume(std::uint16_t volume1, std::uint16_t volume2, std::uint16_t volume3,
                         std::uint16_t volume4) = 0;
  // Loads the whole module file `file_name`, closes it and starts it on `device`.
  // Writes `status`: 0 plays, 1 bad or unreadable file, 2 already playing, 4 no memory.
  virtual void Start(std::uint16_t& status, std::uint16_t device, std::uint16_t mixing_rate_hz,
                     std::uint16_t volume_slide_switch, std::uint16_t end_of_song_mode,
                     std::string_view file_name) = 0;
  // Whether the player's libxmp knows `module` for a format it loads: its format test
  // alone, nothing loaded or played.
  virtual bool RecognisesModule(std::span<const std::uint8_t> module) = 0;
  // Holds the output while the program is stopped by job control (Ctrl+Z), and lets it go on.
  // Not a service of the PC: only the terminal target calls it; does nothing when nothing plays.
  virtual void Pause(bool /*paused*/) {}
};

// The date and the time of day, and the user's zone.
class Clock {
 public:
  virtual ~Clock() = default;
  // INT 21h, AH=2Ah and 2Ch: the time now, in milliseconds since 1970-01-01 00:00 UTC.
  // It may step when the machine's clock is set.
  virtual std::int64_t NowUtcMs() = 0;
  // The user's local time at the instant `at_s` (seconds since 1970 UTC) less UTC, in seconds:
  // the zone's offset then, daylight saving time included.
  virtual std::int32_t LocalOffsetSeconds(std::int64_t at_s) = 0;
};

// The heap that holds the screen slots: a fixed budget of bytes.
class ScreenHeap {
 public:
  static constexpr std::size_t kDefaultBudget = 65536;
  explicit ScreenHeap(std::size_t budget_bytes = kDefaultBudget) : free_bytes_(budget_bytes) {}
  // Takes `bytes` from the budget; false when fewer are left.
  bool Take(std::size_t bytes) {
    if (bytes > free_bytes_) return false;
    free_bytes_ -= bytes;
    return true;
  }
  // Gives `bytes` back to the budget.
  void Give(std::size_t bytes) { free_bytes_ += bytes; }
  std::size_t free_bytes() const { return free_bytes_; }

 private:
  std::size_t free_bytes_;
};

// Everything the program takes from the machine, chosen per executable.
struct Platform {
  Processor& processor;
  Video& video;
  Keyboard& keyboard;
  Files& files;
  Console& console;
  MusicPlayer& music;
  ScreenHeap& heap;
  Clock& clock;
  PackUpdates* packs = nullptr;  // nullptr: no pack file is followed
};

}  // namespace platform
