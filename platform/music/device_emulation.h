#pragma once
// The three output devices of the old player, emulated from how each one makes
// its sound, after the mixer and before the host's audio output:
//   0 PC speaker: a pulse train at the timer's rate, 1,193,182 Hz / 72, each
//     pulse one of 72 widths, through the small cone (about 120 Hz to 4.3 kHz,
//     steep at both ends);
//   1 D/A converter on LPT1: 8-bit unsigned, held for the whole sample period,
//     then the gentle low-pass of its resistor ladder (second order, 9 kHz);
//   7 Sound Blaster: 8-bit, held, through the early cards' fixed output filter
//     (second order, 4 kHz).
// The held steps and the pulses are synthesised band-limited at the output
// rate, so that their images above the output's half rate do not fold back
// into the audible band; the images below it stay, as the hardware had them.
// Plain C++: no audio library, so that a tool can render it offline.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/pc.h"

namespace platform::music {

enum class Device : std::uint16_t {
  kPcSpeaker = pc::kPcSpeaker,
  kCovox = pc::kCovox,
  kSoundBlaster = pc::kSoundBlaster,
};

// The device that plays for a device number; numbers the player does not know
// fall back to the plain D/A converter.
Device DeviceForNumber(std::uint16_t number);

// The rate a device takes mixed samples at when the player is asked for
// `requested_hz` (16,384 Hz for a rate libxmp cannot mix at): the speaker's timer
// divides its clock by a whole number, so 16,384 Hz becomes 1,193,182 / 72, about
// 16,572 Hz, one mixed sample a pulse. The mixer and the device both take this rate.
int DeviceMixingRateHz(Device device, int requested_hz);

// The pulse widths the speaker's timer gives at a mixing rate: its divisor.
int PulseWidths(int mixing_rate_hz);

// The output rates the emulation holds at, every spur 88 dB or more under a
// tone: from 44.1 kHz, under which the hold's first image folds back from the
// band-limited steps' transition band (52 dB under at 32 kHz), to 96 kHz,
// over which the speaker's 120 Hz high-pass, in floats, loses the low end's
// precision (80 dB at 192 kHz) and, at 768 kHz, a pulse's end comes later
// than the steps can wait for.
inline constexpr int kLowestOutputRateHz = 44100;
inline constexpr int kHighestOutputRateHz = 96000;
inline constexpr int kPreferredOutputRateHz = 48000;

// The rate to run at on a host output of `host_rate_hz`: that rate where the
// emulation holds at it, else the preferred one, for the host to convert.
int EmulatedOutputRateHz(int host_rate_hz);

// One second-order section, run at the output rate.
class Biquad {
 public:
  // Poles and magnitude matched to the analogue section's up to the half rate,
  // where a bilinear transform would squeeze the response towards zero.
  static Biquad LowPass(double cutoff_hz, double q, int rate_hz);
  static Biquad HighPass(double cutoff_hz, double q, int rate_hz);
  float Process(float input);
  // Puts the section where a constant `input` has long held it; gives its output there.
  float Settle(float input);

 private:
  Biquad(double b0, double b1, double b2, double a1, double a2);
  float b0_, b1_, b2_, a1_, a2_;
  float z1_ = 0, z2_ = 0;
};

// A signal made of steps, sampled without aliasing: each step is a band-limited
// step (a windowed sinc integrated) instead of a jump between two samples.
// What is read lags the steps by half the kernel, kLatency samples.
class BandLimitedSteps {
 public:
  static constexpr int kKernelSamples = 32;
  static constexpr int kLatency = kKernelSamples / 2;
  // The longest wait for a step, in output samples after the next one read: a
  // pulse's end comes at most a mixing period after its start, 12 output samples
  // at 192 kHz.
  static constexpr int kMostAhead = 24;

  explicit BandLimitedSteps(float level = 0);
  // A step by `height` at `at` output samples after the next sample read, 0 to kMostAhead.
  void Add(double at, float height);
  float Next();
  // Where the signal stands before the steps on their way.
  float level() const { return level_; }

 private:
  static constexpr std::size_t kRing = 64;
  static_assert(kRing >= kMostAhead + kKernelSamples + 2, "a step and its kernel fit in the ring");
  std::array<float, kRing> transition_{};  // the steps on their way, read once
  std::array<float, kRing> settled_{};     // the steps' whole heights, from where they are done
  float level_;
  std::size_t head_ = 0;
};

class DeviceEmulation {
 public:
  // Fills the span with the mixer's next signed 8-bit samples.
  using Mixer = std::function<void(std::span<std::int8_t>)>;
  // kAnalogue is what the listener hears; kHeld is the device's own output
  // before the analogue filter and its level, for measuring.
  enum class Stage { kAnalogue, kHeld };

  // `mixing_rate_hz` as DeviceMixingRateHz gives it.
  DeviceEmulation(Device device, int mixing_rate_hz, int output_rate_hz, Mixer mixer,
                  Stage stage = Stage::kAnalogue);

  // The next samples at the output rate, -1 to 1.
  void Render(std::span<float> output);

  // The device's level at the output, relative to full scale, for a full-scale input.
  static float OutputLevel(Device device);

 private:
  void SettleOnIdleLine();
  std::int8_t NextMixedSample();
  void HoldNextMixedSample();
  // A step `ticks` pulse-width ticks after the first mixed sample began.
  void AddStep(std::int64_t ticks, float height);
  // Output samples from the next one read to `ticks`.
  double OutputSamplesTo(std::int64_t ticks) const;

  Device device_;
  std::int64_t mixing_rate_hz_;
  std::int64_t output_rate_hz_;
  std::int64_t ticks_a_sample_;  // pulse widths, or 1 for the converters
  Mixer mixer_;
  std::vector<Biquad> filters_;
  float level_;
  BandLimitedSteps steps_;
  std::vector<std::int8_t> mixed_;
  std::size_t next_mixed_;
  std::int64_t mixed_samples_held_ = 0;
  std::int64_t samples_read_ = 0;
  float held_ = 0;
};

}  // namespace platform::music
