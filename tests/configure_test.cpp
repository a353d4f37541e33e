/*
 * Runs the sound configuration on a headless machine and compares the journal of player calls with
 * the expected sequence. Keyboard flushes are kept in that sequence because they mark where the
 * dialog waits. The fixture types prepared key batches as those flushes appear, and writes and
 * reads back a music file whose last byte holds the chosen device. Some tests call one
 * configuration pass directly; others run the whole viewer, at times repeatedly on the same
 * machine, so that what was stored carries over.
 */
#include "sound/configure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "compose/module_writer.h"
#include "frame/startup.h"
#include "platform/pc.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"

namespace {

namespace pc = platform::pc;
using platform::headless::Journal;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;
namespace keys = testing_support::keys;

using Calls = std::vector<std::string>;

const std::string kStop = "music stop";
const std::string kDetect = "music detect";
const std::string kVolume = "music volume 255 255 255 255";
const std::string kFlush = "flush";
// Builds the journal text of a start call. It is compared as a whole string, so each argument,
// down to the file name, has to match.
std::string StartOn(int device) {
  return "music start " + std::to_string(device) + " " + std::to_string(pc::kMixingRateHz) + " " +
         std::to_string(pc::kVolumeSlidesPlay) + " " +
         std::to_string(pc::kRepeatFromFirstPosition) + " WP_INFO.MOD";
}

// The player's calls and the picker's keyboard flush, which marks where the dialog waits.
Calls MusicCalls(const Journal& journal, std::size_t from = 0) {
  Calls calls;
  // Passing the journal's earlier size as `from` leaves out the calls of previous runs on the same
  // machine.
  for (std::size_t i = from; i < journal.size(); ++i) {
    if (journal[i].starts_with("music") || journal[i] == kFlush) calls.push_back(journal[i]);
  }
  return calls;
}

Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The three calls in the order the player must receive them. A start that fails leaves the same
// entries, so its result has to be checked elsewhere.
Calls Started(int device) { return {kDetect, kVolume, StartOn(device)}; }

class ConfigureSound : public ::testing::Test {
 protected:
  // The picker drops keys typed ahead, so each dialog's keys are typed once it waits:
  // batch k after the k-th keyboard flush. The keys after the answer go to the command loop.
  ConfigureSound() {
    run.machine.keyboard.on_key_wait = [this] {
      // The whole journal is counted at each wait, so the flush count carries on across repeated
      // runs, and answered_ does the same.
      const auto flushes =
          static_cast<std::size_t>(std::ranges::count(run.machine.journal, kFlush));
      // At the first flush 1 > 0 holds and batch 0 is typed. At the next wait 1 > 1 fails, so
      // nothing more is added until another dialog flushes the keyboard.
      if (flushes > answered_ && answered_ < answers_.size()) {
        const auto& batch = answers_[answered_++];
        run.machine.keyboard.keys.insert(run.machine.keyboard.keys.end(), batch.begin(),
                                         batch.end());
      }
      // Runs after the batch is queued but before the awaited key is read, so the observer sees
      // the screen as it was left by the keys before.
      if (observe) observe();
    };
  }
  // Batches are used in the order they were added, one per dialog, and keys after the dialog's
  // answer reach the command loop.
  void Answer(std::vector<std::uint8_t> keys) { answers_.push_back(std::move(keys)); }
  // A module, then the trailer: 606 lines and the device byte.
  void WriteMusicFile(std::uint8_t device) {
    // The module is written without a trailer and the three bytes are added by hand, so these
    // tests fix the trailer's form themselves.
    const std::vector<std::uint8_t> module = compose::Serialise(compose::MinimalModule());
    std::string bytes(module.begin(), module.end());
    bytes += "\x5E\x02";
    // Appended as a single character, so that device 0 is stored as a zero byte and not taken for
    // the end of a string.
    bytes += static_cast<char>(device);
    std::ofstream(MusicPath(), std::ios::binary) << bytes;
    // Kept so that a test can show that storing a device does not change the file's length.
    original_size = bytes.size();
  }
  std::filesystem::path MusicPath() const { return run.machine.PathOf("WP_INFO.MOD"); }
  std::string MusicFileBytes() const {
    std::ifstream file(MusicPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  int StoredDevice() const {
    const std::string bytes = MusicFileBytes();
    // The cast to unsigned makes a stored 0xFF read as 255, which keeps it apart from the -1 for a
    // missing or empty file.
    return bytes.empty() ? -1 : static_cast<std::uint8_t>(bytes.back());
  }
  // One pass as the F3 key makes it.
  void RunPass(std::vector<std::uint8_t> answer) {
    Answer(std::move(answer));
    // Clears the choice first, because a device that is already set would start the music without
    // asking.
    run.program.SoundDevice = pc::kNoDevice;
    sound::ConfigureSound(run.program);
  }
  // The screen as the picker first waits for a key.
  void CaptureScreenAtFirstKeyWait() {
    observe = [this] {
      // Later waits leave the first picture in place. This takes the single observer slot, so a
      // test cannot also set its own.
      if (!screen_at_wait) screen_at_wait = run.machine.video.screen;
    };
  }
  // A second program on the same machine and directory: the next start of the viewer.
  int RunAgain() {
    // The new program shares the journal, files and remaining keys of the machine, but none of the
    // first program's variables.
    core::Program next(run.machine.platform, *data::BuiltInSheet());
    try {
      return frame::RunProgram(next);
    } catch (const platform::headless::ProgramExit& exit) {
      return exit.code;
    }
  }

  HeadlessProgram run;
  std::function<void()> observe;  // called at every key wait
  std::size_t original_size = 0;
  std::optional<std::array<std::uint8_t, pc::kScreenBytes>> screen_at_wait;

 private:
  std::vector<std::vector<std::uint8_t>> answers_;
  std::size_t answered_ = 0;
};

TEST_F(ConfigureSound, DrawsTheDialogWithTheFirstItemHighlighted) {
  WriteMusicFile(pc::kNoDevice);
  // A direct pass skips the program's startup, so the flag for a present music file is set by
  // hand.
  run.program.MusicAvailable = 1;
  // Something under the dialog, so that its restoring shows.
  for (std::size_t cell = 0; cell < pc::kScreenBytes / 2; ++cell)
    run.machine.video.screen[2 * cell] = static_cast<std::uint8_t>('a' + cell % 26);
  const auto before = run.machine.video.screen;
  CaptureScreenAtFirstKeyWait();
  RunPass({pc::kEnter});

  ASSERT_TRUE(screen_at_wait.has_value());
  EXPECT_TRUE(MatchesGolden(*screen_at_wait, "sound_dialog"));
  EXPECT_EQ(run.machine.video.screen, before) << "the dialog is taken down";
}

TEST_F(ConfigureSound, MovesTheBarWithTheKeysBeforeTheAnswer) {
  WriteMusicFile(pc::kNoDevice);
  run.program.MusicAvailable = 1;
  std::vector<int> bar_rows;
  observe = [&] {
    for (int row = 12; row <= 15; ++row) {
      // Both columns must have the bar's attribute, so a partly drawn bar is not counted.
      if (run.AttrAt(30, row) == 0x30 && run.AttrAt(48, row) == 0x30) bar_rows.push_back(row);
    }
  };
  RunPass({pc::kExtendedKey, pc::kDown, pc::kExtendedKey, pc::kDown, pc::kExtendedKey, pc::kUp,
           pc::kEnter});
  // One wait per code read: the bar is seen before each of them.
  EXPECT_EQ(bar_rows, (std::vector<int>{12, 12, 13, 13, 14, 14, 13}));
  EXPECT_EQ(run.program.SoundDevice, 0);
}

struct AnswerCase {
  const char* name;
  std::vector<std::uint8_t> keys;
  std::uint8_t stored;
};

// Gives googletest a readable name to print instead of the raw bytes of the structure.
void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

class Answers : public ConfigureSound, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, StoreTheirDeviceAndStartTheMusicOnIt) {
  const AnswerCase& answer = GetParam();
  WriteMusicFile(pc::kNoDevice);
  run.program.MusicAvailable = 1;
  RunPass(answer.keys);

  EXPECT_EQ(run.program.SoundDevice, answer.stored);
  EXPECT_EQ(StoredDevice(), answer.stored);
  // The answer replaces the last byte in place, so the file must not grow or shrink.
  EXPECT_EQ(MusicFileBytes().size(), original_size);
  // Silence ends with the dialog: the music was stopped before it and no detect, volume or start
  // follows.
  const Calls expected = answer.stored == pc::kNoDevice
                             ? Calls{kStop, kFlush}
                             : Concat({{kStop, kFlush}, Started(answer.stored)});
  EXPECT_EQ(MusicCalls(run.machine.journal), expected);
  EXPECT_EQ(run.machine.music.playing, answer.stored != pc::kNoDevice);
}

// The bar begins on silence, so Enter at once picks it. Esc gives silence wherever the bar stands,
// even after Down has moved it to the PC speaker.
INSTANTIATE_TEST_SUITE_P(
    Menu, Answers,
    ::testing::Values(
        AnswerCase{"enter_at_once_is_silence", {pc::kEnter}, pc::kNoDevice},
        AnswerCase{
            "down_enter_pc_speaker", {pc::kExtendedKey, pc::kDown, pc::kEnter}, pc::kPcSpeaker},
        AnswerCase{"down_down_enter_covox",
                   {pc::kExtendedKey, pc::kDown, pc::kExtendedKey, pc::kDown, pc::kEnter},
                   pc::kCovox},
        AnswerCase{
            "end_enter_sound_blaster", {pc::kExtendedKey, pc::kEnd, pc::kEnter}, pc::kSoundBlaster},
        AnswerCase{"esc_is_silence", {pc::kEsc}, pc::kNoDevice},
        AnswerCase{
            "down_then_esc_is_silence", {pc::kExtendedKey, pc::kDown, pc::kEsc}, pc::kNoDevice}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(ConfigureSound, StartsAtOnceWithoutADialogWhenADeviceIsStored) {
  WriteMusicFile(pc::kSoundBlaster);
  run.Type({pc::kEsc});
  EXPECT_EQ(run.Run(), 0);
  // The first stop comes before the start, the last when the program ends.
  EXPECT_EQ(MusicCalls(run.machine.journal),
            Concat({{kStop}, Started(pc::kSoundBlaster), {kStop}}));
  EXPECT_EQ(run.machine.keyboard.keys_read, 1u) << "only the command loop's Esc";
  EXPECT_EQ(StoredDevice(), pc::kSoundBlaster);
}

TEST_F(ConfigureSound, SilenceIsAskedAgainAtTheNextStartAndADeviceIsNot) {
  WriteMusicFile(pc::kNoDevice);
  // Enter answers the dialog and Esc then leaves the viewer. Both go in one batch because keys
  // typed before the flush would be dropped.
  Answer({pc::kEnter, pc::kEsc});
  run.Run();
  EXPECT_EQ(MusicCalls(run.machine.journal), (Calls{kStop, kFlush}));
  EXPECT_EQ(StoredDevice(), pc::kNoDevice);

  const std::size_t second_start = run.machine.journal.size();
  Answer({pc::kExtendedKey, pc::kDown, pc::kEnter, pc::kEsc});
  RunAgain();
  EXPECT_EQ(MusicCalls(run.machine.journal, second_start),
            Concat({{kStop, kFlush}, Started(pc::kPcSpeaker), {kStop}}));
  EXPECT_EQ(StoredDevice(), pc::kPcSpeaker);

  const std::size_t third_start = run.machine.journal.size();
  // With a device stored there is no dialog and no flush, so a batch would not be delivered and
  // the key is typed directly.
  run.Type({pc::kEsc});
  RunAgain();
  EXPECT_EQ(MusicCalls(run.machine.journal, third_start),
            Concat({{kStop}, Started(pc::kPcSpeaker), {kStop}}));
}

TEST_F(ConfigureSound, WithoutTheMusicFileAsksOnF3ButStoresAndStartsNothing) {
  run.Type(keys::kF3);
  Answer({pc::kExtendedKey, pc::kEnd, pc::kEnter, pc::kEsc});
  std::size_t dialog_waits = 0;
  observe = [&] {
    // Looks for the bar on the first or last item, which is enough to tell that the dialog was on
    // the screen.
    if (run.AttrAt(30, 12) == 0x30 || run.AttrAt(30, 15) == 0x30) ++dialog_waits;
  };
  EXPECT_EQ(run.Run(), 0);

  // One stop belongs to the start of the program and one to F3. The answer is read but adds no
  // call, since there is no music file.
  EXPECT_EQ(MusicCalls(run.machine.journal), (Calls{kStop, kStop, kFlush}))
      << "no start, no detect";
  EXPECT_GT(dialog_waits, 0u) << "F3 shows the dialog";
  EXPECT_FALSE(std::filesystem::exists(MusicPath())) << "nothing is created";
  EXPECT_EQ(run.program.MusicAvailable, 0);
}

TEST_F(ConfigureSound, AMusicFileGoneBeforeTheAnswerTurnsTheMusicOff) {
  WriteMusicFile(pc::kPcSpeaker);
  run.Type(keys::kF3);
  Answer({pc::kExtendedKey, pc::kDown, pc::kEnter, pc::kEsc});  // the PC speaker
  observe = [&] {
    // Deletes the file while the dialog waits with its bar on the first item. Repeated calls do no
    // harm, as removing a missing file just returns false.
    if (run.AttrAt(30, 12) == 0x30) std::filesystem::remove(MusicPath());
  };
  EXPECT_EQ(run.Run(), 0);

  // The answer's own store finds no file: no start follows it, nor a stop at the end.
  EXPECT_EQ(MusicCalls(run.machine.journal),
            Concat({{kStop}, Started(pc::kPcSpeaker), {kStop, kFlush}}));
  EXPECT_EQ(run.program.MusicAvailable, 0);
  EXPECT_FALSE(std::filesystem::exists(MusicPath())) << "nothing is created";
}

TEST_F(ConfigureSound, F3StopsTheMusicBeforeTheDialogAndRestartsEvenOnTheSameDevice) {
  WriteMusicFile(pc::kCovox);
  // Starts as true, so the check below also fails if the dialog was never seen.
  bool playing_under_dialog = true;
  observe = [&] {
    if (run.AttrAt(30, 12) == 0x30) playing_under_dialog = run.machine.music.playing;
  };
  run.Type(keys::kF3);
  // Two Downs and Enter choose the Covox again. Page Down and Esc then go to the view, and the top
  // line of 17 shows that the scroll arrived.
  Answer({pc::kExtendedKey, pc::kDown, pc::kExtendedKey, pc::kDown, pc::kEnter, pc::kExtendedKey,
          pc::kPageDown, pc::kEsc});
  run.Run();

  EXPECT_FALSE(playing_under_dialog);
  EXPECT_EQ(MusicCalls(run.machine.journal),
            Concat({{kStop}, Started(pc::kCovox), {kStop, kFlush}, Started(pc::kCovox), {kStop}}));
  EXPECT_EQ(StoredDevice(), pc::kCovox);
  EXPECT_EQ(run.program.TopLine, 17) << "the view takes keys again after the dialog";
}

TEST_F(ConfigureSound, F3ThenSilenceOrEscLeavesTheMusicOffAndStoresFF) {
  for (std::uint8_t answer : {keys::kEnter, keys::kEsc}) {
    SCOPED_TRACE(answer);
    // Each round puts the PC speaker back, because the round before has stored silence.
    WriteMusicFile(pc::kPcSpeaker);
    const std::size_t from = run.machine.journal.size();
    run.Type(keys::kF3);
    Answer({answer, pc::kEsc});
    RunAgain();
    EXPECT_EQ(MusicCalls(run.machine.journal, from),
              Concat({{kStop}, Started(pc::kPcSpeaker), {kStop, kFlush}}))
        << "no stop at the end either";
    EXPECT_FALSE(run.machine.music.playing);
    EXPECT_EQ(StoredDevice(), pc::kNoDevice);
  }
}

TEST_F(ConfigureSound, AFailedStartIsNotRetriedAndKeepsTheDevice) {
  WriteMusicFile(pc::kSoundBlaster);
  // The first start reports status 1. One start in the expected calls then proves that there was
  // no second try.
  run.machine.music.start_statuses = {1};
  run.Type({pc::kExtendedKey, pc::kPageDown, pc::kEsc});  // PgDn still works after the failure
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(MusicCalls(run.machine.journal),
            Concat({{kStop}, Started(pc::kSoundBlaster), {kStop}}));
  EXPECT_EQ(run.program.TopLine, 17);
  EXPECT_EQ(run.program.SoundDevice, pc::kSoundBlaster);
  EXPECT_EQ(StoredDevice(), pc::kSoundBlaster);

  // The next start tries again, and this time the module plays.
  const std::size_t from = run.machine.journal.size();
  run.Type({pc::kEsc});
  RunAgain();
  EXPECT_EQ(MusicCalls(run.machine.journal, from),
            Concat({{kStop}, Started(pc::kSoundBlaster), {kStop}}));
}

TEST_F(ConfigureSound, AFailedStartAfterTheDialogKeepsTheChosenDevice) {
  WriteMusicFile(pc::kNoDevice);
  run.program.MusicAvailable = 1;
  // A nonzero status makes the start after the answer fail, yet the choice must already be in the
  // file.
  run.machine.music.start_statuses = {4};
  RunPass({pc::kExtendedKey, pc::kDown, pc::kEnter});
  EXPECT_EQ(MusicCalls(run.machine.journal), Concat({{kStop, kFlush}, Started(pc::kPcSpeaker)}));
  EXPECT_EQ(run.program.SoundDevice, 0);
  EXPECT_EQ(StoredDevice(), pc::kPcSpeaker);
  EXPECT_FALSE(run.machine.music.playing);
}

}  // namespace
