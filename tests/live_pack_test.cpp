// A newer pack file that comes while the program runs, on the headless machine's test clock:
// the sheet swapped between keys from the line the view stood on, over an open dialog too,
// the venue mode and the music going on, and a file that is no pack leaving the sheet as it
// was with a note on the status row for a while.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "data/codepage.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/newer_pack.h"

namespace {

namespace pc = platform::pc;
namespace keys = testing_support::keys;
using testing_support::HeadlessProgram;
using testing_support::MarkedLine;
using testing_support::MarkedSheet;
using testing_support::MarkedStatus;
using testing_support::PackFileOf;
using Screen = std::array<std::uint8_t, pc::kScreenBytes>;

constexpr std::uint64_t kPackComesMs = 1000;
constexpr std::uint32_t kNoteMs = 5000;  // as long as the note on the status row stands
const std::string kNewer = "NEWER";

std::string RowOf(const Screen& screen, int row) {
  std::string chars;
  for (int column = 0; column < pc::kColumns; ++column)
    chars += static_cast<char>(screen[testing_support::CharByte(pc::kColumns * row + column)]);
  return chars;
}

std::vector<std::string> MusicCalls(const platform::headless::Journal& journal) {
  std::vector<std::string> calls;
  for (const std::string& entry : journal)
    if (entry.starts_with("music")) calls.push_back(entry);
  return calls;
}

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A run of the whole program with the device stored, that keeps the screen of each key wait.
class LivePack : public ::testing::Test {
 protected:
  void SetUp() override {
    // 606 lines and the PC speaker in the music file's trailer.
    testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"),
                                {'m', 'o', 'd', 0x5E, 0x02, pc::kPcSpeaker});
    run.machine.keyboard.on_key_wait = [this] {
      const auto& video = run.machine.video;
      waits.push_back({run.machine.keyboard.clock_ms, run.program.TopLine, video.screen,
                       video.loaded_font, video.loaded_characters});
    };
  }

  void PackAt(std::uint64_t at_ms, std::vector<std::uint8_t> bytes) {
    run.machine.keyboard.PackFileAt(at_ms, std::move(bytes));
  }
  // The view moved to line 300 of the default text's 606, then a key that does nothing, at
  // whose wait the line is seen.
  void TypeLine300() {
    for (int page = 0; page < 17; ++page) run.Type(keys::kPageDown);
    for (int line = 0; line < 11; ++line) run.Type(keys::kDown);
    run.Type({' '});
  }

  struct Wait {
    std::uint64_t clock_ms;
    int top_line;
    Screen screen;
    std::vector<std::uint8_t> font;
    std::vector<char32_t> characters;
  };
  // The first key wait at or after `at_ms` on the test clock.
  const Wait& WaitAt(std::uint64_t at_ms) const {
    const auto wait = std::find_if(waits.begin(), waits.end(),
                                   [&](const Wait& w) { return w.clock_ms >= at_ms; });
    EXPECT_NE(wait, waits.end()) << "no key wait at " << at_ms << " ms";
    return wait == waits.end() ? waits.back() : *wait;
  }
  // The last key wait before `at_ms`.
  const Wait& WaitBefore(std::uint64_t at_ms) const {
    const auto wait = std::find_if(waits.rbegin(), waits.rend(),
                                   [&](const Wait& w) { return w.clock_ms < at_ms; });
    EXPECT_NE(wait, waits.rend()) << "no key wait before " << at_ms << " ms";
    return wait == waits.rend() ? waits.front() : *wait;
  }

  HeadlessProgram run;
  std::vector<Wait> waits;
};

// Rows 7-23 show the marked sheet's lines from `top` on, blank where its text has ended.
::testing::AssertionResult ShowsMarkedLines(const Screen& screen, int top, int lines) {
  for (int k = 0; k < 17; ++k) {
    const std::string wanted =
        top + k < lines ? MarkedLine(kNewer, top + k) : std::string(pc::kColumns, ' ');
    if (RowOf(screen, 7 + k) != wanted)
      return ::testing::AssertionFailure()
             << "row " << 7 + k << " shows \"" << Trimmed(RowOf(screen, 7 + k)) << "\"";
  }
  return ::testing::AssertionSuccess();
}

struct Length {
  const char* name;
  int lines;
  int top_line;  // where the view stands on it, having stood on line 300
};

class SwapAtLine300 : public LivePack, public ::testing::WithParamInterface<Length> {};

TEST_P(SwapAtLine300, KeepsTheLineWithinTheNewLength) {
  TypeLine300();
  const data::Sheet newer = MarkedSheet(kNewer, GetParam().lines);
  PackAt(kPackComesMs, PackFileOf(newer));

  EXPECT_EQ(run.Run(), 0);

  const Wait& after = WaitAt(kPackComesMs);
  EXPECT_EQ(WaitBefore(kPackComesMs).top_line, 300);
  EXPECT_EQ(after.top_line, GetParam().top_line);
  EXPECT_TRUE(ShowsMarkedLines(after.screen, GetParam().top_line, GetParam().lines));
  EXPECT_EQ(Trimmed(RowOf(after.screen, 24)), MarkedStatus(kNewer));
  EXPECT_EQ(Trimmed(RowOf(after.screen, 0)), kNewer + " banner");
  EXPECT_EQ(after.font, std::vector<std::uint8_t>(newer.font.begin(), newer.font.end()));
  EXPECT_EQ(after.characters, std::vector<char32_t>(data::kCp437.begin(), data::kCp437.end()));
}

INSTANTIATE_TEST_SUITE_P(Lengths, SwapAtLine300,
                         ::testing::Values(Length{"shorter", 100, 100 - 17},
                                           Length{"longer", 700, 300},
                                           Length{"shorter_than_a_page", 5, 0}),
                         [](const auto& length) { return std::string(length.param.name); });

// The box of the information dialog (rows 7-17, columns 19-60) and its shadow.
bool InDialogBox(int column, int row) {
  return row >= 7 && row <= 18 && column >= 19 && column <= 62;
}

// The marked sheet's screen at line 0, outside the dialog's box.
::testing::AssertionResult ShowsMarkedSheetAround(const Screen& screen) {
  for (int row = 0; row < pc::kRows; ++row) {
    std::string wanted = row == 0                ? kNewer + " banner"
                         : row >= 7 && row <= 23 ? MarkedLine(kNewer, row - 7)
                         : row == 24             ? MarkedStatus(kNewer)
                                                 : std::string();
    wanted.resize(pc::kColumns, ' ');
    for (int column = 0; column < pc::kColumns; ++column) {
      if (InDialogBox(column, row)) continue;
      if (RowOf(screen, row)[static_cast<std::size_t>(column)] !=
          wanted[static_cast<std::size_t>(column)])
        return ::testing::AssertionFailure()
               << "row " << row << " shows \"" << Trimmed(RowOf(screen, row)) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}

struct OpenDialog {
  const char* name;
  std::vector<std::uint8_t> opening_keys;
  std::string title;  // the newer sheet's, centred on row 7 or 8
  int title_row;
};

class SwapUnderDialog : public LivePack, public ::testing::WithParamInterface<OpenDialog> {};

// The dialog stands over the newer sheet with the newer sheet's words, and closes onto it.
TEST_P(SwapUnderDialog, DrawsItAgainOnTheNewerSheetAndClosesOntoIt) {
  run.machine.keyboard.keys.assign(GetParam().opening_keys.begin(), GetParam().opening_keys.end());
  PackAt(kPackComesMs, PackFileOf(MarkedSheet(kNewer, 100)));
  constexpr std::uint64_t kClosesMs = 2000;
  run.machine.keyboard.TypeAt(kClosesMs, {pc::kEnter});

  EXPECT_EQ(run.Run(), 0);

  const Screen& open = WaitAt(kPackComesMs).screen;
  EXPECT_NE(RowOf(open, GetParam().title_row).find(GetParam().title), std::string::npos)
      << Trimmed(RowOf(open, GetParam().title_row));
  EXPECT_TRUE(ShowsMarkedSheetAround(open));
  const Screen& closed = WaitAt(kClosesMs).screen;
  EXPECT_TRUE(ShowsMarkedLines(closed, 0, 100));
  EXPECT_EQ(Trimmed(RowOf(closed, 24)), MarkedStatus(kNewer));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, SwapUnderDialog,
                         ::testing::Values(OpenDialog{"information", keys::kF1, kNewer + " info",
                                                      7},
                                           OpenDialog{"sound", keys::kF3, kNewer + " sound", 8}),
                         [](const auto& dialog) { return std::string(dialog.param.name); });

// The menu's bar stays on the choice it stood on.
TEST_F(LivePack, TheSoundMenusBarStaysWhereItStood) {
  run.Type(keys::kF3);
  run.machine.keyboard.TypeAt(500, {pc::kExtendedKey, pc::kDown, pc::kExtendedKey, pc::kDown});
  PackAt(kPackComesMs, PackFileOf(MarkedSheet(kNewer, 100)));
  run.machine.keyboard.TypeAt(2000, {pc::kEnter});

  EXPECT_EQ(run.Run(), 0);

  const Screen& open = WaitAt(kPackComesMs).screen;
  const auto bar_colour = [&](int row) {
    return open[testing_support::CharByte(pc::kColumns * row + 30) + 1] >> 4;
  };
  EXPECT_EQ(bar_colour(14), pc::kCyan);
  for (int row : {12, 13, 15}) EXPECT_EQ(bar_colour(row), pc::kLightGrey) << "row " << row;
  EXPECT_EQ(run.program.SoundDevice, pc::kCovox);
}

// The music is never stopped or started again for a newer sheet: its calls are those of a
// run without one.
TEST_F(LivePack, TheMusicPlaysOn) {
  HeadlessProgram unchanged;
  testing_support::WriteBytes(unchanged.machine.PathOf("WP_INFO.MOD"),
                              {'m', 'o', 'd', 0x5E, 0x02, pc::kPcSpeaker});
  TypeLine300();
  PackAt(kPackComesMs, PackFileOf(MarkedSheet(kNewer, 100)));
  PackAt(2 * kPackComesMs, PackFileOf(MarkedSheet("NEWEST", 200)));

  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(unchanged.Run(), 0);

  EXPECT_EQ(run.machine.packs.taken, 2u);
  EXPECT_EQ(std::count(run.machine.journal.begin(), run.machine.journal.end(), "font user"), 3);
  EXPECT_EQ(MusicCalls(run.machine.journal), MusicCalls(unchanged.machine.journal));
}

// The venue mode's view, each time it moved, on the test clock.
struct Moved {
  std::uint64_t clock_ms;
  int top_line;
  bool operator==(const Moved&) const = default;
};

void PrintTo(const Moved& moved, std::ostream* out) {
  *out << "line " << moved.top_line << " at " << moved.clock_ms << " ms";
}

struct VenuePace {
  const char* name;
  bool pack_pace;               // --venue without its seconds
  std::uint32_t newer_pace_ms;  // the newer sheet's
  std::uint32_t after_ms;       // the pace after the line under way when it came
};

class SwapInVenueMode : public LivePack, public ::testing::WithParamInterface<VenuePace> {};

// It goes on from the line it stood on at the times it would have, at the newer sheet's pace
// where the pace is the pack's.
TEST_P(SwapInVenueMode, ScrollsOnFromItsLine) {
  constexpr std::uint32_t kLineMs = 2000;
  constexpr std::uint64_t kFirstLineMs = 17 * kLineMs;  // the first page held
  run.program.Venue = {.line_ms = kLineMs,
                       .resume_ms = 0,
                       .device = pc::kSoundBlaster,
                       .pack_pace = GetParam().pack_pace,
                       .device_given = false};
  data::Sheet newer = MarkedSheet(kNewer, 700);
  newer.venue.pace_ms = static_cast<std::uint16_t>(GetParam().newer_pace_ms);
  // Halfway through line 3's time.
  const std::uint64_t comes_ms = kFirstLineMs + 2 * kLineMs + kLineMs / 2;
  PackAt(comes_ms, PackFileOf(newer));
  const std::uint64_t line_4_ms = kFirstLineMs + 3 * kLineMs;
  run.machine.keyboard.TypeAt(line_4_ms + 2 * GetParam().after_ms + 1, {pc::kEsc});

  EXPECT_EQ(run.Run(), 0);

  std::vector<Moved> moved;
  for (const Wait& wait : waits) {
    if (moved.empty() || moved.back().top_line != wait.top_line)
      moved.push_back({wait.clock_ms, wait.top_line});
  }
  EXPECT_EQ(moved, (std::vector<Moved>{{0, 0},
                                       {kFirstLineMs, 1},
                                       {kFirstLineMs + kLineMs, 2},
                                       {kFirstLineMs + 2 * kLineMs, 3},
                                       {line_4_ms, 4},
                                       {line_4_ms + GetParam().after_ms, 5},
                                       {line_4_ms + 2 * GetParam().after_ms, 6}}));
  EXPECT_TRUE(ShowsMarkedLines(waits.back().screen, 6, 700));
}

INSTANTIATE_TEST_SUITE_P(Paces, SwapInVenueMode,
                         ::testing::Values(VenuePace{"pace_given", false, 500, 2000},
                                           VenuePace{"pack_pace", true, 500, 500}),
                         [](const auto& pace) { return std::string(pace.param.name); });

struct Damage {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  std::string note;  // the status row's note, as the reader gives its reason
};

std::vector<std::uint8_t> CutShort() {
  std::vector<std::uint8_t> bytes = PackFileOf(MarkedSheet(kNewer, 100));
  bytes.resize(bytes.size() / 2);
  return bytes;
}
std::vector<std::uint8_t> OneByteChanged() {
  std::vector<std::uint8_t> bytes = PackFileOf(MarkedSheet(kNewer, 100));
  bytes[bytes.size() / 2] ^= 0x01;
  return bytes;
}
std::vector<std::uint8_t> Empty() { return {}; }

class DamagedNewerPack : public LivePack, public ::testing::WithParamInterface<Damage> {};

// The sheet stays as it was; the status row says why for a while, then shows its own text.
TEST_P(DamagedNewerPack, KeepsTheSheetAndSaysSoOnTheStatusRow) {
  TypeLine300();
  PackAt(kPackComesMs, GetParam().bytes());
  constexpr std::uint64_t kKeyMs = 20000;
  run.machine.keyboard.TypeAt(kKeyMs, keys::kDown);

  EXPECT_EQ(run.Run(), 0);

  const Screen& noted = WaitAt(kPackComesMs).screen;
  const Screen& before = WaitBefore(kPackComesMs).screen;
  EXPECT_TRUE(RowOf(noted, 24).starts_with("The newer pack file is not shown: " + GetParam().note))
      << Trimmed(RowOf(noted, 24));
  for (int row = 0; row < 24; ++row) EXPECT_EQ(RowOf(noted, row), RowOf(before, row));
  const Wait& later = WaitAt(kPackComesMs + kNoteMs);
  EXPECT_EQ(later.clock_ms, kPackComesMs + kNoteMs);
  EXPECT_EQ(RowOf(later.screen, 24), RowOf(before, 24));
  EXPECT_EQ(run.program.TopLine, 301);
  EXPECT_EQ(run.program.Sheet, &testing_support::BuiltIn());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedNewerPack,
                         ::testing::Values(Damage{"cut_short", CutShort, "damaged: cut short"},
                                           Damage{"one_byte_changed", OneByteChanged,
                                                  "damaged: its checksum does not match"},
                                           Damage{"empty", Empty, "not a pack file"}),
                         [](const auto& damage) { return std::string(damage.param.name); });

struct NoteAndDialog {
  const char* name;
  std::uint64_t dialog_opens_ms;  // the note comes at kPackComesMs
};

class NoteWithDialog : public LivePack, public ::testing::WithParamInterface<NoteAndDialog> {};

// A note goes when its time is over, also from under a dialog, which closes onto the row's
// own text.
TEST_P(NoteWithDialog, GoesWhenItsTimeIsOver) {
  run.machine.keyboard.TypeAt(GetParam().dialog_opens_ms, keys::kF1);
  PackAt(kPackComesMs, Empty());
  constexpr std::uint64_t kClosesMs = kPackComesMs + kNoteMs + 1000;
  run.machine.keyboard.TypeAt(kClosesMs, {' '});

  EXPECT_EQ(run.Run(), 0);

  EXPECT_EQ(Trimmed(RowOf(WaitAt(kPackComesMs).screen, 24)),
            "The newer pack file is not shown: not a pack file");
  EXPECT_EQ(RowOf(WaitAt(kClosesMs).screen, 24), RowOf(WaitBefore(kPackComesMs).screen, 24));
}

INSTANTIATE_TEST_SUITE_P(Orders, NoteWithDialog,
                         ::testing::Values(NoteAndDialog{"dialog_first", 0},
                                           NoteAndDialog{"note_first", kPackComesMs + 1000}),
                         [](const auto& order) { return std::string(order.param.name); });

// A good pack file after a damaged one is shown, and its status row with it.
TEST_F(LivePack, AGoodPackFileAfterADamagedOneIsShown) {
  PackAt(kPackComesMs, Empty());
  PackAt(kPackComesMs + 1000, PackFileOf(MarkedSheet(kNewer, 100)));

  EXPECT_EQ(run.Run(), 0);

  const Wait& shown = WaitAt(kPackComesMs + 1000);
  EXPECT_TRUE(ShowsMarkedLines(shown.screen, 0, 100));
  EXPECT_EQ(Trimmed(RowOf(shown.screen, 24)), MarkedStatus(kNewer));
  EXPECT_EQ(run.program.StatusNoteMs, 0u);
}

}  // namespace
