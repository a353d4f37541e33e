/*
 * Turns a Module into the bytes of a MOD file and derives changed copies of such bytes: with more
 * channels, with fifteen instruments, cut short, or with an order entry that has no pattern.
 * Serialise appends header, patterns, sample data and an optional trailer to one vector, so the
 * order of its calls is the file layout. The pattern count is not stored; it follows from the
 * highest order entry, and the offsets and the variants depend on that. Values that do not fit the
 * format throw std::invalid_argument through Fail.
 */
#include "compose/module_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace compose {
namespace {

constexpr std::size_t kTitleBytes = 20;
constexpr std::size_t kSampleNameBytes = 22;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kSongLengthOffset = kTitleBytes + kSamples * kSampleHeaderBytes;  // 950
constexpr std::size_t kOrderOffset = kSongLengthOffset + 2;
// Lengths are stored as 16-bit counts of two-byte words, hence at most 65535 words or 131070
// bytes.
constexpr std::size_t kMaxSampleBytes = 2 * 0xFFFF;

constexpr std::array<std::uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

void Fail(const std::string& what) { throw std::invalid_argument("module: " + what); }

// Rounds up to an even length, as the header counts words: 5 bytes become 6, 6 stay 6. Header,
// size and data must all use this, or later samples would be read from the wrong place.
std::size_t PaddedLength(const Sample& sample) { return (sample.data.size() + 1) / 2 * 2; }

// Pads with zeros to exactly `width`; a text that fills the field gets no terminating zero.
void PutText(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  if (text.size() > width) Fail("text longer than " + std::to_string(width) + ": " + text);
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), width - text.size(), 0);
}

// High byte first. Anything above 0xFFFF would lose its upper bits, so CheckSample has to run
// before lengths get here.
void PutWord(std::vector<std::uint8_t>& out, std::size_t words) {
  out.push_back(static_cast<std::uint8_t>(words >> 8));
  out.push_back(static_cast<std::uint8_t>(words & 0xFF));
}

void CheckSample(const Sample& sample) {
  if (sample.data.size() > kMaxSampleBytes) Fail("sample too long: " + sample.name);
  if (sample.finetune < -8 || sample.finetune > 7) Fail("finetune out of range: " + sample.name);
  if (sample.volume > 64) Fail("volume above 64: " + sample.name);
  if (sample.loop_start_bytes % 2 != 0 || sample.loop_bytes % 2 != 0) {
    Fail("loop not on a word: " + sample.name);
  }
  // Measured against the padded length, so a loop may take in the padding byte: 5 bytes of data
  // allow a loop of 6. A loop of 2 bytes or less counts as none and is not checked.
  if (sample.loop_bytes > 2 && sample.loop_start_bytes + sample.loop_bytes > PaddedLength(sample)) {
    Fail("loop past the end: " + sample.name);
  }
}

void PutSampleHeader(std::vector<std::uint8_t>& out, const Sample& sample) {
  CheckSample(sample);
  PutText(out, sample.name, kSampleNameBytes);
  PutWord(out, PaddedLength(sample) / 2);
  // The low nibble holds the finetune in two's complement: -1 becomes 15, -8 becomes 8.
  out.push_back(static_cast<std::uint8_t>(sample.finetune & 0x0F));
  out.push_back(sample.volume);
  const bool loops = sample.loop_bytes > 2;
  PutWord(out, loops ? sample.loop_start_bytes / 2 : 0);
  // A sample without a loop is written as start 0 and length 1 word, not length 0.
  PutWord(out, loops ? sample.loop_bytes / 2 : 1);
}

void PutNote(std::vector<std::uint8_t>& out, const Note& note) {
  if (note.period > 0x0FFF || note.sample > kSamples || note.effect > 0x0F) Fail("bad note");
  // The sample number is split around the 12-bit period, its high nibble here and its low nibble
  // beside the effect. Sample 17 with period 428 (0x1AC) and effect 0xD gives 0x11, 0xAC, 0x1D,
  // then the parameter.
  out.push_back(static_cast<std::uint8_t>((note.sample & 0xF0) | (note.period >> 8)));
  out.push_back(static_cast<std::uint8_t>(note.period & 0xFF));
  out.push_back(static_cast<std::uint8_t>(((note.sample & 0x0F) << 4) | note.effect));
  out.push_back(note.parameter);
}

void PutHeader(std::vector<std::uint8_t>& out, const Module& module) {
  if (module.song_length < 1 || module.song_length > kOrderEntries) Fail("song length");
  PutText(out, module.title, kTitleBytes);
  for (const Sample& sample : module.samples) PutSampleHeader(out, sample);
  out.push_back(module.song_length);
  out.push_back(module.restart);
  // The whole order list is written, whatever the song length, which keeps the signature at a
  // fixed offset.
  out.insert(out.end(), module.order.begin(), module.order.end());
  PutText(out, "M.K.", 4);
}

void PutPatterns(std::vector<std::uint8_t>& out, const Module& module) {
  // Patterns above the highest order entry are left out, since a reader could not tell them from
  // sample data.
  const std::size_t count = PatternsWritten(module);
  if (module.patterns.size() < count) Fail("order list names a pattern that is not there");
  for (std::size_t p = 0; p < count; ++p) {
    for (const Row& row : module.patterns[p].rows) {
      for (const Note& note : row) PutNote(out, note);
    }
  }
}

void PutSampleData(std::vector<std::uint8_t>& out, const Module& module) {
  for (const Sample& sample : module.samples) {
    out.insert(out.end(), sample.data.begin(), sample.data.end());
    out.resize(out.size() + PaddedLength(sample) - sample.data.size(), 0);
  }
}

void PutTrailer(std::vector<std::uint8_t>& out, const Trailer& trailer) {
  // Low byte first, unlike the words of the module: 606 (0x025E) becomes 0x5E, 0x02.
  out.push_back(static_cast<std::uint8_t>(trailer.line_count & 0xFF));
  out.push_back(static_cast<std::uint8_t>(trailer.line_count >> 8));
  out.push_back(trailer.sound_device);
}

}  // namespace

// Semitone 0 is the first entry, 856; 12 is an octave higher at half the period, 428; 35 is the
// last, 113.
std::uint16_t PeriodOf(int semitone_from_c1) {
  if (semitone_from_c1 < 0 || semitone_from_c1 >= static_cast<int>(kPeriods.size())) {
    Fail("note outside octaves 1-3");
  }
  return kPeriods[static_cast<std::size_t>(semitone_from_c1)];
}

std::size_t PatternsWritten(const Module& module) {
  // Entries past the song length count too, so a leftover number there still requires its pattern.
  // A list of zeros gives 1.
  return std::size_t{*std::max_element(module.order.begin(), module.order.end())} + 1;
}

std::size_t PatternOffset(std::size_t pattern) { return kHeaderBytes + pattern * kPatternBytes; }

std::size_t SampleDataOffset(const Module& module) {
  return PatternOffset(PatternsWritten(module));
}

// Leaves the trailer out; Serialise adds its bytes when reserving.
std::size_t ModuleSize(const Module& module) {
  std::size_t size = SampleDataOffset(module);
  for (const Sample& sample : module.samples) size += PaddedLength(sample);
  return size;
}

std::vector<std::uint8_t> Serialise(const Module& module, std::optional<Trailer> trailer) {
  std::vector<std::uint8_t> out;
  out.reserve(ModuleSize(module) + kTrailerBytes);
  PutHeader(out, module);
  PutPatterns(out, module);
  PutSampleData(out, module);
  if (trailer) PutTrailer(out, *trailer);
  return out;
}

Module MinimalModule() {
  Module module;
  module.title = "minimal";
  Sample& tone = module.samples[0];
  tone.name = "tone";
  constexpr std::size_t kWaveBytes = 32;
  for (std::size_t i = 0; i < kWaveBytes; ++i) {
    const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / kWaveBytes;
    tone.data.push_back(static_cast<std::int8_t>(std::lround(100.0 * std::sin(phase))));
  }
  tone.loop_bytes = kWaveBytes;
  Pattern pattern;
  // Sample numbers in notes start at 1, so this plays samples[0].
  pattern.rows[0][0] = Note{.period = PeriodOf(12), .sample = 1};
  pattern.rows[15][0] = Note{.effect = 0xD};
  module.patterns.push_back(pattern);
  return module;
}

// Widens each row with empty notes on the right. `file` must hold a full header and the patterns
// its order list names; what follows them, trailer included, is copied unchanged.
std::vector<std::uint8_t> WithChannels(std::span<const std::uint8_t> file, int channels) {
  if (channels < kChannels || channels > 32) Fail("channels out of range");
  // Both forms fill the four signature bytes: "6CHN", "12CH".
  const std::string signature =
      channels < 10 ? std::to_string(channels) + "CHN" : std::to_string(channels) + "CH";
  std::vector<std::uint8_t> out(file.begin(), file.begin() + kHeaderBytes - 4);
  out.insert(out.end(), signature.begin(), signature.end());
  const std::size_t count =
      std::size_t{*std::max_element(file.begin() + kOrderOffset, file.begin() + kHeaderBytes - 4)} +
      1;
  constexpr std::size_t kRowBytes = kPatternBytes / kRows;
  for (std::size_t row = 0; row < count * kRows; ++row) {
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(kHeaderBytes + row * kRowBytes);
    out.insert(out.end(), at, at + kRowBytes);
    // The added channels times the bytes of one note: going from 4 to 6 channels adds 8 zero bytes
    // to a 16-byte row.
    out.resize(out.size() + static_cast<std::size_t>(channels - kChannels) * kRowBytes / kChannels,
               0);
  }
  out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(PatternOffset(count)),
             file.end());
  return out;
}

// Removes the headers after the 15th and the signature, so the order list follows the song length
// and restart bytes directly. Sample data needs no cutting, because a removed header must have
// length 0.
std::vector<std::uint8_t> WithFifteenInstruments(std::span<const std::uint8_t> file) {
  constexpr std::size_t kFifteenSamplesEnd = kTitleBytes + 15 * kSampleHeaderBytes;
  for (std::size_t at = kTitleBytes; at < kSongLengthOffset; at += kSampleHeaderBytes) {
    const bool used = file[at + kSampleNameBytes] != 0 || file[at + kSampleNameBytes + 1] != 0;
    if (file[at + kSampleNameBytes + 2] != 0) Fail("a finetune in 15 instruments");
    if (at >= kFifteenSamplesEnd && used) Fail("a sample past the 15th");
  }
  std::vector<std::uint8_t> out(file.begin(), file.begin() + kFifteenSamplesEnd);
  out.insert(out.end(), file.begin() + kSongLengthOffset, file.begin() + kHeaderBytes - 4);
  out.insert(out.end(), file.begin() + kHeaderBytes, file.end());
  return out;
}

// A `size` beyond the end returns the whole file.
std::vector<std::uint8_t> TruncatedAt(std::span<const std::uint8_t> file, std::size_t size) {
  return {file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(size, file.size()))};
}

std::vector<std::uint8_t> WithOrderBeyondPatterns(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderBytes) Fail("no header to change");
  std::vector<std::uint8_t> out(file.begin(), file.end());
  const auto order = out.begin() + kOrderOffset;
  // Taken over the full list, so highest + 1 lies just past the patterns present: with 0 to 3 in
  // use, 4 is written.
  const std::uint8_t highest = *std::max_element(order, order + kOrderEntries);
  if (highest >= kOrderEntries - 1) Fail("no pattern number left above the highest");
  // The last position within the song length, so that playing reaches it; a length of 0 is treated
  // as 1.
  const std::size_t last_position = std::max<std::size_t>(out[kSongLengthOffset], 1) - 1;
  order[static_cast<std::ptrdiff_t>(last_position)] = static_cast<std::uint8_t>(highest + 1);
  return out;
}

std::vector<std::uint8_t> HeaderOnly(std::span<const std::uint8_t> file) {
  return TruncatedAt(file, kHeaderBytes);
}

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  // Drawn as int because the standard distribution does not accept byte types. The same seed
  // repeats the same bytes with the same standard library.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<std::uint8_t> out(size);
  for (std::uint8_t& value : out) value = static_cast<std::uint8_t>(byte(generator));
  return out;
}

}  // namespace compose
