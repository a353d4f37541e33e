// Under Node: libxmp as compiled for the browser loads a music file and
// renders it through each device emulation; prints each device's peak level.
//   node xmp_render_check.js <music file>
// Fails when the file does not load or a device stays silent.

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  using namespace platform::music;
  if (argc != 2) {
    std::fprintf(stderr, "usage: xmp_render_check <music file>\n");
    return 2;
  }
  constexpr int kOutputRateHz = 48000;
  int failures = 0;
  for (const Device device : {Device::kPcSpeaker, Device::kCovox, Device::kSoundBlaster}) {
    LoadedModule loaded = LoadModuleFile(argv[1], {.volumes = {255, 255, 255, 255}});
    if (loaded.status != platform::pc::kStartPlays) {
      std::fprintf(stderr, "%s: does not load (status %u)\n", argv[1], loaded.status);
      return 1;
    }
    ModuleEngine& engine = *loaded.engine;
    DeviceEmulation emulation(
        device, platform::pc::kMixingRateHz, kOutputRateHz,
        [&engine](std::span<std::int8_t> samples) { engine.Render(samples); });
    std::vector<float> second(kOutputRateHz);
    emulation.Render(second);
    float peak = 0;
    for (const float sample : second) peak = std::fmax(peak, std::fabs(sample));
    std::printf("device %u: peak %.3f\n", static_cast<unsigned>(device), static_cast<double>(peak));
    if (peak < 0.01F) ++failures;
  }
  return failures == 0 ? 0 : 1;
}
