/*
 * Judges synthesised instrument samples by measurement, so no reference waveform is stored.
 * Samples are requested by kind name and read as raw signed bytes. Tonal kinds are checked on
 * their loop, viewed in place and correlated with a shifted copy of itself, while drums are
 * checked by duration, fading level and rate of sign changes.
 */
#include "compose/instruments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>

namespace {

using compose::InstrumentKind;

constexpr double kDrumRate_hz = 16574.0;

compose::Sample Make(const char* kind_name) {
  const std::optional<InstrumentKind> kind = compose::InstrumentKindNamed(kind_name);
  // An unknown name is recorded as a failure, and the fallback kind lets the test run on without
  // dereferencing an empty optional.
  EXPECT_TRUE(kind.has_value()) << kind_name;
  return compose::SynthesiseInstrument(kind.value_or(InstrumentKind::kChip), kind_name, 50);
}

std::span<const std::int8_t> Loop(const compose::Sample& sample) {
  return std::span(sample.data).subspan(sample.loop_start_bytes, sample.loop_bytes);
}

// Normalised correlation of the looped part with itself moved by `lag`, wrapping round.
double Correlation(std::span<const std::int8_t> loop, std::size_t lag) {
  double product = 0.0;
  double energy = 0.0;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    product += static_cast<double>(loop[i]) * loop[(i + lag) % loop.size()];
    energy += static_cast<double>(loop[i]) * loop[i];
  }
  // A silent or empty loop gives 0/0, a NaN, which fails the greater-than and less-than checks
  // alike.
  return product / energy;
}

double ZeroCrossingsPerSecond(std::span<const std::int8_t> data) {
  int crossings = 0;
  // A full cycle changes sign twice, so a 200 Hz tone counts about 400 crossings a second. Zero
  // counts as positive.
  for (std::size_t i = 1; i < data.size(); ++i) crossings += (data[i - 1] < 0) != (data[i] < 0);
  return crossings * kDrumRate_hz / static_cast<double>(data.size());
}

double Rms(std::span<const std::int8_t> data) {
  double sum = 0.0;
  for (std::int8_t value : data) sum += static_cast<double>(value) * value;
  return std::sqrt(sum / static_cast<double>(data.size()));
}

TEST(Instruments, EachUsesTheFullEightBitsAndKeepsItsNameAndVolume) {
  for (const char* kind : {"bass", "lead", "chip", "pad", "kick", "snare", "hihat"}) {
    const compose::Sample sample = Make(kind);
    EXPECT_EQ(sample.name, kind);
    EXPECT_EQ(sample.volume, 50);
    ASSERT_FALSE(sample.data.empty()) << kind;
    EXPECT_EQ(sample.data.size() % 2, 0u) << kind;
    const auto [low, high] = std::minmax_element(sample.data.begin(), sample.data.end());
    // Negating promotes to int, so a low of -128 becomes 128 instead of overflowing eight bits.
    EXPECT_GE(std::max(-*low, int{*high}), 110) << kind;
    EXPECT_GT(*low, -128) << kind;  // never clipped
  }
  EXPECT_FALSE(compose::InstrumentKindNamed("organ").has_value());
}

// Tonal instruments loop over whole cycles of their pitch, without a click at the seam.
TEST(Instruments, TonesLoopOnWholeCycles) {
  const struct {
    const char* kind;
    std::size_t cycle_bytes;
  } tones[] = {{"bass", 64}, {"lead", 32}, {"chip", 32}, {"pad", 32}};
  for (const auto& tone : tones) {
    const compose::Sample sample = Make(tone.kind);
    ASSERT_GT(sample.loop_bytes, 2u) << tone.kind;
    ASSERT_LE(sample.loop_start_bytes + sample.loop_bytes, sample.data.size()) << tone.kind;
    EXPECT_EQ(sample.loop_bytes % tone.cycle_bytes, 0u) << tone.kind;
    const std::span<const std::int8_t> loop = Loop(sample);
    EXPECT_GT(Correlation(loop, tone.cycle_bytes), 0.9) << tone.kind;
    // Half a cycle must not match as well, or the loop would really repeat an octave above the
    // expected pitch.
    EXPECT_LT(Correlation(loop, tone.cycle_bytes / 2), 0.5) << tone.kind;
    int largest_step = 0;
    for (std::size_t i = 1; i < loop.size(); ++i)
      largest_step = std::max(largest_step, std::abs(loop[i] - loop[i - 1]));
    // The jump from the last byte back to the first may be no bigger than the largest step inside
    // the loop.
    EXPECT_LE(std::abs(loop.front() - loop.back()), largest_step) << tone.kind;
  }
}

TEST(Instruments, DrumsDieAwayAndRiseInBrightness) {
  const compose::Sample kick = Make("kick");
  const compose::Sample snare = Make("snare");
  const compose::Sample hihat = Make("hihat");
  for (const compose::Sample* drum : {&kick, &snare, &hihat}) {
    EXPECT_EQ(drum->loop_bytes, 0u) << drum->name;
    const double seconds = static_cast<double>(drum->data.size()) / kDrumRate_hz;
    EXPECT_GT(seconds, 0.03) << drum->name;
    EXPECT_LT(seconds, 0.5) << drum->name;
    const std::span<const std::int8_t> data(drum->data);
    const std::size_t tenth = data.size() / 10;
    // Comparing the first and last tenths of the same drum makes the fade test independent of its
    // overall level.
    EXPECT_LT(Rms(data.last(tenth)), 0.15 * Rms(data.first(tenth))) << drum->name;
  }
  EXPECT_GT(kick.data.size(), snare.data.size());
  EXPECT_GT(snare.data.size(), hihat.data.size());
  // A kick's body lies below 200 Hz, a hi-hat's well above 3 kHz.
  EXPECT_LT(ZeroCrossingsPerSecond(std::span(kick.data).subspan(800, 2000)), 2 * 200.0);
  EXPECT_GT(ZeroCrossingsPerSecond(hihat.data), 2 * 3000.0);
  EXPECT_GT(ZeroCrossingsPerSecond(snare.data), ZeroCrossingsPerSecond(kick.data));
}

}  // namespace
