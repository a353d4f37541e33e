/*
 * Feeds generated waves through a device emulation and measures what comes out. Through lets the
 * emulation pull its input from the wave by callback; Heard drops the settling part of that output
 * and analyses the rest; PureToneThrough gives Heard a sine and tells its tone apart from the
 * largest line off the hardware's grid.
 */
#include "support/device_signal.h"

#include <algorithm>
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
    // The index is reduced modulo 16 before the sine is taken, so every block of 16 samples is
    // identical, free of rounding drift.
    const double phase = 2 * std::numbers::pi * cycles * static_cast<double>(i % 16) / 16;
    return static_cast<std::int8_t>(std::lround(amplitude * std::sin(phase)));
  };
}

std::vector<float> Through(Device device, const Wave& wave, std::size_t output_samples,
                           DeviceEmulation::Stage stage, int output_rate_hz) {
  // Runs on across callbacks, so the wave sees consecutive indices however the emulation splits
  // its requests.
  std::size_t next = 0;
  DeviceEmulation emulation(
      device, MixRateOf(device), output_rate_hz,
      [&](std::span<std::int8_t> samples) {
        for (std::int8_t& sample : samples) sample = wave(next++);
      },
      stage);
  std::vector<float> output(output_samples);
  emulation.Render(output);
  return output;
}

// 65,536 samples at 48 kHz, and as long a time at other rates.
Spectrum Heard(Device device, const Wave& wave, int output_rate_hz) {
  const auto settling = static_cast<std::size_t>(output_rate_hz / 10);
  // Doubling keeps the length a power of two: 48000 Hz keeps 65536 samples, 96000 Hz takes 131072.
  std::size_t analysed = 65536;
  while (analysed * kDeviceOutputRateHz < 65536 * static_cast<std::size_t>(output_rate_hz)) {
    analysed *= 2;
  }
  const auto output =
      Through(device, wave, settling + analysed, DeviceEmulation::Stage::kAnalogue, output_rate_hz);
  return Spectrum(std::span(output).subspan(settling), output_rate_hz);
}

ToneAndSpur PureToneThrough(Device device, int cycles, int output_rate_hz) {
  const double grid_hz = MixRateOf(device) / 16.0;
  const Spectrum spectrum = Heard(device, Sine(cycles), output_rate_hz);
  const auto made_by_the_hardware = [&](double hz) {
    return std::abs(hz - grid_hz * std::round(hz / grid_hz)) <= spectrum.LobeHz();
  };
  const double top_hz = std::min(20000.0, output_rate_hz / 2.0 - spectrum.LobeHz());
  const Spectrum::Peak spur = spectrum.LargestExcept(20, top_hz, made_by_the_hardware);
  return {spectrum.AmplitudeNear(cycles * grid_hz, spectrum.LobeHz()), spur.amplitude, spur.hz};
}

}  // namespace testing_support
