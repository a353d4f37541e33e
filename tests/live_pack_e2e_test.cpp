// The real wpinfo in a pseudo-terminal follows the pack file beside it: one published while
// it runs (written elsewhere, then renamed into place) is shown within 2 s, from the line the
// reader stands on; a damaged one leaves the sheet shown and says so on the status row. It
// follows the file it found at the start, or the one --pack names in a folder of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/newer_pack.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"
#include "support/wpinfo_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Key;
using testing_support::MarkedLine;
using testing_support::MarkedSheet;
using testing_support::MarkedStatus;
using testing_support::PackFileOf;
using testing_support::PtyTerminal;

constexpr auto kShownWithin = std::chrono::seconds(2);

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// As a publisher does it: the whole file under another name, then renamed into place.
void PublishAt(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  const fs::path part = file.string() + ".part";
  testing_support::WriteBytes(part, bytes);
  fs::rename(part, file);
}

// A copy of this build's wpinfo in a folder of its own, where its pack file is looked for,
// with the music it plays.
class LivePackTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(testing_support::WpinfoBinary(), program_);
    testing_support::WriteBytes(scratch_.MusicFile(),
                                testing_support::DefaultModule(platform::pc::kPcSpeaker));
    terminal_ =
        std::make_unique<PtyTerminal>(program_, testing_support::SessionOptions(scratch_.path()));
    ASSERT_TRUE(terminal_->WaitForText(24, testing_support::kStatusRowText));
  }

  void Publish(const std::vector<std::uint8_t>& bytes) const { PublishAt(PackFile(), bytes); }
  fs::path PackFile() const { return scratch_.path() / "wpinfo.wpk"; }
  bool RowIs(int row, const std::string& text) const {
    return Trimmed(terminal_->screen().RowText(row)) == Trimmed(text);
  }

  testing_support::ScratchDirectory scratch_{"live-pack"};
  fs::path program_ = scratch_.path() / "wpinfo";
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(LivePackTerminal, ShowsAPublishedPackFileWithinTwoSecondsFromTheReadersLine) {
  for (int line = 0; line < 40; ++line) terminal_->Press(Key::kDown);
  ASSERT_TRUE(terminal_->WaitUntil([&] { return !RowIs(7, ""); }));

  const auto published = std::chrono::steady_clock::now();
  Publish(PackFileOf(MarkedSheet("NEWER", 100)));
  EXPECT_TRUE(
      terminal_->WaitUntil([&] { return RowIs(7, MarkedLine("NEWER", 40)); },
                           std::chrono::duration_cast<std::chrono::milliseconds>(kShownWithin)))
      << "row 7: " << terminal_->screen().RowText(7);
  const auto shown_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - published);
  RecordProperty("shown_after_ms", static_cast<int>(shown_ms.count()));
  EXPECT_TRUE(RowIs(0, "NEWER banner"));
  EXPECT_TRUE(RowIs(24, MarkedStatus("NEWER")));

  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// Written in place, cut short: the sheet stays; the status row says why, then its own text.
TEST_F(LivePackTerminal, ACutShortPackFileLeavesTheSheetShown) {
  Publish(PackFileOf(MarkedSheet("NEWER", 100)));
  ASSERT_TRUE(terminal_->WaitUntil([&] { return RowIs(7, MarkedLine("NEWER", 0)); }));

  std::vector<std::uint8_t> cut = PackFileOf(MarkedSheet("NEWEST", 100));
  cut.resize(cut.size() / 2);
  testing_support::WriteBytes(PackFile(), cut);
  EXPECT_TRUE(terminal_->WaitForText(24, "The newer pack file is not shown: damaged: cut short"))
      << "row 24: " << terminal_->screen().RowText(24);
  EXPECT_TRUE(RowIs(7, MarkedLine("NEWER", 0)));
  EXPECT_TRUE(terminal_->WaitUntil([&] { return RowIs(24, MarkedStatus("NEWER")); },
                                   std::chrono::seconds(10)))
      << "row 24: " << terminal_->screen().RowText(24);
  EXPECT_TRUE(RowIs(7, MarkedLine("NEWER", 0)));

  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// Each row a pack file shown from the start, and the file followed then.
struct StartedWith {
  const char* what;
  bool named;  // given with --pack, in a folder of its own; otherwise found beside the program
};

void PrintTo(const StartedWith& start, std::ostream* out) { *out << start.what; }

class LivePackFromTheStart : public ::testing::TestWithParam<StartedWith> {
 protected:
  fs::path PackFile() const {
    return (GetParam().named ? elsewhere_.path() / "party.wpk" : scratch_.path() / "wpinfo.wpk");
  }
  void Start() {
    fs::copy_file(testing_support::WpinfoBinary(), program_);
    testing_support::WriteBytes(scratch_.MusicFile(),
                                testing_support::DefaultModule(platform::pc::kPcSpeaker));
    testing_support::WriteBytes(PackFile(), PackFileOf(MarkedSheet("FIRST", 100)));
    testing_support::PtyOptions options = testing_support::SessionOptions(scratch_.path());
    if (GetParam().named) options.arguments = {"--pack=" + PackFile().string()};
    terminal_ = std::make_unique<PtyTerminal>(program_, std::move(options));
  }
  bool Shows(const std::string& mark) const {
    return terminal_->WaitUntil(
        [&] {
          return Trimmed(terminal_->screen().RowText(7)) == Trimmed(MarkedLine(mark, 0)) &&
                 Trimmed(terminal_->screen().RowText(24)) == Trimmed(MarkedStatus(mark));
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(kShownWithin));
  }

  testing_support::ScratchDirectory scratch_{"live-pack"};
  testing_support::ScratchDirectory elsewhere_{"live-pack-named"};
  fs::path program_ = scratch_.path() / "wpinfo";
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_P(LivePackFromTheStart, ShowsTheNewerFileInItsPlace) {
  Start();
  ASSERT_TRUE(Shows("FIRST")) << "row 7: " << terminal_->screen().RowText(7);
  PublishAt(PackFile(), PackFileOf(MarkedSheet("NEWER", 100)));
  EXPECT_TRUE(Shows("NEWER")) << "row 7: " << terminal_->screen().RowText(7);

  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Places, LivePackFromTheStart,
                         ::testing::Values(StartedWith{"found_beside_the_program", false},
                                           StartedWith{"named_in_another_folder", true}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

}  // namespace
