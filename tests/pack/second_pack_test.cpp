// The viewer showing the second pack (tests/second_pack): a made-up party in German,
// 1,234 lines on the ROM font, an ANSI banner and an XM module, as the kit converted it
// into its pack file and the programs read that at run time.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "data/pack_file.h"
#include "platform/music/module_loader.h"
#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/golden_screen.h"
#include "support/headless_program.h"
#include "support/pty_terminal.h"
#include "support/second_pack_start.h"
#include "support/wpinfo_session.h"

namespace {

namespace keys = testing_support::keys;
namespace pc = platform::pc;
using testing_support::Bytes;
using testing_support::HeadlessProgram;
using testing_support::MatchesGolden;
using testing_support::ReadBytes;
using testing_support::ScreenBytes;

constexpr std::size_t kPackLines = 1234;
const std::filesystem::path kPackFolder =
    std::filesystem::path(WPINFO_SOURCE_DIR) / "tests/second_pack";
const std::filesystem::path kMusicFile =
    std::filesystem::path(WPINFO_SECOND_PACK_OUTPUT) / "WP_INFO.MOD";
const std::filesystem::path kPackFile =
    std::filesystem::path(WPINFO_SECOND_PACK_OUTPUT) / "pixelsommer.wpk";

// The sheet that the converter's pack file holds, read once as every target reads it.
const data::Sheet& PackSheet() {
  static const data::Sheet sheet = [] {
    const auto read = data::ReadPackFile(*ReadBytes(kPackFile));
    if (const auto* fault = std::get_if<std::string>(&read)) ADD_FAILURE() << *fault;
    const auto* read_sheet = std::get_if<data::Sheet>(&read);
    return read_sheet ? *read_sheet : data::Sheet{};
  }();
  return sheet;
}

// The program on the headless machine with the kit's music file beside it: each key
// pressed when the one before has been read (the viewer empties the keyboard's buffer),
// and the screen at every wait for a key that starts a press.
struct PackRun {
  HeadlessProgram run{PackSheet()};
  std::vector<ScreenBytes> screens;

  explicit PackRun(std::initializer_list<std::initializer_list<std::uint8_t>> presses) {
    testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), *ReadBytes(kMusicFile));
    std::vector<std::vector<std::uint8_t>> left(presses.begin(), presses.end());
    std::size_t next = 0;
    run.machine.keyboard.on_key_wait = [this, left, next]() mutable {
      if (!run.machine.keyboard.keys.empty()) return;
      screens.push_back(run.machine.video.screen);
      if (next < left.size()) {
        run.machine.keyboard.keys.insert(run.machine.keyboard.keys.end(), left[next].begin(),
                                         left[next].end());
        ++next;
      }
    };
    run.Run();
  }
  Bytes MusicFile() const { return *ReadBytes(run.machine.PathOf("WP_INFO.MOD")); }
};

TEST(SecondPack, TheTrailerCountsThePacksLinesAndNoDeviceYet) {
  const Bytes file = *ReadBytes(kMusicFile);
  ASSERT_GT(file.size(), 3u);
  EXPECT_EQ(file[file.size() - 3] | file[file.size() - 2] << 8, static_cast<int>(kPackLines));
  EXPECT_EQ(file.back(), pc::kNoDevice);
  EXPECT_EQ(PackSheet().text.size(), kPackLines * data::kTextColumns);
}

// An XM module is no ProTracker one: the kit's signature stands before the trailer.
TEST(SecondPack, TheModuleCarriesTheKitsSignatureAndPlaysWithIt) {
  const Bytes file = *ReadBytes(kMusicFile);
  const Bytes xm = *ReadBytes(kPackFolder / "music.xm");
  ASSERT_EQ(file.size(), xm.size() + 4 + 8 + 3);
  EXPECT_TRUE(std::equal(xm.begin(), xm.end(), file.begin()));
  const std::string signature(file.end() - 11, file.end() - 3);
  EXPECT_EQ(signature, "WPINFOKL");
  std::size_t length = 0;
  for (std::size_t byte = 4; byte-- > 0;) length = length << 8 | file[xm.size() + byte];
  EXPECT_EQ(length, xm.size());
  const auto loaded = platform::music::LoadModuleBytes(file, {});
  EXPECT_EQ(loaded.status, pc::kStartPlays);
  EXPECT_NE(loaded.engine, nullptr);
}

// The first start asks for the device in the pack's words; Esc leaves silence.
TEST(SecondPack, StartUpAsksInThePacksWordsOverItsBannerAndFirstPage) {
  PackRun start({{pc::kEsc}, {pc::kEsc}});
  ASSERT_GE(start.screens.size(), 2u);
  EXPECT_TRUE(MatchesGolden(start.screens[0], "second_pack_sound_dialog", PackSheet().code_page));
  EXPECT_TRUE(MatchesGolden(start.screens[1], "second_pack_startup", PackSheet().code_page));
}

TEST(SecondPack, TheInformationDialogNamesThePacksPeople) {
  PackRun information({{pc::kEsc}, keys::kF1, {pc::kEsc}, {pc::kEsc}});
  ASSERT_GE(information.screens.size(), 3u);
  EXPECT_TRUE(
      MatchesGolden(information.screens[2], "second_pack_information", PackSheet().code_page));
  EXPECT_EQ(information.screens[3], information.screens[1])
      << "the dialog leaves the page as it was";
}

// End puts line 1,234 on row 23.
TEST(SecondPack, EndShowsTheLastOfItsLines) {
  PackRun end({{pc::kEsc}, keys::kEnd, {pc::kEsc}});
  ASSERT_GE(end.screens.size(), 3u);
  EXPECT_TRUE(MatchesGolden(end.screens[2], "second_pack_end", PackSheet().code_page));
  EXPECT_EQ(end.run.program.TopLine, static_cast<int>(kPackLines) - 17);
}

// The device byte is written into the XM file with the kit's trailer, and nothing else.
TEST(SecondPack, TheChosenDeviceIsStoredInTheModulesLastByteOnly) {
  PackRun choice({keys::kDown, {pc::kEnter}, {pc::kEsc}});
  const Bytes before = *ReadBytes(kMusicFile);
  const Bytes after = choice.MusicFile();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.end() - 1, after.begin()));
  EXPECT_EQ(after.back(), pc::kPcSpeaker);
}

// The pack's own text, tabs expanded to multiples of 8, trailing spaces dropped, in code
// page 437 with CR LF after each of its 1,234 lines.
Bytes ExpectedExport() {
  std::ifstream in(kPackFolder / "info.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::u8string_view utf8(reinterpret_cast<const char8_t*>(text.data()), text.size());
  Bytes bytes;
  Bytes line;
  for (std::size_t at = 0; at < utf8.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(utf8, at);
    at += decoded.length;
    if (decoded.letter == U'\n') {
      while (!line.empty() && line.back() == ' ') line.pop_back();
      bytes.insert(bytes.end(), line.begin(), line.end());
      bytes.insert(bytes.end(), {0x0D, 0x0A});
      line.clear();
    } else if (decoded.letter == U'\t') {
      line.insert(line.end(), 8 - line.size() % 8, ' ');
    } else {
      line.push_back(*data::UnicodeToCode(data::kCp437, decoded.letter));
    }
  }
  return bytes;
}

TEST(SecondPack, F2ExportsThePacksLinesInItsCodePage) {
  PackRun export_run({{pc::kEsc}, keys::kF2, {pc::kEsc}});
  const auto written = ReadBytes(export_run.run.machine.PathOf("W-PARTY.NFO"));
  ASSERT_TRUE(written);
  const Bytes expected = ExpectedExport();
  EXPECT_EQ(std::count(written->begin(), written->end(), '\n'), static_cast<long>(kPackLines));
  EXPECT_EQ(*written, expected);
}

// The closing line goes to the host's console as the settings wrote it, in UTF-8.
TEST(SecondPack, AMachineWithoutA286GetsThePacksClosingLine) {
  HeadlessProgram run(PackSheet());
  run.machine.processor.model = platform::headless::ScriptedProcessor::Model::k8088;
  EXPECT_EQ(run.Run(), pc::kExitNormal);
  EXPECT_EQ(run.machine.console.output,
            "\r\nDieser Rechner hat weder 286 noch VGA – schade!\r\n\r\n");
}

TEST(SecondPack, TheVenueSettingsArePassedThrough) {
  EXPECT_EQ(PackSheet().venue.pace_ms, 250);
  EXPECT_EQ(PackSheet().venue.default_device, pc::kCovox);
}

}  // namespace

namespace {

using testing_support::Key;
using testing_support::PtyTerminal;

// The terminal program given the pack file: its letters through Unicode, its words, its music.
TEST(SecondPackTerminal, ShowsThePacksLettersAndAsksInItsWords) {
  testing_support::ScratchDirectory directory("second_pack_terminal");
  testing_support::WriteBytes(directory.MusicFile(), *ReadBytes(kMusicFile));
  testing_support::PtyOptions options = testing_support::SessionOptions(directory.path());
  options.arguments.push_back("--pack=" + kPackFile.string());
  PtyTerminal terminal(WPINFO_TERMINAL_PROGRAM, options);
  testing_support::ExpectSecondPacksFirstScreen(terminal);
  if (testing::Test::HasFatalFailure()) return;
  EXPECT_NE(terminal.screen().RowText(12).find("Größe, Öffnungszeiten"), std::string::npos);
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
