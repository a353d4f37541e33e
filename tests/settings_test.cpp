#include "sound/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/recording_files.h"

namespace {

using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// A stand-in module: bytes that differ from each other, then the trailer.
Bytes MusicFile(std::size_t module_bytes, const Bytes& trailer) {
  Bytes bytes;
  for (std::size_t i = 0; i < module_bytes; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7));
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
  const Bytes before = MusicFile(300, c.trailer);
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
    [](const auto& info) { return info.param.name; });

TEST_F(Settings, AThreeByteFileIsAllTrailer) {
  PutMusicFile({0x5E, 0x02, 0x02});
  sound::LoadSettings(program);
  EXPECT_EQ(program.LineCount, 606);
  EXPECT_EQ(program.SoundDevice, 255);
  EXPECT_EQ(MusicFileNow(), (Bytes{0x5E, 0x02, 0xFF}));
}

TEST_F(Settings, SaveWritesTheDeviceIntoTheLastByteOnly) {
  const Bytes before = MusicFile(1000, {0x5E, 0x02, 0x00});
  PutMusicFile(before);
  program.SoundDevice = 7;

  sound::SaveSettings(program);

  Bytes expected = before;
  expected.back() = 0x07;
  EXPECT_EQ(MusicFileNow(), expected);
  EXPECT_EQ(program.MusicAvailable, 1);
  EXPECT_EQ(program.LineCount, 0) << "SaveSettings reads nothing";
}

TEST_F(Settings, AMissingFileTurnsTheMusicOffAndIsNeverCreated) {
  sound::LoadSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_EQ(program.LineCount, 0);
  EXPECT_EQ(program.SoundDevice, 0);

  program.SoundDevice = 7;
  sound::SaveSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_FALSE(std::filesystem::exists(MusicPath()));
}

// Both routines open the file for writing too, so a read-only file counts as missing
// even where the user could write it anyway (the tests run as root).
TEST_F(Settings, AReadOnlyFileCountsAsMissingAndStaysAsItWas) {
  const Bytes before = MusicFile(50, {0x5E, 0x02, 0x02});
  PutMusicFile(before, 0444);

  sound::LoadSettings(program);
  EXPECT_EQ(program.MusicAvailable, 0);
  EXPECT_EQ(program.LineCount, 0);
  EXPECT_EQ(program.SoundDevice, 0);

  program.SoundDevice = 7;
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
  EXPECT_EQ(program.SoundDevice, 0);
  EXPECT_EQ(MusicFileNow(), before);

  program.SoundDevice = 7;
  sound::SaveSettings(program);
  EXPECT_EQ(program.MusicAvailable, 1);
  EXPECT_EQ(MusicFileNow(), before);
}

// 02 would be an invalid device if it were taken for one.
INSTANTIATE_TEST_SUITE_P(Sizes, ShortFiles,
                         ::testing::Values(Bytes{}, Bytes{0x02}, Bytes{0x5E, 0x02}),
                         [](const auto& info) {
                           return "bytes_" + std::to_string(info.param.size());
                         });

TEST_F(Settings, EachCallOpensTheFileAnewAndClosesIt) {
  PutMusicFile(MusicFile(10, {0x5E, 0x02, 0x02}));
  testing_support::RecordingFiles files(run.machine.files);
  platform::Platform recorded = testing_support::WithFiles(run.machine.platform, files);
  core::Program watched(recorded);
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
