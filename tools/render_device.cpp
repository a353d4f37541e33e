// Renders a module through each of the player's device emulations into WAV
// files, offline, so that the devices can be heard and measured (sox stat,
// sox spectrogram).
//
//   render_device MODULE SECONDS PREFIX [--held] [--rate HZ]
//
// writes PREFIX-pc-speaker.wav, PREFIX-covox.wav and PREFIX-sound-blaster.wav:
// 16-bit mono at 48,000 Hz (or HZ), the music at full volume. --held writes each
// device's output before its analogue filter (the 72 pulse widths, the held
// 8-bit steps).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"

namespace {

using platform::music::Device;
using platform::music::DeviceEmulation;

struct Arguments {
  std::string module;
  double seconds = 0;
  std::string prefix;
  DeviceEmulation::Stage stage = DeviceEmulation::Stage::kAnalogue;
  int rate_hz = 48000;
};

bool ParseArguments(int argc, char** argv, Arguments& arguments) {
  if (argc < 4) return false;
  arguments.module = argv[1];
  arguments.seconds = std::atof(argv[2]);
  arguments.prefix = argv[3];
  for (int i = 4; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--held") {
      arguments.stage = DeviceEmulation::Stage::kHeld;
    } else if (option == "--rate" && i + 1 < argc) {
      arguments.rate_hz = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return arguments.seconds > 0 && arguments.rate_hz >= 8000 && arguments.rate_hz <= 192000;
}

void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(value >> (8 * i) & 0xFF));
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate_hz) {
  std::ofstream out(path, std::ios::binary);
  const auto data_bytes = static_cast<std::uint32_t>(2 * samples.size());
  out.write("RIFF", 4);
  PutLittleEndian(out, 36 + data_bytes, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);  // format chunk size
  PutLittleEndian(out, 1, 2);   // PCM
  PutLittleEndian(out, 1, 2);   // mono
  PutLittleEndian(out, static_cast<std::uint32_t>(rate_hz), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(2 * rate_hz), 4);  // bytes a second
  PutLittleEndian(out, 2, 2);                                        // bytes a frame
  PutLittleEndian(out, 16, 2);                                       // bits a sample
  out.write("data", 4);
  PutLittleEndian(out, data_bytes, 4);
  for (float sample : samples) {
    PutLittleEndian(out, static_cast<std::uint16_t>(std::lround(sample * 32767)), 2);
  }
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!ParseArguments(argc, argv, arguments)) {
    std::cerr << "usage: render_device MODULE SECONDS PREFIX [--held] [--rate HZ]\n";
    return 2;
  }
  const struct {
    Device device;
    const char* name;
  } devices[] = {{Device::kPcSpeaker, "pc-speaker"},
                 {Device::kCovox, "covox"},
                 {Device::kSoundBlaster, "sound-blaster"}};
  for (const auto& [device, name] : devices) {
    const int mixing_rate_hz =
        platform::music::DeviceMixingRateHz(device, platform::pc::kMixingRateHz);
    auto loaded = platform::music::LoadModuleFile(
        arguments.module, {.mixing_rate_hz = mixing_rate_hz, .volumes = {255, 255, 255, 255}});
    if (!loaded.engine) {
      std::cerr << arguments.module << ": cannot be played (status " << loaded.status << ")\n";
      return 1;
    }
    DeviceEmulation emulation(
        device, mixing_rate_hz, arguments.rate_hz,
        [&](std::span<std::int8_t> samples) { loaded.engine->Render(samples); }, arguments.stage);
    std::vector<float> samples(static_cast<std::size_t>(arguments.seconds * arguments.rate_hz));
    emulation.Render(samples);
    const std::string path = arguments.prefix + "-" + name + ".wav";
    if (!WriteWav(path, samples, arguments.rate_hz)) {
      std::cerr << path << ": cannot be written\n";
      return 1;
    }
    std::cout << path << "\n";
  }
  return 0;
}
