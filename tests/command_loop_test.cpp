#include "frame/command_loop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;
namespace keys = testing_support::keys;

// A run with a music file whose trailer says 606 lines and the PC speaker, so
// that start-up shows no dialog.
class CommandLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(run.machine.PathOf("WP_INFO.MOD"), std::ios::binary)
        << "module" << '\x5E' << '\x02' << '\x00';
    run.machine.keyboard.on_key_wait = [this] {
      screens.push_back(run.machine.video.screen);
      top_lines.push_back(run.program.TopLine);
    };
  }
  void Type(std::initializer_list<std::uint8_t> codes) { run.Type(codes); }
  bool InformationShownAt(std::size_t wait) const {
    const auto& screen = screens.at(wait);
    const std::string title = "Informacja";
    for (std::size_t i = 0; i < title.size(); ++i) {
      if (screen[pc::CellOffset(35 + static_cast<int>(i), 7)] != title[i]) return false;
    }
    return true;
  }

  HeadlessProgram run;
  std::vector<std::array<std::uint8_t, pc::kScreenBytes>> screens;  // at each key wait
  std::vector<int> top_lines;                                       // at each key wait
};

TEST_F(CommandLoop, ExtendedKeysMoveTheView) {
  struct Step {
    std::initializer_list<std::uint8_t> key;
    int top_line;
  };
  const Step steps[] = {{keys::kDown, 1},      {keys::kDown, 2},  {keys::kUp, 1},
                        {keys::kPageDown, 18}, {keys::kEnd, 589}, {keys::kPageUp, 572},
                        {keys::kHome, 0}};
  for (const Step& step : steps) Type(step.key);
  EXPECT_EQ(run.Run(), 0);
  // One wait before each key code; the wait before the first code of a key shows its effect.
  EXPECT_TRUE(MatchesGolden(screens.at(0), "view_start"));
  std::size_t wait = 0;
  for (const Step& step : steps) {
    wait += step.key.size();
    EXPECT_EQ(top_lines.at(wait), step.top_line) << "after key " << wait;
    if (step.top_line == 589) {
      EXPECT_TRUE(MatchesGolden(screens.at(wait), "view_end"));
    }
  }
}

TEST_F(CommandLoop, F2ExportsWithoutChangingTheScreen) {
  Type(keys::kF2);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_TRUE(std::filesystem::exists(run.machine.PathOf("W-PARTY.NFO")));
  EXPECT_EQ(screens.at(0), screens.at(2));
}

TEST_F(CommandLoop, F1ClosedWithF1DoesNotOpenAgain) {
  Type(keys::kF1);
  Type(keys::kF1);    // its 0 closes the dialog; its 59 reaches the loop as a plain key
  Type(keys::kDown);  // Down still works afterwards
  EXPECT_EQ(run.Run(), 0);
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_FALSE(InformationShownAt(1));
  EXPECT_TRUE(MatchesGolden(screens.at(2), "view_information"));
  for (std::size_t wait = 3; wait < screens.size(); ++wait) EXPECT_FALSE(InformationShownAt(wait));
  EXPECT_EQ(screens.at(3), screens.at(0));
  EXPECT_EQ(top_lines.back(), 1);
}

TEST_F(CommandLoop, EscInsideTheInformationScreenDoesNotEndTheProgram) {
  Type(keys::kF1);
  Type({keys::kEsc});
  Type(keys::kDown);
  Type({keys::kEsc});
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(top_lines.back(), 1);
  EXPECT_EQ(run.machine.keyboard.keys_read, 6u);
}

TEST_F(CommandLoop, F3ShowsTheSoundDialogEvenWithADeviceStored) {
  Type(keys::kF3);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.program.SoundDevice, pc::kNoDevice);  // the script ran out: Esc in the dialog
  EXPECT_TRUE(MatchesGolden(screens.at(2), "view_sound_dialog"));  // the picker's wait
}

TEST_F(CommandLoop, AnExtendedKeyWithScanCode27EndsLikeEsc) {
  Type({pc::kExtendedKey, pc::kEsc});
  Type(keys::kDown);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.machine.keyboard.keys_read, 2u);
  EXPECT_EQ(run.program.TopLine, 0);
}

TEST_F(CommandLoop, OtherKeysChangeNothing) {
  // Plain codes (80 alone is not Down), Left, Right, Insert, Delete, F4-F10, F11, F12.
  constexpr std::uint8_t X = pc::kExtendedKey;
  Type({pc::kEnter, 'a', '1', ' ', pc::kDown, pc::kPageDown, pc::kF1, X, pc::kLeft, X, pc::kRight,
        X, pc::kInsert, X, pc::kDelete});
  for (std::uint8_t scan_code = pc::kF4; scan_code <= pc::kF10; ++scan_code) Type({X, scan_code});
  Type({X, pc::kF11, X, pc::kF12});
  EXPECT_EQ(run.Run(), 0);
  for (std::size_t wait = 1; wait < screens.size(); ++wait) {
    ASSERT_EQ(screens[wait], screens[0]) << "wait " << wait;
    ASSERT_EQ(top_lines[wait], 0);
  }
}

TEST_F(CommandLoop, EscTypedAheadEndsRightAfterStartUp) {
  Type({keys::kEsc});
  Type(keys::kDown);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(run.machine.keyboard.keys_read, 1u);
  EXPECT_EQ(run.machine.keyboard.keys.size(), 2u);
}

TEST(HeapOverflow, ADialogSlotBeyondTheHeapEndsWithError203) {
  HeadlessProgram run(pc::kScreenBytes);  // room for the user's screen only
  run.Type(keys::kF1);                    // F1 needs a second slot
  EXPECT_EQ(run.Run(), pc::kExitHeapOverflow);
  EXPECT_EQ(run.machine.console.output, "Error 203: heap overflow\r\n");
}

}  // namespace
