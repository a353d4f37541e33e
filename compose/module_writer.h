#pragma once
// Writes ProTracker modules ("M.K.": 4 channels, 31 instruments) from a plain description.
//
// Usage: fill a `Module` (or start from `MinimalModule()`, one 16-row pattern playing a steady
// looped tone), then `Serialise(module, Trailer{})` gives the file's bytes with the 3-byte settings
// trailer (606 lines, no device) after the last sample; `Serialise(module)` gives them without it.
// The layout is the one players rely on: a 1084-byte header, one 1024-byte pattern for each
// number up to the highest in the order list, then every sample's data; `PatternOffset`,
// `SampleDataOffset` and `ModuleSize` say where each part lies. Sample lengths and loops are
// given in bytes here and written in words, big-endian. To make a damaged file, pass a good file's
// bytes to `TruncatedAt`, `WithOrderBeyondPatterns` or `HeaderOnly`; `RandomBytes` gives noise
// that is no module at all. `Serialise` throws std::invalid_argument for a module it cannot write.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace compose {

inline constexpr std::size_t kHeaderBytes = 1084;
inline constexpr std::size_t kPatternBytes = 1024;
inline constexpr std::size_t kTrailerBytes = 3;
inline constexpr int kChannels = 4;
inline constexpr int kRows = 64;
inline constexpr int kSamples = 31;
inline constexpr int kOrderEntries = 128;

// One cell of a pattern: a period of 0 plays no new note, sample 0 keeps the channel's sample.
struct Note {
  std::uint16_t period = 0;  // 12 bits
  std::uint8_t sample = 0;   // 0 or 1-31
  std::uint8_t effect = 0;   // 0-15
  std::uint8_t parameter = 0;
};

using Row = std::array<Note, kChannels>;

struct Pattern {
  std::array<Row, kRows> rows{};
};

// An empty sample (no data) is an unused instrument slot.
struct Sample {
  std::string name;                  // up to 22 characters
  std::vector<std::int8_t> data;     // padded to an even length when written
  int finetune = 0;                  // -8 to 7
  std::uint8_t volume = 64;          // 0-64
  std::size_t loop_start_bytes = 0;  // even
  std::size_t loop_bytes = 0;        // even; 0 or 2 means no loop
};

struct Module {
  std::string title;  // up to 20 characters
  std::array<Sample, kSamples> samples{};
  std::uint8_t song_length = 1;  // positions played, 1-128
  std::uint8_t restart = 127;    // what ProTracker writes there
  std::array<std::uint8_t, kOrderEntries> order{};
  std::vector<Pattern> patterns;  // at least one more than the highest order entry
};

// The settings kept in the file's last three bytes.
struct Trailer {
  std::uint16_t line_count = 606;
  std::uint8_t sound_device = 255;
};

// Periods of finetune 0 for octaves 1 to 3, C-1 (856) to B-3 (113).
std::uint16_t PeriodOf(int semitone_from_c1);

// Patterns written: one more than the highest of all 128 order entries.
std::size_t PatternsWritten(const Module& module);
std::size_t PatternOffset(std::size_t pattern);
std::size_t SampleDataOffset(const Module& module);
// Size of the module without a trailer.
std::size_t ModuleSize(const Module& module);

std::vector<std::uint8_t> Serialise(const Module& module,
                                    std::optional<Trailer> trailer = std::nullopt);

// One pattern of 16 rows (a break on row 15) playing C-2 on a 32-byte looped wave, sample 1.
Module MinimalModule();

// The same song in the other layouts of the family, from a file that Serialise wrote
// (trailer and all). `channels` (4-32) channels under the signature "nCHN" or "nnCH",
// the channels after the fourth silent.
std::vector<std::uint8_t> WithChannels(std::span<const std::uint8_t> file, int channels);
// The old 15-instrument layout, which has no signature; samples 16-31 must be empty
// and every finetune 0, since the layout has none.
std::vector<std::uint8_t> WithFifteenInstruments(std::span<const std::uint8_t> file);

// Damage made from a good file's bytes.
std::vector<std::uint8_t> TruncatedAt(std::span<const std::uint8_t> file, std::size_t size);
// The last position of the song names a pattern one past those the file holds.
std::vector<std::uint8_t> WithOrderBeyondPatterns(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> HeaderOnly(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed);

}  // namespace compose
