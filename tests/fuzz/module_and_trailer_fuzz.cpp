// libFuzzer target over everything that reads an untrusted music file's bytes
// outside libxmp: the ProTracker layout check and the settings trailer.
// Any input as WP_INFO.MOD must keep its size and every byte but the last, which
// stays as it was or becomes FF; the device read is always a valid one.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <span>
#include <vector>

#include "core/program.h"
#include "platform/headless/headless.h"
#include "platform/music/protracker.h"
#include "sound/settings.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::music::ProTrackerLayout;

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckLayout(std::span<const std::uint8_t> file) {
  const ProTrackerLayout layout = platform::music::ReadProTrackerLayout(file);
  switch (layout.kind) {
    case ProTrackerLayout::Kind::kOther:
      return;
    case ProTrackerLayout::Kind::kTruncated:
      Require(layout.module_bytes > file.size());
      return;
    case ProTrackerLayout::Kind::kComplete: {
      Require(layout.module_bytes <= file.size());
      Require(layout.module_bytes >=
              platform::music::kProTrackerHeaderBytes +
                  layout.pattern_count * platform::music::kProTrackerPatternBytes);
      Bytes module(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(layout.module_bytes));
      platform::music::RemoveVolumeSlides(module, layout);
      Require(std::equal(module.begin(), module.begin() + platform::music::kProTrackerHeaderBytes,
                         file.begin()));
      return;
    }
  }
}

bool IsValidDevice(std::uint8_t device) {
  return device == 0 || device == 1 || device == 7 || device == 255;
}

void CheckTrailer(std::span<const std::uint8_t> file) {
  static platform::headless::HeadlessMachine machine;
  const auto path = machine.PathOf(sound::kMusicFileName);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  core::Program program(machine.platform);
  program.MusicAvailable = 1;
  sound::LoadSettings(program);
  sound::SaveSettings(program);

  Require(program.MusicAvailable == 1);
  Require(IsValidDevice(program.SoundDevice));
  std::ifstream in(path, std::ios::binary);
  const Bytes after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Require(after.size() == file.size());
  if (file.size() < 3) {  // no trailer: nothing read, nothing written
    Require(std::equal(after.begin(), after.end(), file.begin()));
    Require(program.LineCount == 0 && program.SoundDevice == 0);
    return;
  }
  Require(std::equal(after.begin(), after.end() - 1, file.begin()));
  Require(after.back() == file.back() || after.back() == 0xFF);
  Require(after.back() == program.SoundDevice);
  Require(program.LineCount == (file[file.size() - 3] | file[file.size() - 2] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  CheckLayout(file);
  CheckTrailer(file);
  return 0;
}
