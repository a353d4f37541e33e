// Damaged music files in the real program: it neither crashes, hangs nor retries the
// start without end; it idles at the key wait, the view works, and the file keeps
// every byte; only a whole module takes the sound dialog's answer into its device byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "compose/module_writer.h"
#include "platform/pc.h"
#include "support/wpinfo_session.h"

namespace {

using testing_support::Bytes;
using testing_support::Key;
using namespace std::chrono_literals;

namespace pc = platform::pc;

// A music file: `head`, then `zeros` bytes of 0 (a hole in the file), then the
// trailer (606 lines, no device stored) when `trailer`.
struct MusicFile {
  Bytes head;
  std::uint64_t zeros = 0;
  bool trailer = true;

  std::uint64_t size() const {
    return head.size() + zeros + (trailer ? compose::kTrailerBytes : 0);
  }
  // The byte at `at` as written, with the device byte as `device` says.
  std::uint8_t ByteAt(std::uint64_t at, std::uint8_t device) const {
    if (at < head.size()) return head[at];
    if (at < head.size() + zeros) return 0;
    const std::uint8_t trailer_bytes[] = {0x5E, 0x02, device};
    return trailer_bytes[at - head.size() - zeros];
  }
};

void Write(const MusicFile& file, const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, file.head.data(), file.head.size()),
            static_cast<ssize_t>(file.head.size()));
  if (file.trailer) {
    const std::uint8_t trailer[] = {0x5E, 0x02, 0xFF};
    ASSERT_EQ(::pwrite(fd, trailer, 3, static_cast<off_t>(file.head.size() + file.zeros)), 3);
  }
  ::close(fd);
}

// The file as written but for its last byte, which is `device`.
void ExpectKept(const MusicFile& file, const std::filesystem::path& path, std::uint8_t device) {
  ASSERT_EQ(std::filesystem::file_size(path), file.size());
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(1 << 20);
  std::uint64_t at = 0;
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    for (std::streamsize i = 0; i < in.gcount(); ++i, ++at) {
      const auto expected = file.ByteAt(at, device);
      if (static_cast<std::uint8_t>(chunk[static_cast<std::size_t>(i)]) != expected) {
        FAIL() << "byte " << at << " changed";
      }
    }
  }
  EXPECT_EQ(at, file.size());
}

Bytes GoodModule() { return compose::Serialise(compose::MinimalModule()); }

Bytes WithSignature(Bytes bytes) {
  std::copy_n("M.K.", 4, bytes.begin() + 1080);
  return bytes;
}

struct DamageCase {
  const char* name;
  MusicFile file;
  bool whole_module = false;  // a module that ends before the trailer: the answer is stored
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

const compose::Module kMinimal = compose::MinimalModule();

const DamageCase kDamage[] = {
    {"Empty", {{}, 0, false}},
    {"OneByte", {{0x4D}, 0, false}},
    {"TwoBytes", {{0x4D, 0x2E}, 0, false}},
    {"TrailerOnly", {{}, 0, true}},
    {"HeaderOnly", {compose::HeaderOnly(GoodModule())}},
    {"CutInsideThePatterns", {compose::TruncatedAt(GoodModule(), compose::PatternOffset(0) + 600)}},
    {"CutInsideTheSamples",
     {compose::TruncatedAt(GoodModule(), compose::SampleDataOffset(kMinimal) + 10)}},
    {"OrderBeyondThePatterns", {compose::WithOrderBeyondPatterns(GoodModule())}},
    {"RandomBytes", {compose::RandomBytes(4096, 1)}},
    {"RandomBytesWithSignature", {WithSignature(compose::RandomBytes(70000, 2))}},
    {"HundredMebibytes", {GoodModule(), 100 * 1024 * 1024 - GoodModule().size() - 3}, true},
};

class DamagedModule : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedModule, LeavesTheViewWorkingAndTheFileAsItWas) {
  const MusicFile& file = GetParam().file;
  const testing_support::ScratchDirectory directory(GetParam().name);
  Write(file, directory.MusicFile());
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  // With a trailer the dialog asks; the answer, the PC speaker, starts the damaged module.
  // Without one no device is read and the start is made at once on the PC speaker.
  if (file.trailer) {
    ASSERT_TRUE(terminal->WaitForText(8, "Konfiguracja"));
    terminal->Press(Key::kDown);
    terminal->Press(Key::kEnter);
    ASSERT_TRUE(
        terminal->WaitUntil([&] { return testing_support::TextWindowShows(*terminal, 0); }));
  }
  testing_support::ExpectIdle(*terminal);
  terminal->Press(Key::kPageDown);
  if (!terminal->WaitUntil([&] { return testing_support::TextWindowShows(*terminal, 17); })) {
    testing_support::ExpectTextWindowFrom(*terminal, 17);
  }
  terminal->Press(Key::kEsc);
  EXPECT_EQ(terminal->WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(*terminal);
  ExpectKept(file, directory.MusicFile(), GetParam().whole_module ? pc::kPcSpeaker : pc::kNoDevice);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedModule, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
