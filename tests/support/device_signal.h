#pragma once
// Test signals through the player's device emulations at 48 kHz, and what an
// analyser shows of them: shared by the tests and the benchmark.

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/music/device_emulation.h"
#include "support/spectrum.h"

namespace testing_support {

inline constexpr int kDeviceOutputRateHz = 48000;

// The device's mixing rate for the player's 16,384 Hz: the speaker takes its
// samples at its pulse rate, about 16,572 Hz.
int MixRateOf(platform::music::Device device);

// The mixed sample for each sample index.
using Wave = std::function<std::int8_t(std::size_t)>;

// A sine that makes `cycles` periods every 16 mixed samples. Its 8-bit steps
// repeat every 16 samples, so whatever the hardware made of it (harmonics, the
// 8-bit error, the hold's images at the mixing rate +- f, the speaker's carrier
// and its sidebands) lies on a multiple of the mixing rate / 16; anything
// else is the emulation's own.
Wave Sine(int cycles, double amplitude = 100);

std::vector<float> Through(platform::music::Device device, const Wave& wave,
                           std::size_t output_samples,
                           platform::music::DeviceEmulation::Stage stage =
                               platform::music::DeviceEmulation::Stage::kAnalogue,
                           int output_rate_hz = kDeviceOutputRateHz);

// What the device gives once its filters have settled, in the analyser.
Spectrum Heard(platform::music::Device device, const Wave& wave,
               int output_rate_hz = kDeviceOutputRateHz);

struct ToneAndSpur {
  double tone = 0;  // amplitude
  double spur =
      0;  // the largest line from 20 Hz to 20 kHz (or the half rate) that the hardware did not make
  double spur_hz = 0;
  double SpurDbc() const { return Decibels(spur / tone); }
};
ToneAndSpur PureToneThrough(platform::music::Device device, int cycles,
                            int output_rate_hz = kDeviceOutputRateHz);

}  // namespace testing_support
