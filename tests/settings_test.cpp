#include "sound/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/recording_files.h"

namespace {

namespace pc = platform::pc;
using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// A four-channel module's header and its one pattern.
constexpr std::size_t kSmallestModule = 1084 + 1024;

// A stand-in module of `module_bytes` (kSmallestModule or more): bytes that differ
// from each other, laid out as a module with one pattern and no samples, then the trailer.
Bytes MusicFile(std::size_t module_bytes, const Bytes& trailer) {
  Bytes bytes;
  for (std::size_t i = 0; i < module_bytes; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
  for (std::size_t sample = 0; sample < 31; ++sample) {
    bytes[20 + sample * 30 + 22] = 0;  // length 0
    bytes[20 + sample * 30 + 23] = 0;
  }
  std::fill_n(bytes.begin() + 952, 128, 0);  // every order plays pattern 0
  std::copy_n("M.K.", 4, bytes.begin() + 1080);
  bytes.insert(bytes.end(), trailer.begin(), trailer.end());
  return bytes;
}

class Settings : public ::testing::Test {
 protected:
  Settings() { program.MusicAvailable = 1; }  // as start-up sets it before LoadSettings

  std::filesystem::path MusicPath() const { return run.machine.PathOf(sound::kMusicFileName); }
  void PutMusicFile(const Bytes& bytes, mode_t mode = 0644) {
    WriteBytes(MusicPath(), bytes, mode);
  }
  std::optional<Bytes> MusicFileNow() const { return ReadBytes(MusicPath()); }

  testing_support::HeadlessProgram run;
  core::Program& program = run.program;
};

struct TrailerCase {
  const char* name;
  Bytes trailer;
  std::uint16_t line_count;
  std::uint8_t device;           // in memory after LoadSettings
  std::uint8_t last_byte_after;  // in the file after LoadSettings
};

class TrailerCases : public Settings, public ::testing::WithParamInterface<TrailerCase> {};

TEST_P(TrailerCases, LoadTakesTheTrailerAndMendsOnlyAnInvalidDevice) {
  const TrailerCase& c = GetParam();
  const Bytes before = MusicFile(kSmallestModule + 300, c.trailer);
  PutMusicFile(before);

  sound::LoadSettings(program);

  EXPECT_EQ(program.LineCount, c.line_count);
  EXPECT_EQ(program.SoundDevice, c.device);
  EXPECT_EQ(program.MusicAvailable, 1);
  Bytes expected = before;
  expected.back() = c.last_byte_after;
  EXPECT_EQ(MusicFileNow(), expected) << "only the last byte may change, the size never";
}

INSTANTIATE_TEST_SUITE_P(
    Trailers, TrailerCases,
    ::testing::Values(TrailerCase{"pc_speaker_606", {0x5E, 0x02, 0x00}, 606, 0, 0x00},
                      TrailerCase{"dac_100", {0x64, 0x00, 0x01}, 100, 1, 0x01},
                      TrailerCase{"sound_blaster_17", {0x11, 0x00, 0x07}, 17, 7, 0x07},
                      TrailerCase{"no_device_65535", {0xFF, 0xFF, 0xFF}, 65535, 255, 0xFF},
                      TrailerCase{"invalid_2", {0x5E, 0x02, 0x02}, 606, 255, 0xFF},
                      TrailerCase{"invalid_8", {0x34, 0x12, 0x08}, 0x1234, 255, 0xFF},
                      TrailerCase{"invalid_80h_count_0", {0x00, 0x00, 0x80}, 0, 255, 0xFF}),
    [](const auto& param_info) { return param_info.param.name; });

// Files whose last byte is no device: taken as the trailer, but only a module is
// written, so each stays as it was.
struct NotAModuleCase {
  const char* name;
  Bytes bytes;
};

Bytes Without(Bytes bytes, std::size_t at, std::size_t count) {
  bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
  return bytes;
}

Bytes WithSampleWords(Bytes bytes, std::uint8_t high, std::uint8_t low) {
  bytes[20 + 22] = high;
  bytes[20 + 23] = low;
  return bytes;
}

class NotAModule : public Settings, public ::testing::WithParamInterface<NotAModuleCase> {};

TEST_P(NotAModule, IsNeverWritten) {
  const Bytes before = GetParam().bytes;
  PutMusicFile(before);

  sound::LoadSettings(program);
  EXPECT_EQ(program.SoundDevice, pc::kNoDevice);
  EXPECT_EQ(program.MusicAvailable, 1);
  program.SoundDevice = pc::kSoundBlaster;
  sound::SaveSettings(program);
  EXPECT_EQ(MusicFileNow(), before);
}

const Bytes kModule = MusicFile(kSmallestModule, {0x5E, 0x02, 0x02});

INSTANTIATE_TEST_SUITE_P(
    Files, NotAModule,
    ::testing::Values(
        NotAModuleCase{"all_trailer", {0x5E, 0x02, 0x02}}, NotAModuleCase{"text", Bytes(5000, 'x')},
        NotAModuleCase{"no_signature", Without(kModule, 1080, 4)},
        // One sample word more than the file holds: the module would end inside the trailer.
        NotAModuleCase{"trailer_inside_the_module", WithSampleWords(kModule, 0, 1)},
        NotAModuleCase{"cut_short", WithSampleWords(kModule, 0x10, 0)}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(Settings, ALinkToAModuleIsWrittenAndALinkToAnythingElseNever) {
  const auto module = run.machine.PathOf("real.mod");
  const auto other = run.machine.PathOf("notes.txt");
  const Bytes module_before = MusicFile(kSmallestModule + 7, {0x5E, 0x02, 0x08});
  WriteBytes(module, module_before);
  WriteBytes(other, Bytes(200, 'x'));

  std::filesystem::create_symlink("real.mod", MusicPath());
  sound::LoadSettings(program);
  Bytes module_after = module_before;
  module_after.back() = pc::kNoDevice;
  EXPECT_EQ(ReadBytes(module), module_after);

  std::filesystem::remove(MusicPath());
  std::filesystem::create_symlink("notes.txt", MusicPath());
  sound::LoadSettings(program);
  EXPECT_EQ(ReadBytes(other), Bytes(200, 'x'));
}

// The module may also end right where the trailer begins.
TEST_F(Settings, SaveWritesTheDeviceIntoTheLastByteOnly) {
  for (const std::size_t module_bytes : {kSmallestModule + 1000, kSmallestModule}) {
    const Bytes before = MusicFile(module_bytes, {0x5E, 0x02, 0x00});
    PutMusicFile(before);
    program.SoundDevice = pc::kSoundBlaster;

    sound::SaveSettings(program);

    Bytes expected = before;
    expected.back() = pc::kSoundBlaster;
    EXPECT_EQ(MusicFileNow(), expected) << module_bytes << " bytes before the trailer";
  }
  EXPECT_EQ(program.MusicAvailable, 1);
  EXPECT_EQ(program.LineCount, 0) << "SaveSettings reads nothing";
}

TEST_F(Settings, AMissingFileTurnsTheMusicOffAndIsNeverCreated) {
  sound::LoadSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_EQ(program.LineCount, 0);
  EXPECT_EQ(program.SoundDevice, pc::kPcSpeaker);

  program.SoundDevice = pc::kSoundBlaster;
  sound::SaveSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_FALSE(std::filesystem::exists(MusicPath()));
}

// Both routines open the file for writing too, so a read-only file counts as missing
// even where the user could write it anyway (the tests run as root).
TEST_F(Settings, AReadOnlyFileCountsAsMissingAndStaysAsItWas) {
  const Bytes before = MusicFile(kSmallestModule, {0x5E, 0x02, 0x02});
  PutMusicFile(before, 0444);

  sound::LoadSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_EQ(program.LineCount, 0);
  EXPECT_EQ(program.SoundDevice, pc::kPcSpeaker);

  program.SoundDevice = pc::kSoundBlaster;
  sound::SaveSettings(program);
  EXPECT_EQ(MusicFileNow(), before);
}

// A file that ends before a whole trailer carries none: nothing is taken from it
// and nothing is written into it.
class ShortFiles : public Settings, public ::testing::WithParamInterface<Bytes> {};

TEST_P(ShortFiles, CarryNoTrailer) {
  const Bytes before = GetParam();
  PutMusicFile(before);

  sound::LoadSettings(program);
  EXPECT_EQ(program.MusicAvailable, 1) << "the file opened";
  EXPECT_EQ(program.LineCount, 0);
  EXPECT_EQ(program.SoundDevice, pc::kPcSpeaker);
  EXPECT_EQ(MusicFileNow(), before);

  program.SoundDevice = pc::kSoundBlaster;
  sound::SaveSettings(program);
  EXPECT_EQ(program.MusicAvailable, 1);
  EXPECT_EQ(MusicFileNow(), before);
}

// 02 would be an invalid device if it were taken for one.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortFiles,
                         ::testing::Values(Bytes{}, Bytes{0x02}, Bytes{0x5E, 0x02}),
                         [](const auto& param_info) {
                           return "bytes_" + std::to_string(param_info.param.size());
                         });

TEST_F(Settings, EachCallOpensTheFileAnewAndClosesIt) {
  PutMusicFile(MusicFile(kSmallestModule + 10, {0x5E, 0x02, 0x02}));
  testing_support::RecordingFiles files(run.machine.files);
  platform::Platform recorded = testing_support::WithFiles(run.machine.platform, files);
  core::Program watched(recorded, *data::BuiltInSheet());
  watched.MusicAvailable = 1;

  sound::LoadSettings(watched);  // reads, then rewrites the invalid byte through SaveSettings
  EXPECT_EQ(files.opens, 2);
  EXPECT_EQ(files.closes, 2);
  EXPECT_EQ(files.write_sizes, std::vector<std::size_t>{1});

  sound::SaveSettings(watched);
  EXPECT_EQ(files.opens, 3);
  EXPECT_EQ(files.closes, 3);
}

}  // namespace
