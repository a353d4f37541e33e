#pragma once
// What a listener's analyser shows: the amplitude spectrum of a stretch of
// samples, to find a tone, a carrier and the spurs around them.

#include <functional>
#include <span>
#include <vector>

namespace testing_support {

class Spectrum {
 public:
  // The first power-of-two samples of `samples` under a 4-term Blackman-Harris
  // window (side lobes 92 dB down, main lobe 4 bins either side).
  Spectrum(std::span<const float> samples, int rate_hz);

  // The largest amplitude within `within_hz` of `hz`; a sine of amplitude A shows A.
  double AmplitudeNear(double hz, double within_hz) const;

  struct Peak {
    double hz = 0;
    double amplitude = 0;
  };
  // The largest bin from `from_hz` to `to_hz` that `expected` does not claim.
  Peak LargestExcept(double from_hz, double to_hz,
                     const std::function<bool(double)>& expected) const;

  // The width of the window's main lobe either side of a line.
  double LobeHz() const { return 5 * bin_hz_; }

 private:
  std::vector<double> amplitude_;
  double bin_hz_;
};

double Decibels(double ratio);

}  // namespace testing_support
