#pragma once
// The three output devices of the old player, emulated from how each one makes
// its sound, after the mixer and before the host's audio output:
//   0 PC speaker: each sample is one of 72 pulse widths (timer divisor 72), and
//     the small cone passes only about 120 Hz to 4.3 kHz, with steep edges;
//   1 D/A converter on LPT1: 8-bit unsigned, held for the whole sample period,
//     then the gentle low-pass of its resistor ladder (second order, 9 kHz);
//   7 Sound Blaster: 8-bit, held, through the early cards' fixed output filter
//     (second order, 4 kHz).
// Plain C++: no audio library, so that a tool can render it offline.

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

// One second-order section (bilinear transform), run at the output rate.
class Biquad {
 public:
  static Biquad LowPass(double cutoff_hz, double q, int rate_hz);
  static Biquad HighPass(double cutoff_hz, double q, int rate_hz);
  float Process(float input);

 private:
  Biquad(double b0, double b1, double b2, double a1, double a2);
  float b0_, b1_, b2_, a1_, a2_;
  float z1_ = 0, z2_ = 0;
};

class DeviceEmulation {
 public:
  // Fills the span with the mixer's next signed 8-bit samples.
  using Mixer = std::function<void(std::span<std::int8_t>)>;
  // kAnalogue is what the listener hears; kHeld is the device's own output
  // before the analogue filter, for measuring.
  enum class Stage { kAnalogue, kHeld };

  DeviceEmulation(Device device, int mixing_rate_hz, int output_rate_hz, Mixer mixer,
                  Stage stage = Stage::kAnalogue);

  // The next samples at the output rate, -1 to 1.
  void Render(std::span<float> output);

  // The level the device holds for one mixed sample, -1 to 1.
  static float HeldLevel(Device device, std::int8_t sample);

 private:
  float NextHeldLevel();

  Device device_;
  int mixing_rate_hz_;
  int output_rate_hz_;
  Mixer mixer_;
  Stage stage_;
  std::vector<Biquad> filters_;
  std::vector<std::int8_t> mixed_;
  std::size_t next_mixed_;
  int phase_ = 0;  // in units of 1 / (mixing rate x output rate) seconds
  float held_ = 0;
};

}  // namespace platform::music
