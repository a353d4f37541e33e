#include "support/device_signal.h"

#include <cmath>
#include <numbers>
#include <span>

namespace testing_support {

using platform::music::Device;
using platform::music::DeviceEmulation;

int MixRateOf(Device device) {
  return platform::music::DeviceMixingRateHz(device, platform::pc::kMixingRateHz);
}

Wave Sine(int cycles, double amplitude) {
  return [cycles, amplitude](std::size_t i) {
    const double phase = 2 * std::numbers::pi * cycles * static_cast<double>(i % 16) / 16;
    return static_cast<std::int8_t>(std::lround(amplitude * std::sin(phase)));
  };
}

std::vector<float> Through(Device device, const Wave& wave, std::size_t output_samples,
                           DeviceEmulation::Stage stage) {
  std::size_t next = 0;
  DeviceEmulation emulation(
      device, MixRateOf(device), kDeviceOutputRateHz,
      [&](std::span<std::int8_t> samples) {
        for (std::int8_t& sample : samples) sample = wave(next++);
      },
      stage);
  std::vector<float> output(output_samples);
  emulation.Render(output);
  return output;
}

Spectrum Heard(Device device, const Wave& wave) {
  constexpr std::size_t kSettling = kDeviceOutputRateHz / 10;
  const auto output = Through(device, wave, kSettling + 65536);
  return Spectrum(std::span(output).subspan(kSettling), kDeviceOutputRateHz);
}

ToneAndSpur PureToneThrough(Device device, int cycles) {
  const double grid_hz = MixRateOf(device) / 16.0;
  const Spectrum spectrum = Heard(device, Sine(cycles));
  const auto made_by_the_hardware = [&](double hz) {
    return std::abs(hz - grid_hz * std::round(hz / grid_hz)) <= spectrum.LobeHz();
  };
  const Spectrum::Peak spur = spectrum.LargestExcept(20, 20000, made_by_the_hardware);
  return {spectrum.AmplitudeNear(cycles * grid_hz, spectrum.LobeHz()), spur.amplitude, spur.hz};
}

}  // namespace testing_support
