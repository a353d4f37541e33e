#include "platform/music/device_emulation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::music {
namespace {

constexpr int kPulseWidths = 72;        // 1,193,182 Hz / 16,384 Hz, the remainder dropped
constexpr std::size_t kMixBlock = 128;  // mixed samples asked for at a time

// Fourth-order Butterworth as two sections.
constexpr double kButterworth4Q[] = {0.5411961, 1.3065630};
constexpr double kButterworth2Q = std::numbers::sqrt2 / 2;
// Two cascaded RC stages: no resonance, the gentlest second order.
constexpr double kRcLadderQ = 0.5;

// Near the output's Nyquist frequency a cutoff loses its meaning; keep it below.
double UsableCutoff(double cutoff_hz, int rate_hz) { return std::min(cutoff_hz, 0.45 * rate_hz); }

std::vector<Biquad> AnalogueFilters(Device device, int rate_hz) {
  switch (device) {
    case Device::kPcSpeaker: {
      std::vector<Biquad> speaker;
      for (double q : kButterworth4Q) speaker.push_back(Biquad::HighPass(120, q, rate_hz));
      for (double q : kButterworth4Q) speaker.push_back(Biquad::LowPass(4300, q, rate_hz));
      return speaker;
    }
    case Device::kCovox:
      return {Biquad::LowPass(9000, kRcLadderQ, rate_hz)};
    case Device::kSoundBlaster:
      return {Biquad::LowPass(4000, kButterworth2Q, rate_hz)};
  }
  return {};
}

}  // namespace

Device DeviceForNumber(std::uint16_t number) {
  switch (number) {
    case pc::kPcSpeaker:
      return Device::kPcSpeaker;
    case pc::kSoundBlaster:
      return Device::kSoundBlaster;
    default:
      return Device::kCovox;
  }
}

Biquad::Biquad(double b0, double b1, double b2, double a1, double a2)
    : b0_(static_cast<float>(b0)),
      b1_(static_cast<float>(b1)),
      b2_(static_cast<float>(b2)),
      a1_(static_cast<float>(a1)),
      a2_(static_cast<float>(a2)) {}

Biquad Biquad::LowPass(double cutoff_hz, double q, int rate_hz) {
  const double w = 2 * std::numbers::pi * UsableCutoff(cutoff_hz, rate_hz) / rate_hz;
  const double alpha = std::sin(w) / (2 * q), cos_w = std::cos(w), a0 = 1 + alpha;
  return Biquad((1 - cos_w) / 2 / a0, (1 - cos_w) / a0, (1 - cos_w) / 2 / a0, -2 * cos_w / a0,
                (1 - alpha) / a0);
}

Biquad Biquad::HighPass(double cutoff_hz, double q, int rate_hz) {
  const double w = 2 * std::numbers::pi * UsableCutoff(cutoff_hz, rate_hz) / rate_hz;
  const double alpha = std::sin(w) / (2 * q), cos_w = std::cos(w), a0 = 1 + alpha;
  return Biquad((1 + cos_w) / 2 / a0, -(1 + cos_w) / a0, (1 + cos_w) / 2 / a0, -2 * cos_w / a0,
                (1 - alpha) / a0);
}

// Transposed direct form II.
float Biquad::Process(float input) {
  const float output = b0_ * input + z1_;
  z1_ = b1_ * input - a1_ * output + z2_;
  z2_ = b2_ * input - a2_ * output;
  return output;
}

DeviceEmulation::DeviceEmulation(Device device, int mixing_rate_hz, int output_rate_hz, Mixer mixer,
                                 Stage stage)
    : device_(device),
      mixing_rate_hz_(mixing_rate_hz),
      output_rate_hz_(output_rate_hz),
      mixer_(std::move(mixer)),
      stage_(stage),
      filters_(AnalogueFilters(device, output_rate_hz)),
      mixed_(kMixBlock),
      next_mixed_(kMixBlock) {
  held_ = NextHeldLevel();
}

float DeviceEmulation::HeldLevel(Device device, std::int8_t sample) {
  const int unsigned_sample = sample + 128;  // what goes to the port: 0-255, 128 is silence
  if (device == Device::kPcSpeaker) {
    // The pulse width the timer can give, 0 to 71 clock ticks, nearest to the sample.
    const int width = (unsigned_sample * (kPulseWidths - 1) + 127) / 255;
    return 2.0f * static_cast<float>(width) / (kPulseWidths - 1) - 1.0f;
  }
  return static_cast<float>(unsigned_sample - 128) / 128.0f;
}

float DeviceEmulation::NextHeldLevel() {
  if (next_mixed_ == mixed_.size()) {
    mixer_(mixed_);
    next_mixed_ = 0;
  }
  return HeldLevel(device_, mixed_[next_mixed_++]);
}

// Each mixed sample is held for its whole period: output sample i shows mixed
// sample floor(i x mixing rate / output rate), then the device's analogue filter.
void DeviceEmulation::Render(std::span<float> output) {
  for (float& sample : output) {
    float level = held_;
    if (stage_ == Stage::kAnalogue) {
      for (Biquad& filter : filters_) level = filter.Process(level);
      level = std::clamp(level, -1.0f, 1.0f);
    }
    sample = level;
    phase_ += mixing_rate_hz_;
    while (phase_ >= output_rate_hz_) {
      phase_ -= output_rate_hz_;
      held_ = NextHeldLevel();
    }
  }
}

}  // namespace platform::music
