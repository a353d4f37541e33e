/*
 * Turns a stretch of samples into one amplitude per frequency bin and searches those bins. The
 * constructor windows the samples, transforms them in place and keeps the lower half of the
 * result, scaled so that a sine reads as its own amplitude. The queries only convert hertz to bin
 * numbers and look for the largest value.
 */
#include "support/spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace testing_support {
namespace {

using Complex = std::complex<double>;

// In place, iterative radix 2; the size a power of two.
void Fft(std::vector<Complex>& data) {
  const std::size_t n = data.size();
  // Bit-reversed order, which the passes below need: j counts with its carry running from the top
  // bit down, so for n = 8 it goes 4, 2, 6, 1. Testing i < j swaps each pair once, not back again.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(data[i], data[j]);
  }
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const Complex turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (std::size_t start = 0; start < n; start += length) {
      Complex w = 1;
      for (std::size_t k = 0; k < length / 2; ++k, w *= turn) {
        const Complex odd = w * data[start + k + length / 2];
        data[start + k + length / 2] = data[start + k] - odd;
        data[start + k] += odd;
      }
    }
  }
}

std::size_t PowerOfTwoIn(std::size_t size) {
  std::size_t n = 1;
  while (n * 2 <= size) n *= 2;
  return n;
}

constexpr double kWindow[] = {0.35875, 0.48829, 0.14128, 0.01168};

}  // namespace

Spectrum::Spectrum(std::span<const float> samples, int rate_hz) {
  const std::size_t n = PowerOfTwoIn(samples.size());
  std::vector<Complex> data(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double window = kWindow[0] - kWindow[1] * std::cos(x) + kWindow[2] * std::cos(2 * x) -
                          kWindow[3] * std::cos(3 * x);
    data[i] = samples[i] * window;
  }
  Fft(data);
  amplitude_.resize(n / 2);
  // The 2 restores the half of a sine that sits in the mirrored upper bins; n * kWindow[0] is the
  // sum of the window.
  const double scale = 2 / (static_cast<double>(n) * kWindow[0]);
  for (std::size_t k = 0; k < n / 2; ++k) amplitude_[k] = std::abs(data[k]) * scale;
  bin_hz_ = static_cast<double>(rate_hz) / static_cast<double>(n);
}

double Spectrum::AmplitudeNear(double hz, double within_hz) const {
  // Clamped before the cast, because a negative double has no defined value as size_t.
  const auto first = static_cast<std::size_t>(std::max(0.0, (hz - within_hz) / bin_hz_));
  const auto last =
      std::min(amplitude_.size() - 1, static_cast<std::size_t>((hz + within_hz) / bin_hz_ + 1));
  double largest = 0;
  for (std::size_t k = first; k <= last; ++k) largest = std::max(largest, amplitude_[k]);
  return largest;
}

Spectrum::Peak Spectrum::LargestExcept(double from_hz, double to_hz,
                                       const std::function<bool(double)>& expected) const {
  Peak peak;
  const auto last = std::min(amplitude_.size() - 1, static_cast<std::size_t>(to_hz / bin_hz_));
  for (auto k = static_cast<std::size_t>(std::ceil(from_hz / bin_hz_)); k <= last; ++k) {
    const double hz = static_cast<double>(k) * bin_hz_;
    // With no unexpected bin above zero, the peak stays at 0 Hz and amplitude 0.
    if (amplitude_[k] > peak.amplitude && !expected(hz)) peak = {hz, amplitude_[k]};
  }
  return peak;
}

double Decibels(double ratio) { return 20 * std::log10(ratio); }

}  // namespace testing_support
