// The music file survives the program being killed at any moment: whatever the
// sound dialog was answered and wherever SIGKILL came, the file keeps every byte
// but its last, and that one always holds a valid device.

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>

#include "support/wpinfo_session.h"

namespace {

using testing_support::Bytes;
using testing_support::Key;
using testing_support::PtyTerminal;
using namespace std::chrono_literals;

constexpr int kRuns = 30;
constexpr unsigned kSeed = 20261222;

// Keys that move through the sound dialog and open it again; Esc is left out so
// that the program runs until it is killed.
constexpr Key kAnswers[] = {Key::kF3,  Key::kF3,   Key::kDown,  Key::kDown,  Key::kUp,
                            Key::kEnd, Key::kHome, Key::kEnter, Key::kEnter, Key::kEnter};

void ReadOutputFor(PtyTerminal& terminal, std::chrono::milliseconds span) {
  terminal.WaitUntil([] { return false; }, span);
}

TEST(MusicFileUnderKill, KeepsAllButItsLastByteWhichStaysAValidDevice) {
  const testing_support::ScratchDirectory directory("kill");
  const Bytes original = testing_support::DefaultModule(0xFF);
  testing_support::WriteBytes(directory.MusicFile(), original);
  std::mt19937 random(kSeed);
  std::uniform_int_distribution<int> lifetime_ms(0, 400), pause_ms(0, 25);
  std::uniform_int_distribution<std::size_t> answer(0, std::size(kAnswers) - 1);
  std::set<int> last_bytes_seen;
  for (int run = 0; run < kRuns; ++run) {
    PtyTerminal terminal(testing_support::WpinfoBinary(),
                         testing_support::SessionOptions(directory.path()));
    const auto kill_at =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lifetime_ms(random));
    while (std::chrono::steady_clock::now() < kill_at) {
      terminal.Press(kAnswers[answer(random)]);
      ReadOutputFor(terminal, std::chrono::milliseconds(pause_ms(random)));
    }
    terminal.SendSignal(SIGKILL);
    ASSERT_EQ(terminal.WaitForExit(), 128 + SIGKILL) << "run " << run;

    const std::optional<Bytes> after = testing_support::ReadBytes(directory.MusicFile());
    ASSERT_TRUE(after) << "run " << run;
    ASSERT_EQ(after->size(), original.size()) << "run " << run;
    ASSERT_TRUE(std::equal(original.begin(), original.end() - 1, after->begin()))
        << "run " << run << ": a byte before the last changed";
    const int last = after->back();
    ASSERT_TRUE(last == 0x00 || last == 0x01 || last == 0x07 || last == 0xFF)
        << "run " << run << ": last byte " << last;
    last_bytes_seen.insert(last);
  }
  // The runs did answer the dialog: more than the starting value was stored.
  EXPECT_GE(last_bytes_seen.size(), 2u);
}

}  // namespace
