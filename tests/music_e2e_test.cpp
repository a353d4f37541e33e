// The music of the real binary in a pseudo-terminal, heard through SDL's disk
// output: what plays after a device is chosen, and that it ends when it must.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "compose/module_writer.h"
#include "platform/music/device_emulation.h"
#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

namespace pc = platform::pc;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;

// The level of music, not of silence (or of the speaker's faint carrier), over
// the first half second of the song, relative to the device's full scale.
bool Audible(const std::vector<float>& samples, platform::music::Device device) {
  // Squares are summed in double so that a long recording loses no precision. An empty recording
  // yields 0 instead of the NaN of 0/0, so it counts as silent.
  double sum = 0;
  for (float sample : samples) sum += double{sample} * sample;
  const double rms = samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size()));
  return rms > 0.02 * platform::music::DeviceEmulation::OutputLevel(device);
}

// Each test writes the music file before StartViewer, because the device in its last byte decides
// whether the viewer opens the sound dialog or plays at once. The file and the recording stay in
// the scratch directory, so a test can start a second viewer on what the first one left.
class MusicOnTerminal : public ::testing::Test {
 protected:
  void StartViewer() {
    PtyOptions options = testing_support::SessionOptions(directory_.path());
    // SDL's disk driver writes the samples to a file in place of a sound card, so the tests need
    // no audio hardware.
    options.environment = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio_.string()};
    options.stderr_file =
        directory_.path() / "stderr.txt";  // the disk output announces itself there
    // The new terminal is built before the old one is released, so a test that starts the viewer
    // twice waits for the first to exit.
    terminal_ = std::make_unique<PtyTerminal>(testing_support::WpinfoBinary(), options);
  }
  // Reads the file afresh, so it also shows what the running program has stored. The result is 0
  // to 255, or -1 if the file is missing or empty, which matches no device byte.
  int StoredDevice() const {
    std::ifstream file(directory_.MusicFile(), std::ios::binary);
    file.seekg(-1, std::ios::end);
    return file.get();
  }
  std::vector<float> Heard() const { return testing_support::DiskAudioSamples(audio_); }
  // Level of the samples from index `from` on: with 1000 samples and `from` 400 it averages the
  // last 600. If nothing follows `from`, the result is 0.
  static double Rms(const std::vector<float>& samples, std::size_t from) {
    double sum = 0;
    for (std::size_t i = from; i < samples.size(); ++i) sum += double{samples[i]} * samples[i];
    return samples.size() > from ? std::sqrt(sum / static_cast<double>(samples.size() - from)) : 0;
  }
  // Whether sound comes during `quiet`, after what was on its way out has been
  // written; the output, closed behind the stop, may write silence until then.
  bool StillSounding(std::chrono::milliseconds quiet = 200ms) {
    terminal_->WaitForQuiet(100ms);
    // Samples written up to here are left out of the judgement.
    const std::size_t before = Heard().size();
    terminal_->WaitForQuiet(quiet);
    // Stricter than Audible: one nonzero sample is enough. If 9600 zeros arrive, or no samples at
    // all, the level is 0 and the answer is false.
    return Rms(Heard(), before) > 0;
  }

  // The order matters: audio_ is built from directory_, and terminal_, declared last, is destroyed
  // first, while the directory still exists.
  const testing_support::ScratchDirectory directory_{"music-e2e"};
  const fs::path audio_ = directory_.path() / "audio.raw";
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(MusicOnTerminal, PlaysTheChosenDeviceUntilF3AndSilenceThenStaysOff) {
  testing_support::WriteBytes(directory_.MusicFile(),
                              testing_support::DefaultModule(pc::kNoDevice));
  StartViewer();
  ASSERT_TRUE(terminal_->WaitForText(8, "Konfiguracja")) << "no sound dialog at the start";
  // The recording need not exist yet, so its presence is checked before it is read; a recording of
  // pure silence passes too.
  EXPECT_FALSE(fs::exists(audio_) && Rms(Heard(), 0) > 0) << "music under the dialog";

  // One step down from the dialog's initial entry reaches the PC speaker; the layout test takes
  // two to reach the Covox.
  terminal_->Press(Key::kDown);
  terminal_->Press(Key::kEnter);
  // 24,000 samples are half a second at 48,000 Hz. The recording is read again at each poll, as it
  // grows while the viewer runs.
  ASSERT_TRUE(terminal_->WaitUntil([&] { return Heard().size() > 48000 / 2; }))
      << "no audio half a second after the choice";
  EXPECT_TRUE(Audible(Heard(), platform::music::Device::kPcSpeaker)) << "the music is silent";
  EXPECT_EQ(StoredDevice(), pc::kPcSpeaker);

  terminal_->Press(Key::kF3);
  ASSERT_TRUE(terminal_->WaitForText(8, "Konfiguracja"));
  EXPECT_FALSE(StillSounding()) << "the music goes on under F3's dialog";
  terminal_->Press(Key::kEsc);
  // Without this wait the next silence check could still be measuring the time under the dialog,
  // before Esc was handled.
  ASSERT_TRUE(terminal_->WaitUntil(
      [&] { return terminal_->screen().RowText(8).find("Konfiguracja") == std::string::npos; }));
  EXPECT_FALSE(StillSounding()) << "Esc in the dialog leaves the music off";
  // Leaving the dialog with Esc also overwrites the stored speaker, so the next start would ask
  // again.
  EXPECT_EQ(StoredDevice(), pc::kNoDevice);

  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

TEST_F(MusicOnTerminal, AStoredDevicePlaysAtOnceAndEscAtTheKeyWaitEndsIt) {
  testing_support::WriteBytes(directory_.MusicFile(),
                              testing_support::DefaultModule(pc::kSoundBlaster));
  StartViewer();
  ASSERT_TRUE(terminal_->WaitForText(24, testing_support::kStatusRowText));
  ASSERT_TRUE(terminal_->WaitUntil([&] { return Heard().size() > 48000 / 2; }))
      << "no audio half a second after the start";
  EXPECT_TRUE(Audible(Heard(), platform::music::Device::kSoundBlaster));

  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
  // Taken after the process has ended; a writer still alive would add about 9600 samples in the
  // 200 ms that follow.
  const std::size_t at_exit = Heard().size();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Heard().size(), at_exit);
  EXPECT_EQ(StoredDevice(), pc::kSoundBlaster);
}

// The other layouts of the module family that the player plays: the device chosen
// is remembered in each, as in a ProTracker module, and nothing else of it changes.
struct LayoutCase {
  const char* name;
  testing_support::Bytes (*convert)(std::span<const std::uint8_t> file);
};

// GoogleTest finds this by argument-dependent lookup and shows the name in failures instead of the
// struct's raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// An XM module as the content kit gives it a trailer: its length (32-bit little-endian)
// where today's signature asks for one, the signature, and the trailer of `file`.
testing_support::Bytes KitSignedXm(std::span<const std::uint8_t> file, std::string_view signature) {
  testing_support::Bytes xm =
      *testing_support::ReadBytes(fs::path(WPINFO_SOURCE_DIR) / "tests/second_pack/music.xm");
  const std::size_t module_bytes = xm.size();
  if (signature == "WPINFOKL") {
    for (int shift = 0; shift < 32; shift += 8)
      xm.push_back(static_cast<std::uint8_t>(module_bytes >> shift));
  }
  xm.insert(xm.end(), signature.begin(), signature.end());
  xm.insert(xm.end(), file.end() - 3, file.end());
  return xm;
}

class MusicInLayout : public MusicOnTerminal, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(MusicInLayout, RemembersTheChosenDevice) {
  const testing_support::Bytes module =
      GetParam().convert(compose::Serialise(compose::MinimalModule(), compose::Trailer{}));
  testing_support::WriteBytes(directory_.MusicFile(), module);
  StartViewer();
  ASSERT_TRUE(terminal_->WaitForText(8, "Konfiguracja")) << "no sound dialog at the start";
  terminal_->Press(Key::kDown);
  terminal_->Press(Key::kDown);
  terminal_->Press(Key::kEnter);
  ASSERT_TRUE(terminal_->WaitUntil([&] { return Heard().size() > 48000 / 2; }))
      << "no audio half a second after the choice";
  EXPECT_TRUE(Audible(Heard(), platform::music::Device::kCovox)) << "the music is silent";
  terminal_->Press(Key::kEsc);
  ASSERT_EQ(terminal_->WaitForExit(), 0);
  testing_support::Bytes expected = module;
  expected.back() = pc::kCovox;
  EXPECT_EQ(testing_support::ReadBytes(directory_.MusicFile()), expected);

  fs::remove(audio_);
  StartViewer();  // with the device stored: no dialog, the music at once
  ASSERT_TRUE(terminal_->WaitForText(24, testing_support::kStatusRowText));
  ASSERT_TRUE(terminal_->WaitUntil([&] { return Heard().size() > 48000 / 2; }))
      << "no music at the next start";
  EXPECT_EQ(terminal_->screen().RowText(8).find("Konfiguracja"), std::string::npos);
  terminal_->Press(Key::kEsc);
  EXPECT_EQ(terminal_->WaitForExit(), 0);
}

// A text that ends like a music file of the kit, its last byte no device: the viewer
// asks for one, plays nothing and leaves the file byte for byte as it was.
TEST_F(MusicOnTerminal, ATextEndingWithTheKitsSignatureIsNeverWritten) {
  const std::string notes = "Notes for the party\nnothing here is a module\n";
  testing_support::Bytes text(notes.begin(), notes.end());
  for (int shift = 0; shift < 32; shift += 8)
    text.push_back(static_cast<std::uint8_t>(notes.size() >> shift));
  for (const char c : std::string_view("WPINFOKL")) text.push_back(static_cast<std::uint8_t>(c));
  text.insert(text.end(), {0x5E, 0x02, 'x'});
  testing_support::WriteBytes(directory_.MusicFile(), text);
  StartViewer();
  ASSERT_TRUE(terminal_->WaitForText(8, "Konfiguracja")) << "no sound dialog at the start";
  terminal_->Press(Key::kDown);
  terminal_->Press(Key::kEnter);
  ASSERT_TRUE(terminal_->WaitForText(24, testing_support::kStatusRowText));
  terminal_->Press(Key::kEsc);
  ASSERT_EQ(terminal_->WaitForExit(), 0);
  EXPECT_EQ(testing_support::ReadBytes(directory_.MusicFile()), text);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MusicInLayout,
    testing::Values(
        LayoutCase{"six_channels",
                   [](std::span<const std::uint8_t> f) { return compose::WithChannels(f, 6); }},
        LayoutCase{"eight_channels",
                   [](std::span<const std::uint8_t> f) { return compose::WithChannels(f, 8); }},
        LayoutCase{"fifteen_instruments", &compose::WithFifteenInstruments},
        LayoutCase{"xm_signed_by_the_kit",
                   [](std::span<const std::uint8_t> f) { return KitSignedXm(f, "WPINFOKL"); }},
        LayoutCase{"xm_signed_by_an_earlier_kit",
                   [](std::span<const std::uint8_t> f) { return KitSignedXm(f, "WPINFOKT"); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
