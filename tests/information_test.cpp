#include "text/information.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "data/codepage.h"
#include "platform/pc.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using testing_support::CharByte;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;
using Screen = std::array<std::uint8_t, pc::kScreenBytes>;

// What the user reads in `length` cells from (column, row), through the screen font.
std::u32string ReadText(const Screen& screen, int column, int row, int length) {
  std::u32string text;
  for (int i = 0; i < length; ++i)
    text += data::kMazovia[screen[CharByte(pc::kColumns * row + column + i)]];
  return text;
}

bool DialogIsOpen(const Screen& screen) {
  return ReadText(screen, 35, 7, 10) == U"Informacja" &&
         screen[CharByte(pc::kColumns * 7 + 35) + 1] == 0x30;
}

// A screen with no two neighbouring cells alike, standing for the text view.
void MarkScreen(HeadlessProgram& run) {
  for (std::size_t offset = 0; offset < pc::kScreenBytes; ++offset)
    run.machine.video.screen[offset] = static_cast<std::uint8_t>(offset * 13 % 253);
}

// The seven lines in their places on the box of DrawDialog(40, 9), over the view.
TEST(ShowInformation, ShowsTheKeysAndTheCreditsInTheirPlaces) {
  HeadlessProgram run;
  MarkScreen(run);
  Screen open{};
  run.machine.keyboard.on_key_wait = [&] { open = run.machine.video.screen; };
  run.Type({' '});

  text::ShowInformation(run.program);

  EXPECT_TRUE(MatchesGolden(open, "information"));
}

constexpr std::uint8_t X = pc::kExtendedKey;

struct ClosingKey {
  const char* name;
  std::vector<std::uint8_t> codes;
  std::vector<std::uint8_t> left_behind;  // for the command loop
};

void PrintTo(const ClosingKey& key, std::ostream* out) { *out << key.name; }

class ClosingKeys : public ::testing::TestWithParam<ClosingKey> {};

TEST_P(ClosingKeys, OneReadClosesItAndTheScreenComesBackAsItWas) {
  const ClosingKey& key = GetParam();
  HeadlessProgram run;
  MarkScreen(run);
  run.program.TopLine = 123;
  run.machine.music.playing = true;
  const Screen before = run.machine.video.screen;
  // The key is already waiting, as when F1 is pressed twice quickly: it is not flushed away.
  run.machine.keyboard.keys.assign(key.codes.begin(), key.codes.end());

  text::ShowInformation(run.program);

  EXPECT_EQ(run.machine.keyboard.keys_read, 1u);
  EXPECT_EQ(
      std::vector<std::uint8_t>(run.machine.keyboard.keys.begin(), run.machine.keyboard.keys.end()),
      key.left_behind);
  EXPECT_TRUE(run.machine.video.screen == before) << "the screen differs after the dialog";
  EXPECT_EQ(run.machine.heap.free_bytes(), platform::ScreenHeap::kDefaultBudget);
  EXPECT_EQ(run.program.DialogBackground, nullptr);
  EXPECT_TRUE(run.machine.journal.empty()) << "no flush, and the music is left alone";
  EXPECT_TRUE(run.machine.music.playing);
  EXPECT_EQ(run.program.TopLine, 123);
  EXPECT_EQ(run.program.DialogTextColumn, 20);
  EXPECT_EQ(run.program.DialogTextRow, 8);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClosingKeys,
                         ::testing::Values(ClosingKey{"esc", {pc::kEsc}, {}},
                                           ClosingKey{"enter", {pc::kEnter}, {}},
                                           ClosingKey{"space", {' '}, {}},
                                           ClosingKey{"letter", {'q'}, {}},
                                           ClosingKey{"f1", {X, pc::kF1}, {pc::kF1}},
                                           ClosingKey{"down", {X, pc::kDown}, {pc::kDown}}),
                         [](const auto& param_info) { return param_info.param.name; });

struct Session {
  const char* name;
  std::vector<std::uint8_t> codes;
  std::vector<bool> open_at_wait;  // whether the dialog is on the screen at each key wait
};

void PrintTo(const Session& session, std::ostream* out) { *out << session.name; }

class WholeProgram : public ::testing::TestWithParam<Session> {};

TEST_P(WholeProgram, TheDialogClosesAndTheViewerGoesOn) {
  const Session& session = GetParam();
  HeadlessProgram run;
  std::vector<Screen> at_wait;
  run.machine.keyboard.on_key_wait = [&] { at_wait.push_back(run.machine.video.screen); };
  run.machine.keyboard.keys.assign(session.codes.begin(), session.codes.end());

  EXPECT_EQ(run.Run(), 0);

  // Every code was read and none beyond: the program ended only at the last Esc.
  EXPECT_EQ(run.machine.keyboard.keys_read, session.codes.size());
  ASSERT_EQ(at_wait.size(), session.open_at_wait.size());
  for (std::size_t wait = 0; wait < at_wait.size(); ++wait) {
    EXPECT_EQ(DialogIsOpen(at_wait[wait]), session.open_at_wait[wait]) << "key wait " << wait;
    if (!session.open_at_wait[wait]) {
      EXPECT_TRUE(at_wait[wait] == at_wait.front()) << "view not as before at key wait " << wait;
    }
  }
}

using pc::kDown, pc::kEnter, pc::kEsc, pc::kF1;

INSTANTIATE_TEST_SUITE_P(
    Keys, WholeProgram,
    ::testing::Values(
        // The Esc that closes the dialog does not end the viewer.
        Session{"esc_closes_it", {X, kF1, kEsc, 'x', kEsc}, {false, false, true, false, false}},
        // The 59 left behind by F1 is read as a plain key and opens nothing.
        Session{"f1_closes_it", {X, kF1, X, kF1, kEsc}, {false, false, true, false, false}},
        Session{"arrow_closes_it", {X, kF1, X, kDown, kEsc}, {false, false, true, false, false}},
        Session{"opens_again",
                {X, kF1, kEsc, X, kF1, kEnter, kEsc},
                {false, false, true, false, false, true, false}}),
    [](const auto& param_info) { return param_info.param.name; });

}  // namespace
