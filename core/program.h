#pragma once
// The program's state: every global of the viewer in one place, all zero at
// entry, so that a test can make a fresh program for each case.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "data/sheet.h"
#include "data/venue.h"
#include "platform/platform.h"

namespace core {

using VenueMode = data::VenueMode;

// A heap copy of the whole screen (one of the two screen slots).
using ScreenSlot = std::unique_ptr<std::array<std::uint8_t, platform::pc::kScreenBytes>>;

struct Program {
  Program(platform::Platform& machine, const data::Sheet& sheet)
      : platform(machine), Sheet(&sheet) {}

  platform::Platform& platform;

  // The pack shown: its text, banner, font, texts and settings.
  const data::Sheet* Sheet;
  // The sheet of the newest good pack file that came while the program ran: Sheet then.
  std::unique_ptr<const data::Sheet> NewerSheet;
  // Shows the bytes of a newer pack file that a key wait took (the frame's, once it runs).
  void (*ShowPackFile)(Program& program, std::span<const std::uint8_t> bytes) = nullptr;

  // Machine check.
  std::uint8_t CpuOk = 0;
  std::uint8_t VgaOk = 0;

  // Settings from the music file's trailer.
  std::uint8_t SoundDevice = 0;
  std::uint8_t MusicAvailable = 0;
  std::uint16_t LineCount = 0;

  // Text view: the text block (80 codes a line) and the line on row 7.
  std::span<const std::uint8_t> TextBase;
  std::int16_t TopLine = 0;

  // Inner origin of the dialog box drawn last.
  std::int8_t DialogTextColumn = 0;
  std::int8_t DialogTextRow = 0;
  // Draws the dialog open on the screen again, over a newer sheet; empty while none is.
  std::function<void()> DrawOpenDialog;

  // How much longer the status row shows a note in place of its own text; 0: no note.
  std::uint32_t StatusNoteMs = 0;

  // The venue screen mode, and whether a key has handed the view to the reader
  // (until the mode's idle time takes it back).
  VenueMode Venue;
  std::uint8_t VenueHandedBack = 0;

  // Draws again what the screen shows of the time, at each minute the key waits pass;
  // empty when nothing does (a sheet without a timetable).
  std::function<void()> OnMinute;

  // The screen slots.
  ScreenSlot DialogBackground;
  ScreenSlot UserScreen;
};

}  // namespace core
