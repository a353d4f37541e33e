// libFuzzer target over the whole path of an untrusted music file's bytes: the
// ProTracker layout check, the settings trailer, the file read into the player,
// libxmp's load from memory, and two seconds mixed and played through a device.
// Any input as WP_INFO.MOD must keep its size and every byte but the last, which
// stays as it was or, in a module (one that the layout check follows, or one that the
// kit's signature vouches for), becomes FF; the device read is always a valid one.

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "platform/headless/headless.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"
#include "platform/pc.h"
#include "sound/protracker.h"
#include "sound/settings.h"

namespace {

namespace pc = platform::pc;
using Bytes = std::vector<std::uint8_t>;
using module_layout::ProTrackerLayout;

void Require(bool holds) {
  if (!holds) std::abort();
}

void CheckLayout(std::span<const std::uint8_t> file) {
  const ProTrackerLayout layout = module_layout::ReadProTrackerLayout(file);
  switch (layout.kind) {
    case ProTrackerLayout::Kind::kOther:
      return;
    case ProTrackerLayout::Kind::kTruncated:
      Require(layout.module_bytes > file.size());
      return;
    case ProTrackerLayout::Kind::kComplete: {
      Require(layout.module_bytes <= file.size());
      Require(layout.module_bytes >=
              layout.header_bytes + layout.pattern_count * layout.pattern_bytes);
      Bytes module(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(layout.module_bytes));
      module_layout::RemoveVolumeSlides(module, layout);
      Require(std::equal(module.begin(),
                         module.begin() + static_cast<std::ptrdiff_t>(layout.header_bytes),
                         file.begin()));
      return;
    }
  }
}

bool EndsWith(std::span<const std::uint8_t> bytes, std::string_view end) {
  return bytes.size() >= end.size() &&
         std::equal(end.begin(), end.end(), bytes.end() - static_cast<std::ptrdiff_t>(end.size()));
}

bool LibxmpKnows(std::span<const std::uint8_t> module) {
  xmp_test_info info;
  return xmp_test_module_from_memory(module.data(), static_cast<long>(module.size()), &info) == 0;
}

// The kit's signature before the trailer, over a module that libxmp's test knows: the
// earlier kits' one alone, or today's with the module's length (32-bit little-endian).
bool IsKitSignedModule(std::span<const std::uint8_t> before_trailer) {
  constexpr std::size_t kSignatureBytes = 8;
  if (EndsWith(before_trailer, "WPINFOKT"))
    return LibxmpKnows(before_trailer.first(before_trailer.size() - kSignatureBytes));
  if (!EndsWith(before_trailer, "WPINFOKL") || before_trailer.size() < kSignatureBytes + 4)
    return false;
  const auto length = before_trailer.last(kSignatureBytes + 4);
  std::size_t module_bytes = 0;
  for (std::size_t byte = 4; byte-- > 0;) module_bytes = module_bytes << 8 | length[byte];
  return module_bytes == before_trailer.size() - kSignatureBytes - 4 &&
         LibxmpKnows(before_trailer.first(module_bytes));
}

platform::headless::HeadlessMachine& Machine() {
  static platform::headless::HeadlessMachine machine;
  return machine;
}

void CheckTrailer(std::span<const std::uint8_t> file) {
  platform::headless::HeadlessMachine& machine = Machine();
  const auto path = machine.PathOf(sound::kMusicFileName);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));

  core::Program program(machine.platform, *data::BuiltInSheet());
  program.MusicAvailable = 1;
  sound::LoadSettings(program);
  sound::SaveSettings(program);

  Require(program.MusicAvailable == 1);
  Require(sound::IsValidDevice(program.SoundDevice));
  std::ifstream in(path, std::ios::binary);
  const Bytes after{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Require(after.size() == file.size());
  if (file.size() < 3) {  // no trailer: nothing read, nothing written
    Require(std::equal(after.begin(), after.end(), file.begin()));
    Require(program.LineCount == 0 && program.SoundDevice == 0);
    return;
  }
  Require(std::equal(after.begin(), after.end() - 1, file.begin()));
  if (after.back() != file.back()) {  // only a module before the trailer is written
    Require(after.back() == pc::kNoDevice && program.SoundDevice == pc::kNoDevice);
    const auto before_trailer = file.first(file.size() - 3);
    Require(module_layout::ReadProTrackerLayout(before_trailer).kind ==
                ProTrackerLayout::Kind::kComplete ||
            IsKitSignedModule(before_trailer));
  }
  Require(program.LineCount == (file[file.size() - 3] | file[file.size() - 2] << 8));
}

// The file as the player reads it, mixed at a low rate to keep each input fast, and
// heard through the device that the last byte names.
void CheckPlayback(const std::filesystem::path& path, std::span<const std::uint8_t> file) {
  constexpr int kMixingRateHz = 8000;
  constexpr int kOutputRateHz = 11025;
  constexpr int kSeconds = 2;
  platform::music::ModuleOptions options;
  options.mixing_rate_hz = kMixingRateHz;
  options.ignore_volume_slides = !file.empty() && (file.front() & 1) != 0;
  options.volumes = {255, 255, 255, 255};
  const platform::music::LoadedModule loaded =
      platform::music::LoadModuleFile(path.string(), options);
  Require((loaded.engine != nullptr) == (loaded.status == platform::pc::kStartPlays));
  if (!loaded.engine) return;
  const auto device = platform::music::DeviceForNumber(file.empty() ? 0 : file.back());
  platform::music::DeviceEmulation emulation(
      device, kMixingRateHz, kOutputRateHz,
      [&](std::span<std::int8_t> samples) { loaded.engine->Render(samples); });
  std::vector<float> heard(kOutputRateHz * kSeconds);
  emulation.Render(heard);
  for (const float level : heard) Require(std::isfinite(level) && std::fabs(level) <= 4.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  CheckLayout(file);
  CheckTrailer(file);
  CheckPlayback(Machine().PathOf(sound::kMusicFileName), file);
  return 0;
}
