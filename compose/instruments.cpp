#include "compose/instruments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

namespace compose {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDrumRate_hz = 16574.0;  // C-3
constexpr double kPeak = 120.0;

using Wave = std::vector<double>;

// The loudest point at kPeak, so that every instrument uses the 8 bits fully.
std::vector<std::int8_t> Quantise(const Wave& wave) {
  double peak = 1e-9;
  for (double value : wave) peak = std::max(peak, std::abs(value));
  std::vector<std::int8_t> out;
  out.reserve(wave.size());
  for (double value : wave)
    out.push_back(static_cast<std::int8_t>(std::lround(value * kPeak / peak)));
  return out;
}

// One band-limited cycle: harmonic k with the amplitude and phase the function gives.
void AddCycle(Wave& wave, std::size_t cycle_bytes,
              const std::function<std::pair<double, double>(int)>& harmonic) {
  const std::size_t start = wave.size();
  wave.resize(start + cycle_bytes, 0.0);
  const int highest = static_cast<int>(cycle_bytes / 2) - 1;
  for (int k = 1; k <= highest; ++k) {
    const auto [amplitude, phase] = harmonic(k);
    for (std::size_t i = 0; i < cycle_bytes; ++i) {
      const double t = static_cast<double>(i) / static_cast<double>(cycle_bytes);
      wave[start + i] += amplitude * std::sin(kTwoPi * k * t + phase);
    }
  }
}

// Pulse of the given duty: harmonic k has 2 sin(pi k d) / (pi k), centred on the pulse.
std::pair<double, double> PulseHarmonic(int k, double duty) {
  return {2.0 * std::sin(std::numbers::pi * k * duty) / (std::numbers::pi * k),
          std::numbers::pi / 2 - std::numbers::pi * k * duty};
}

// A sawtooth whose low-pass closes over the first cycles, the last cycle looped.
Sample Bass() {
  constexpr std::size_t kCycle = 64;
  constexpr int kAttackCycles = 24;
  Wave wave;
  for (int cycle = 0; cycle <= kAttackCycles; ++cycle) {
    const double cutoff = 3.0 + 13.0 * std::exp(-cycle / 5.0);
    const double level = 0.8 + 0.2 * std::exp(-cycle / 8.0);
    AddCycle(wave, kCycle, [&](int k) {
      return std::pair{level / k / (1.0 + std::pow(k / cutoff, 2.0)), 0.0};
    });
  }
  Sample sample;
  sample.data = Quantise(wave);
  sample.loop_start_bytes = kCycle * kAttackCycles;
  sample.loop_bytes = kCycle;
  return sample;
}

// A pulse whose width sweeps once over the looped 128 cycles: the slow chorus of the lead.
Sample Lead() {
  constexpr std::size_t kCycle = 32;
  constexpr int kCycles = 128;
  Wave wave;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    const double duty = 0.32 + 0.16 * std::sin(kTwoPi * cycle / kCycles);
    AddCycle(wave, kCycle, [&](int k) { return PulseHarmonic(k, duty); });
  }
  Sample sample;
  sample.data = Quantise(wave);
  sample.loop_bytes = sample.data.size();
  return sample;
}

// A quarter-width pulse of one cycle: the bright, thin tone that arpeggio chords want.
Sample Chip() {
  Wave wave;
  AddCycle(wave, 32, [](int k) { return PulseHarmonic(k, 0.25); });
  Sample sample;
  sample.data = Quantise(wave);
  sample.loop_bytes = sample.data.size();
  return sample;
}

// Three soft sawtooths a little apart (127, 128 and 129 cycles in the loop): they beat slowly,
// and each ends its loop on a whole cycle.
Sample Pad() {
  constexpr std::size_t kLoop = 32 * 128;
  constexpr std::array<int, 3> kVoiceCycles = {127, 128, 129};
  constexpr std::array<double, 3> kVoicePhase = {0.0, 1.7, 4.1};
  Wave wave(kLoop, 0.0);
  for (std::size_t voice = 0; voice < kVoiceCycles.size(); ++voice) {
    for (int k = 1; k <= 15; ++k) {
      const double amplitude = std::pow(1.0 / k, 1.4);
      for (std::size_t i = 0; i < kLoop; ++i) {
        const double t = static_cast<double>(i) / kLoop;
        wave[i] +=
            amplitude * std::sin(kTwoPi * k * kVoiceCycles[voice] * t + k * kVoicePhase[voice]);
      }
    }
  }
  Sample sample;
  sample.data = Quantise(wave);
  sample.loop_bytes = sample.data.size();
  return sample;
}

// Fills `seconds` of a drum at kDrumRate_hz from a function of the time in seconds.
Sample Drum(double seconds, const std::function<double(double)>& at) {
  Wave wave(static_cast<std::size_t>(seconds * kDrumRate_hz) / 2 * 2);
  for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = at(static_cast<double>(i) / kDrumRate_hz);
  Sample sample;
  sample.data = Quantise(wave);
  return sample;
}

// A sine falling from about 175 Hz to 45 Hz, with a short click, driven a little into clipping.
Sample Kick() {
  double phase = 0.0;
  return Drum(0.32, [phase](double t) mutable {
    phase += kTwoPi * (45.0 + 130.0 * std::exp(-t / 0.035)) / kDrumRate_hz;
    const double click = t < 0.003 ? 0.6 * (1.0 - t / 0.003) : 0.0;
    return std::tanh(1.8 * (std::sin(phase) * std::exp(-t / 0.11) + click));
  });
}

// Noise, brightened by differencing, over a 190 Hz body that dies sooner.
Sample Snare() {
  std::mt19937 noise(7);
  std::uniform_real_distribution<double> white(-1.0, 1.0);
  double previous = 0.0;
  return Drum(0.22, [=](double t) mutable {
    const double hiss = white(noise);
    const double bright = hiss - 0.5 * previous;
    previous = hiss;
    const double body = std::sin(kTwoPi * 190.0 * t) * std::exp(-t / 0.03);
    return 0.8 * bright * std::exp(-t / 0.07) + 0.7 * body;
  });
}

// Only the top of white noise (a first difference), closing in a few tens of milliseconds.
Sample Hihat() {
  std::mt19937 noise(11);
  std::uniform_real_distribution<double> white(-1.0, 1.0);
  double previous = 0.0;
  return Drum(0.07, [=](double t) mutable {
    const double hiss = white(noise);
    const double top = hiss - previous;
    previous = hiss;
    return top * std::exp(-t / 0.016);
  });
}

}  // namespace

std::optional<InstrumentKind> InstrumentKindNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, InstrumentKind> kNames[] = {
      {"bass", InstrumentKind::kBass},   {"lead", InstrumentKind::kLead},
      {"chip", InstrumentKind::kChip},   {"pad", InstrumentKind::kPad},
      {"kick", InstrumentKind::kKick},   {"snare", InstrumentKind::kSnare},
      {"hihat", InstrumentKind::kHihat},
  };
  for (const auto& [known, kind] : kNames) {
    if (known == name) return kind;
  }
  return std::nullopt;
}

Sample SynthesiseInstrument(InstrumentKind kind, std::string name, std::uint8_t volume) {
  Sample sample;
  switch (kind) {
    case InstrumentKind::kBass:
      sample = Bass();
      break;
    case InstrumentKind::kLead:
      sample = Lead();
      break;
    case InstrumentKind::kChip:
      sample = Chip();
      break;
    case InstrumentKind::kPad:
      sample = Pad();
      break;
    case InstrumentKind::kKick:
      sample = Kick();
      break;
    case InstrumentKind::kSnare:
      sample = Snare();
      break;
    case InstrumentKind::kHihat:
      sample = Hihat();
      break;
  }
  sample.name = std::move(name);
  sample.volume = volume;
  return sample;
}

}  // namespace compose
