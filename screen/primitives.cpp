/*
 * Writes characters and attributes straight into the platform's screen memory, and runs the
 * program's timed work while it waits for keys. ReadKey, WaitForKeyWithin and WaitForReaderKey
 * share one loop, so a newer pack file, the end of a status note or a new minute may redraw the
 * screen before they return. Two slots hold whole-screen copies charged to the platform's heap; a
 * restore empties its slot and gives the bytes back.
 */
#include "screen/primitives.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "screen/status_row.h"

namespace screen {
namespace {

namespace pc = platform::pc;

platform::ScreenMemory Memory(core::Program& program) { return program.platform.video.Screen(); }

// The slot must be empty on entry: a second save would take the heap bytes twice, while the one
// restore gives them back once.
void SaveSlot(core::Program& program, core::ScreenSlot& slot) {
  // The heap for the screen slots is the one exhausted resource that ends the program.
  if (!program.platform.heap.Take(pc::kScreenBytes)) {
    program.platform.console.Write("Error 203: heap overflow\r\n");
    program.platform.console.Exit(pc::kExitHeapOverflow);
  }
  slot = std::make_unique<std::array<std::uint8_t, pc::kScreenBytes>>();
  const platform::ScreenMemory memory = Memory(program);
  std::copy(memory.begin(), memory.end(), slot->begin());
}

// The time a note on the status row still stands passes in key waits: at its end the row's
// own text comes back, and a wait for a key goes on.
void CountNoteTime(core::Program& program, std::uint32_t waited_ms) {
  if (program.StatusNoteMs == 0) return;
  // Capped at what is left, so the unsigned count stops at 0: a wait of 450 ms with 300 left takes
  // 300.
  program.StatusNoteMs -= std::min(waited_ms, program.StatusNoteMs);
  if (program.StatusNoteMs == 0) DrawStatusRow(program);
}

void TakeNewerPackFile(core::Program& program) {
  if (program.platform.packs == nullptr) return;
  const std::optional<std::vector<std::uint8_t>> bytes =
      program.platform.packs->TakeNewerPackFile();
  if (bytes && program.ShowPackFile != nullptr) program.ShowPackFile(program, *bytes);
}

constexpr std::int64_t kMinuteMs = 60 * 1000;

// With OnMinute, how long until the clock's next minute; else none.
std::optional<std::uint32_t> MsToNextMinute(core::Program& program) {
  if (!program.OnMinute) return std::nullopt;
  const std::int64_t into_minute = program.platform.clock.NowUtcMs() % kMinuteMs;
  // The remainder is negative for a negative clock value, hence the second one: -1 gives 59999 and
  // so 1 ms to wait. On the exact minute the result is 60000, not 0, so the loop does not spin.
  return static_cast<std::uint32_t>(kMinuteMs - (into_minute + kMinuteMs) % kMinuteMs);
}

std::optional<std::uint32_t> Sooner(std::optional<std::uint32_t> a,
                                    std::optional<std::uint32_t> b) {
  if (!a || !b) return a ? a : b;
  return std::min(*a, *b);
}

// Waits for a key, at most `timeout_ms` when one is given, showing each newer pack file
// that comes in the meantime and waking at each minute for OnMinute; true when a key waits
// for ReadKey.
bool WaitFollowingPacks(core::Program& program, std::optional<std::uint32_t> timeout_ms) {
  using Woken = platform::Keyboard::Woken;
  for (;;) {
    const std::optional<std::uint32_t> to_minute = MsToNextMinute(program);
    std::optional<std::uint32_t> wait_ms = Sooner(timeout_ms, to_minute);
    if (program.StatusNoteMs != 0) wait_ms = Sooner(wait_ms, program.StatusNoteMs);
    std::optional<std::uint32_t> left_ms = wait_ms;
    const Woken woken = program.platform.keyboard.WaitForKeyOrPack(left_ms);
    if (wait_ms) {
      // The wait leaves in left_ms what remained of the shortest limit. With 10000 ms of timeout,
      // 5000 of note and 3000 to the minute, a wait run to its end charges 3000: 7000 and 2000
      // remain, and OnMinute runs.
      const std::uint32_t waited_ms = *wait_ms - std::min(*left_ms, *wait_ms);
      if (timeout_ms) *timeout_ms -= waited_ms;
      CountNoteTime(program, waited_ms);
      if (to_minute && waited_ms >= *to_minute && program.OnMinute) program.OnMinute();
    }
    // Checked after the time is charged but before the timeout, so a key that arrives as time runs
    // out still counts.
    if (woken == Woken::kKey) return true;
    if (woken == Woken::kNewerPack) TakeNewerPackFile(program);
    if (timeout_ms == 0u) return false;
  }
}

void RestoreSlot(core::Program& program, core::ScreenSlot& slot) {
  std::copy(slot->begin(), slot->end(), Memory(program).begin());
  slot.reset();
  program.platform.heap.Give(pc::kScreenBytes);
}

}  // namespace

void PutCharAt(core::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t character) {
  Memory(program)[CellOffset(column, row)] = character;
}

void PutAttrAt(core::Program& program, std::uint16_t column, std::uint16_t row,
               std::uint8_t attribute) {
  // A cell's attribute follows its character: column 3 of row 2 has them at 327 and 326.
  Memory(program)[CellOffset(column, row) + 1] = attribute;
}

void WriteTextAt(core::Program& program, std::uint16_t column, std::uint16_t row, Text text) {
  const platform::ScreenMemory memory = Memory(program);
  std::uint16_t offset = CellOffset(column, row);
  for (const std::uint8_t character : text) {
    memory[offset] = character;
    // Steps over the attribute byte, so colours stay; a text longer than the rest of its row runs
    // on into the next.
    offset = static_cast<std::uint16_t>(offset + 2);
  }
}

void PaintSpan(core::Program& program, std::uint8_t first_column, std::uint8_t row,
               std::uint8_t count, std::uint8_t foreground, std::uint8_t background) {
  const auto last = static_cast<std::uint8_t>(first_column + count - 1);
  if (first_column > last) return;
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  for (std::uint8_t column = first_column;; ++column) {
    PutAttrAt(program, column, row, attribute);
    // Tested after painting, because an 8-bit column could not pass a last column of 255.
    if (column == last) break;
  }
}

void FillArea(core::Program& program, std::uint8_t first_column, std::uint8_t first_row,
              std::uint8_t last_column, std::uint8_t last_row, std::uint8_t foreground,
              std::uint8_t background) {
  if (first_row > last_row) return;
  const std::uint8_t attribute = MakeAttribute(foreground, background);
  for (std::uint8_t row = first_row;; ++row) {
    if (first_column <= last_column) {
      for (std::uint8_t column = first_column;; ++column) {
        PutCharAt(program, column, row, ' ');
        PutAttrAt(program, column, row, attribute);
        if (column == last_column) break;
      }
    }
    if (row == last_row) break;
  }
}

std::uint8_t ReadKey(core::Program& program) {
  WaitFollowingPacks(program, std::nullopt);
  return program.platform.keyboard.ReadKey();
}

bool WaitForKeyWithin(core::Program& program, std::uint32_t timeout_ms) {
  return WaitFollowingPacks(program, timeout_ms);
}

bool WaitForReaderKey(core::Program& program) {
  const core::VenueMode& venue = program.Venue;
  // With either time 0 there is no idle limit, and the caller goes straight to ReadKey.
  if (venue.line_ms == 0 || venue.resume_ms == 0) return true;
  if (WaitForKeyWithin(program, venue.resume_ms)) return true;
  program.VenueHandedBack = 0;
  return false;
}

void FlushKeyboard(core::Program& program) { program.platform.keyboard.Flush(); }

void HideCursor(core::Program& program) {
  program.platform.video.SetCursorShape(pc::kCursorOff, 0);
}

void RestoreCursor(core::Program& program) {
  program.platform.video.SetCursorShape(pc::kUnderlineFirstLine, pc::kUnderlineLastLine);
}

// While this slot is full, the status row is copied into it whenever it is redrawn, so closing the
// dialog does not bring back an expired note.
void SaveDialogBackground(core::Program& program) { SaveSlot(program, program.DialogBackground); }
void RestoreDialogBackground(core::Program& program) {
  RestoreSlot(program, program.DialogBackground);
}
void SaveUserScreen(core::Program& program) { SaveSlot(program, program.UserScreen); }
void RestoreUserScreen(core::Program& program) { RestoreSlot(program, program.UserScreen); }

}  // namespace screen
