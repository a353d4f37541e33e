#include "platform/music/device_emulation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace platform::music {
namespace {

constexpr double kTimerClockHz = pc::kTimerClockHz;
constexpr std::size_t kMixBlock = 128;  // mixed samples asked for at a time

// Fourth-order Butterworth as two sections.
constexpr double kButterworth4Q[] = {0.5411961, 1.3065630};
constexpr double kButterworth2Q = std::numbers::sqrt2 / 2;
// Two cascaded RC stages: no resonance, the gentlest second order.
constexpr double kRcLadderQ = 0.5;

// The levels, relative to full scale. Both cards went into a line input and
// the same amplifier at about line level (the ladder and the card's output
// stage swing a volt or two), so they play alike. The speaker's pulses move a
// 2-inch cone in the machine's case through one transistor, with no
// amplifier's help, and the cone gives back only its middle band: 12 dB under
// the cards. 6 dB stay free above the cards for the overshoot of the filters
// and of the band-limited steps, so that nothing the mixer gives is clipped: a
// full-scale square peaks at about 0.55 on the cards and, where the speaker's
// high-pass lets each edge through whole, at about 0.25 on the speaker.
constexpr float kCardLevel = 0.5f;
constexpr float kSpeakerLevel = kCardLevel / 4;

// The band-limited step: a sinc with its cutoff at the output's half rate,
// under a Kaiser window (beta 9) 32 samples long, integrated. Its response is
// flat (under 0.01 dB) up to 0.41 of the output rate, 19.7 kHz at 48 kHz, and
// at least 89 dB down from 0.59 of it, 28.3 kHz, on: what the held steps have
// above the half rate folds back at least 89 dB down, and never below 19.7 kHz
// (a 1 kHz tone's spurs from 20 Hz to 20 kHz end up 100 dB under it). A hold at
// 3 x 16,384 Hz with a low-pass of the same steepness and a resampler to 48 kHz
// would take about twice the work a sample, and the speaker's edges, on
// 1,193,182 Hz ticks, would still fall between its samples.
constexpr int kPhases = 256;  // table points a sample; linear between them, error under 1e-5
constexpr double kKaiserBeta = 9;

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 30; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// The kernel at x samples from its middle.
double WindowedSinc(double x) {
  constexpr double half = BandLimitedSteps::kKernelSamples / 2.0;
  static const double middle = BesselI0(kKaiserBeta);
  const double r = x / half;
  const double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - r * r))) / middle;
  const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
  return sinc * window;
}

using StepPoints = std::array<float, BandLimitedSteps::kKernelSamples * kPhases + 1>;

// The step's value at each table point, from 0 at the kernel's start to 1 at its end.
StepPoints MakeStepPoints() {
  constexpr int kSubsteps = 8;  // midpoint rule between the table points
  constexpr double half = BandLimitedSteps::kKernelSamples / 2.0;
  std::vector<double> integral(StepPoints{}.size());
  double sum = 0;
  for (std::size_t k = 1; k < integral.size(); ++k) {
    for (int s = 0; s < kSubsteps; ++s) {
      const double x = -half + (static_cast<double>(k - 1) + (s + 0.5) / kSubsteps) / kPhases;
      sum += WindowedSinc(x);
    }
    integral[k] = sum;
  }
  StepPoints points;
  for (std::size_t k = 0; k < points.size(); ++k) {
    points[k] = static_cast<float>(integral[k] / sum);
  }
  return points;
}

// The points by phase: for each of the kernel's samples at one phase, its value
// and the rise to the next phase's, side by side, so that a step reads one
// short run of memory instead of one point every kPhases.
struct StepPhase {
  std::array<float, BandLimitedSteps::kKernelSamples> value, rise;
};
using StepTable = std::array<StepPhase, kPhases>;

std::unique_ptr<StepTable> MakeStepTable() {
  const StepPoints points = MakeStepPoints();
  auto table = std::make_unique<StepTable>();
  for (std::size_t phase = 0; phase < kPhases; ++phase) {
    for (std::size_t m = 0; m < BandLimitedSteps::kKernelSamples; ++m) {
      const std::size_t point = m * kPhases + phase;
      (*table)[phase].value[m] = points[point];
      (*table)[phase].rise[m] = points[point + 1] - points[point];
    }
  }
  return table;
}

const StepTable& Steps() {
  static const std::unique_ptr<StepTable> table = MakeStepTable();
  return *table;
}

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

// Near the output's Nyquist frequency a cutoff loses its meaning; keep it below.
double UsableCutoff(double cutoff_hz, int rate_hz) { return std::min(cutoff_hz, 0.45 * rate_hz); }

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

int DeviceMixingRateHz(Device device, int requested_hz) {
  // What was asked for, where libxmp can mix at it.
  const int mixable_hz =
      requested_hz >= 4000 && requested_hz <= 48000 ? requested_hz : pc::kMixingRateHz;
  if (device != Device::kPcSpeaker) return mixable_hz;
  const double divisor = std::max(1.0, std::floor(kTimerClockHz / mixable_hz));
  return static_cast<int>(std::lround(kTimerClockHz / divisor));
}

int EmulatedOutputRateHz(int host_rate_hz) {
  return host_rate_hz >= kLowestOutputRateHz && host_rate_hz <= kHighestOutputRateHz
             ? host_rate_hz
             : kPreferredOutputRateHz;
}

int PulseWidths(int mixing_rate_hz) {
  return static_cast<int>(std::lround(kTimerClockHz / mixing_rate_hz));
}

Biquad::Biquad(double b0, double b1, double b2, double a1, double a2)
    : b0_(static_cast<float>(b0)),
      b1_(static_cast<float>(b1)),
      b2_(static_cast<float>(b2)),
      a1_(static_cast<float>(a1)),
      a2_(static_cast<float>(a2)) {}

// The poles by impulse invariance; the zeros set so that the magnitude equals
// the analogue one at 0 Hz, at the cutoff and at the half rate (matched second
// order). At 48 kHz the speaker's fourth order is then within 0.7 dB of the
// analogue one at its carrier, 16.6 kHz (-46.2 dB against -46.9 dB).
Biquad Biquad::LowPass(double cutoff_hz, double q, int rate_hz) {
  const double w = 2 * std::numbers::pi * UsableCutoff(cutoff_hz, rate_hz) / rate_hz;
  const double zeta = 1 / (2 * q), decay = std::exp(-zeta * w);
  const double a1 = zeta <= 1 ? -2 * decay * std::cos(std::sqrt(1 - zeta * zeta) * w)
                              : -2 * decay * std::cosh(std::sqrt(zeta * zeta - 1) * w);
  const double a2 = decay * decay;
  const double big_a0 = (1 + a1 + a2) * (1 + a1 + a2), big_a1 = (1 - a1 + a2) * (1 - a1 + a2);
  const double big_a2 = -4 * a2;
  const double phi1 = std::sin(w / 2) * std::sin(w / 2), phi0 = 1 - phi1, phi2 = 4 * phi0 * phi1;
  const double r1 = (big_a0 * phi0 + big_a1 * phi1 + big_a2 * phi2) * q * q;
  const double big_b1 = (r1 - big_a0 * phi0) / phi1;
  const double b0 = (std::sqrt(big_a0) + std::sqrt(big_b1)) / 2;
  return Biquad(b0, std::sqrt(big_a0) - b0, 0, a1, a2);
}

// Bilinear: far below the half rate it matches the analogue section anyway.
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

float Biquad::Settle(float input) {
  const float output = input * (b0_ + b1_ + b2_) / (1 + a1_ + a2_);
  z1_ = output - b0_ * input;
  z2_ = b2_ * input - a2_ * output;
  return output;
}

// The table is made here, where a device starts, not in the first audio callback.
BandLimitedSteps::BandLimitedSteps(float level) : level_(level) { Steps(); }

void BandLimitedSteps::Add(double at, float height) {
  const double whole = std::floor(at);
  const double from_end = (1 - (at - whole)) * kPhases;  // (0, kPhases]
  const int phase = std::min(static_cast<int>(from_end), kPhases - 1);
  const float between = static_cast<float>(from_end - phase);
  const StepPhase& kernel = Steps()[static_cast<std::size_t>(phase)];
  const std::size_t first = (head_ + static_cast<std::size_t>(whole) + 1) % kRing;
  // In two runs, to the ring's end and on from its start.
  const std::size_t to_end = std::min<std::size_t>(kKernelSamples, kRing - first);
  for (std::size_t m = 0; m < to_end; ++m) {
    transition_[first + m] += height * (kernel.value[m] + between * kernel.rise[m]);
  }
  for (std::size_t m = to_end; m < kKernelSamples; ++m) {
    transition_[m - to_end] += height * (kernel.value[m] + between * kernel.rise[m]);
  }
  settled_[(first + kKernelSamples) % kRing] += height;
}

float BandLimitedSteps::Next() {
  level_ += settled_[head_];
  settled_[head_] = 0;
  const float sample = level_ + transition_[head_];
  transition_[head_] = 0;
  head_ = (head_ + 1) % kRing;
  return sample;
}

DeviceEmulation::DeviceEmulation(Device device, int mixing_rate_hz, int output_rate_hz, Mixer mixer,
                                 Stage stage)
    : device_(device),
      mixing_rate_hz_(mixing_rate_hz),
      output_rate_hz_(output_rate_hz),
      ticks_a_sample_(device == Device::kPcSpeaker ? PulseWidths(mixing_rate_hz) : 1),
      mixer_(std::move(mixer)),
      filters_(stage == Stage::kAnalogue ? AnalogueFilters(device, output_rate_hz)
                                         : std::vector<Biquad>{}),
      level_(stage == Stage::kAnalogue ? OutputLevel(device) : 1.0f),
      steps_(device == Device::kPcSpeaker ? -1.0f : 0.0f),  // the speaker's line starts low
      mixed_(kMixBlock),
      next_mixed_(kMixBlock) {
  SettleOnIdleLine();
}

// The filters start where the idle line has long held them, so that the first
// pulses or levels come as a step from rest, as on the machine, and not as an
// impulse from a line that jumps to its idle level at the start.
void DeviceEmulation::SettleOnIdleLine() {
  float level = steps_.level() * level_;
  for (Biquad& filter : filters_) level = filter.Settle(level);
}

float DeviceEmulation::OutputLevel(Device device) {
  return device == Device::kPcSpeaker ? kSpeakerLevel : kCardLevel;
}

std::int8_t DeviceEmulation::NextMixedSample() {
  if (next_mixed_ == mixed_.size()) {
    mixer_(mixed_);
    next_mixed_ = 0;
  }
  return mixed_[next_mixed_++];
}

double DeviceEmulation::OutputSamplesTo(std::int64_t ticks) const {
  const std::int64_t ticks_rate = ticks_a_sample_ * mixing_rate_hz_;
  return static_cast<double>(ticks * output_rate_hz_ - samples_read_ * ticks_rate) /
         static_cast<double>(ticks_rate);
}

void DeviceEmulation::AddStep(std::int64_t ticks, float height) {
  steps_.Add(OutputSamplesTo(ticks), height);
}

// What goes to the port, 0-255 with 128 for silence: on the converters that
// level held for the sample's period; on the speaker a pulse that starts the
// period high and falls after the nearest of its widths, 0 to 71 ticks.
void DeviceEmulation::HoldNextMixedSample() {
  const std::int8_t sample = NextMixedSample();
  const std::int64_t start = mixed_samples_held_++ * ticks_a_sample_;
  if (device_ == Device::kPcSpeaker) {
    const std::int64_t unsigned_sample = sample + 128;
    const std::int64_t width = (unsigned_sample * (ticks_a_sample_ - 1) + 127) / 255;
    if (width == 0) return;
    AddStep(start, 2);
    AddStep(start + width, -2);
    return;
  }
  const float level = sample / 128.0f;
  if (level != held_) AddStep(start, level - held_);
  held_ = level;
}

void DeviceEmulation::Render(std::span<float> output) {
  for (float& sample : output) {
    while (OutputSamplesTo(mixed_samples_held_ * ticks_a_sample_) < 1) HoldNextMixedSample();
    float level = steps_.Next() * level_;
    for (Biquad& filter : filters_) level = filter.Process(level);
    sample = level;
    ++samples_read_;
  }
}

}  // namespace platform::music
