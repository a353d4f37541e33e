/*
 * Checks how the program begins and ends on a simulated machine: which processors and displays it
 * accepts, what it paints, and what it gives back on exit. Apart from one direct call of the
 * processor test, each test sets up the machine first, runs the whole program through, and then
 * reads the traces left in the machine: screen, console and journal. The journal keeps device
 * calls in order, so its first entries show start-up and its last ones shutdown. Since the user's
 * screen is back by the time a run ends, the start-up picture has to be caught during the run.
 */
#include "frame/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "data/blocks.h"
#include "frame/machine_check.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using platform::headless::Journal;
using platform::headless::ScriptedProcessor;
using testing_support::CharByte;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;

// Compared whole, so the line breaks around the text count as well.
constexpr char kRejectionBytes[] =
    "\r\nSorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!\r\n\r\n";

struct MachineCase {
  const char* name;
  ScriptedProcessor::Model processor;
  std::uint8_t display_code;
  bool accepted;
};

class MachineCheck : public ::testing::TestWithParam<MachineCase> {};

// Run gives 0 whether the machine is accepted or not, so the verdict is read from the console and
// the journal instead.
TEST_P(MachineCheck, AcceptsOnlyA286WithAVgaClassDisplay) {
  const MachineCase& machine = GetParam();
  HeadlessProgram run;
  run.machine.processor.model = machine.processor;
  run.machine.video.display_code = machine.display_code;
  // A copy taken before the run, to show that a rejected machine keeps its screen untouched.
  const auto user_screen = run.machine.video.screen;

  EXPECT_EQ(run.Run(), 0);
  if (machine.accepted) {
    EXPECT_EQ(run.machine.console.output, "");
    EXPECT_FALSE(run.machine.journal.empty());
  } else {
    EXPECT_EQ(run.machine.console.output, kRejectionBytes);
    EXPECT_TRUE(run.machine.journal.empty()) << "cursor, font or music touched";
    EXPECT_EQ(run.machine.video.screen, user_screen);
    EXPECT_EQ(run.machine.keyboard.keys_read, 0u);
  }
}

// The 8088 row has a display code that passes on a 286, so only the processor can reject it. Codes
// 06 and 0D sit just outside the accepted 07, 08 and 0C.
INSTANTIATE_TEST_SUITE_P(
    Machines, MachineCheck,
    ::testing::Values(MachineCase{"i8088_vga", ScriptedProcessor::Model::k8088, 0x08, false},
                      MachineCase{"i286_ega_colour", ScriptedProcessor::Model::k286, 0x04, false},
                      MachineCase{"i286_ega_mono", ScriptedProcessor::Model::k286, 0x05, false},
                      MachineCase{"i286_pga", ScriptedProcessor::Model::k286, 0x06, false},
                      MachineCase{"i286_vga_mono", ScriptedProcessor::Model::k286, 0x07, true},
                      MachineCase{"i286_vga_colour", ScriptedProcessor::Model::k286, 0x08, true},
                      MachineCase{"i286_mcga_colour", ScriptedProcessor::Model::k286, 0x0C, true},
                      MachineCase{"i286_above_mcga", ScriptedProcessor::Model::k286, 0x0D, false},
                      MachineCase{"i286_no_service", ScriptedProcessor::Model::k286, 0x00, false},
                      MachineCase{"i286_unknown", ScriptedProcessor::Model::k286, 0xFF, false}),
    [](const auto& param_info) { return param_info.param.name; });

TEST(MachineCheck, ProcessorTestLeavesTheLowFlagsAsTheyWere) {
  HeadlessProgram run;
  run.machine.processor.WriteFlags(0x7ED7);
  EXPECT_EQ(frame::HasCpu286(run.program), 1);
  // The low twelve bits, ED7, come back as written; the top four went in as 7 and read 0
  // afterwards.
  EXPECT_EQ(run.machine.processor.ReadFlags(), 0x0ED7);
}

// The screen at the first key wait after start-up.
std::array<std::uint8_t, pc::kScreenBytes> StartUpScreen(HeadlessProgram& run) {
  std::array<std::uint8_t, pc::kScreenBytes> seen{};
  bool taken = false;
  // Keeps the first wait only, as later ones may show another screen. The hook refers to locals of
  // this function and stays installed, so the same machine must not run again after the return.
  run.machine.keyboard.on_key_wait = [&] {
    if (!taken) seen = run.machine.video.screen;
    taken = true;
  };
  run.Type({pc::kEsc});
  run.Run();
  return seen;
}

// Banner, text window and status row; beyond the status text row 24 keeps what the user had.
TEST(StartUp, PaintsTheThreeZonesAndTheStatusText) {
  HeadlessProgram run;
  // Only the character bytes of the last row are filled, so any cell that start-up leaves alone
  // shows an x in the picture.
  for (int column = 0; column < pc::kColumns; ++column)
    run.machine.video.screen[CharByte(pc::kColumns * 24 + column)] = 'x';
  EXPECT_TRUE(MatchesGolden(StartUpScreen(run), "startup"));
}

TEST(StartUp, LoadsTheScreenFontAfterTheZonesAndHidesTheCursorFirst) {
  HeadlessProgram run;
  StartUpScreen(run);
  ASSERT_GE(run.machine.journal.size(), 2u);
  EXPECT_EQ(run.machine.journal[0], "cursor 20 00");
  EXPECT_EQ(run.machine.journal[1], "font user");
  const auto font = testing_support::BuiltInFont();
  EXPECT_TRUE(std::equal(font.begin(), font.end(), run.machine.video.loaded_font.begin()));

  // When the font comes, the zones are painted and nothing but spaces is written yet.
  EXPECT_TRUE(MatchesGolden(run.machine.video.screen_at_font_load, "startup_at_font_load"));
}

TEST(Shutdown, GivesBackFontCursorAndTheUserScreenInOrder) {
  HeadlessProgram run;
  // Offset 1 gives 13 and offset 20 gives 260 % 253 = 7; the pattern repeats only every 253 bytes,
  // so a copy put back a few bytes off would show.
  for (std::size_t offset = 0; offset < pc::kScreenBytes; ++offset)
    run.machine.video.screen[offset] = static_cast<std::uint8_t>(offset * 13 % 253);
  const auto user_screen = run.machine.video.screen;
  run.Type({pc::kEsc});
  EXPECT_EQ(run.Run(), 0);
  const Journal& journal = run.machine.journal;
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(journal[journal.size() - 2], "font rom");
  EXPECT_EQ(journal.back(), "cursor 06 07");
  EXPECT_EQ(run.machine.video.screen, user_screen);
  EXPECT_TRUE(run.machine.video.loaded_font.empty());
  // The full budget is free again only if every block taken during the run was released.
  EXPECT_EQ(run.machine.heap.free_bytes(), platform::ScreenHeap::kDefaultBudget);
}

struct StopCase {
  const char* name;
  std::string_view music_file;  // empty: no music file
  bool stopped_at_shutdown;
};

class ShutdownMusic : public ::testing::TestWithParam<StopCase> {};

TEST_P(ShutdownMusic, StopsTheMusicOnlyWhenItMayPlay) {
  const StopCase& stop = GetParam();
  HeadlessProgram run;
  if (!stop.music_file.empty()) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // run opens it.
    std::ofstream(run.machine.PathOf("WP_INFO.MOD"), std::ios::binary) << stop.music_file;
  }
  run.Type({pc::kEsc});  // at the key wait, or as the answer of the sound dialog
  EXPECT_EQ(run.Run(), 0);
  // The sound configuration's own stop comes first in every case.
  const Journal& journal = run.machine.journal;
  const auto stops = std::count(journal.begin(), journal.end(), "music stop");
  EXPECT_EQ(stops, stop.stopped_at_shutdown ? 2 : 1);
  // The music goes first, before the font and the cursor are given back.
  if (stop.stopped_at_shutdown) {
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ(Journal(journal.end() - 3, journal.end()),
              (Journal{"music stop", "font rom", "cursor 06 07"}));
  }
}

// The last three bytes are the trailer: 5E 02 is the line count 606, low byte first, then the
// device, 00 for the PC speaker or FF for none. The first case gives its length, 6 + 3 = 9,
// because a view made from the bare literal would end before the 00 byte and lose the device.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShutdownMusic,
    ::testing::Values(StopCase{"device_stored", {"module\x5E\x02\x00", 9}, true},
                      StopCase{"no_device_chosen", "module\x5E\x02\xFF", false},
                      StopCase{"no_music_file", "", false}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
