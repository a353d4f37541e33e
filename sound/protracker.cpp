#include "sound/protracker.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace module_layout {
namespace {

constexpr std::size_t kSampleHeadersAt = 20;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kSampleNameBytes = 22;
constexpr std::size_t kSampleLengthAt = 22;  // within a sample header, in 16-bit words, big-endian
constexpr std::size_t kSampleVolumeAt = 24;  // a 16-bit word, 0-64, for 15 instruments
constexpr std::size_t kMostSampleWords = 0x8000;
constexpr std::uint8_t kMostVolume = 64;
constexpr std::size_t kOrderEntries = 128;
constexpr std::size_t kSignatureAt = 1080;
constexpr std::size_t kRows = 64;
constexpr std::size_t kCellBytes = 4;
constexpr std::uint8_t kVolumeSlide = 0xA;

// The two generations of the layout: where the order list lies, and how many
// instruments come before it.
struct Generation {
  std::size_t sample_count;
  std::size_t song_length_at;  // the order list follows: the length, one byte, then 128 entries
  std::size_t header_bytes;
};
constexpr Generation kThirtyOne = {31, 950, kProTrackerHeaderBytes};
constexpr Generation kFifteen = {15, 470, 600};
// The old trackers' patterns: the order list names no more.
constexpr std::size_t kFifteenMostPatterns = 64;

// The signatures that four-channel, 31-instrument trackers write.
constexpr std::array<std::string_view, 5> kFourChannelSignatures = {"M.K.", "M!K!", "M&K!", "FLT4",
                                                                    "4CHN"};
// Eight channels, each pattern as wide as the channels. (FLT8 splits its patterns in two
// halves instead, a layout of its own.)
constexpr std::array<std::string_view, 3> kEightChannelSignatures = {"CD81", "OKTA", "OCTA"};
constexpr std::size_t kMostChannels = 32;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The channels that the signature names: "M.K." and its kin 4, "6CHN" 6, "12CH" 12.
std::optional<std::size_t> ChannelsOfSignature(std::span<const std::uint8_t> file) {
  const std::string_view signature(reinterpret_cast<const char*>(file.data()) + kSignatureAt, 4);
  const auto named = [&](const auto& list) {
    return std::find(list.begin(), list.end(), signature) != list.end();
  };
  if (named(kFourChannelSignatures)) return 4;
  if (named(kEightChannelSignatures)) return 8;
  std::size_t channels = 0;
  if (IsDigit(signature[0]) && signature.substr(1) == "CHN") {
    channels = static_cast<std::size_t>(signature[0] - '0');
  } else if (IsDigit(signature[0]) && IsDigit(signature[1]) && signature.substr(2) == "CH") {
    channels = static_cast<std::size_t>((signature[0] - '0') * 10 + (signature[1] - '0'));
  }
  if (channels < 1 || channels > kMostChannels) return std::nullopt;
  return channels;
}

bool IsNameByte(std::uint8_t byte) { return byte == 0 || (byte >= ' ' && byte <= '~'); }

// The old 15-instrument layout carries no signature, so every field it has must
// hold what a tracker writes there: names of text, volumes as 16-bit words of
// 0-64, samples of at most 64 KB, a song of 1-128 positions from 64 patterns.
bool LooksLikeFifteenInstruments(std::span<const std::uint8_t> file) {
  if (file.size() < kFifteen.header_bytes) return false;
  if (!std::all_of(file.begin(), file.begin() + kSampleHeadersAt, IsNameByte)) return false;
  for (std::size_t sample = 0; sample < kFifteen.sample_count; ++sample) {
    const auto header =
        file.subspan(kSampleHeadersAt + sample * kSampleHeaderBytes, kSampleHeaderBytes);
    const std::size_t words =
        std::size_t{header[kSampleLengthAt]} << 8 | header[kSampleLengthAt + 1];
    if (!std::all_of(header.begin(), header.begin() + kSampleNameBytes, IsNameByte) ||
        header[kSampleVolumeAt] != 0 || header[kSampleVolumeAt + 1] > kMostVolume ||
        words > kMostSampleWords)
      return false;
  }
  const std::uint8_t song_length = file[kFifteen.song_length_at];
  const auto orders = file.subspan(kFifteen.song_length_at + 2, kOrderEntries);
  return song_length >= 1 && song_length <= kOrderEntries &&
         std::all_of(orders.begin(), orders.end(),
                     [](std::uint8_t entry) { return entry < kFifteenMostPatterns; });
}

// All 128 entries count, not only the song's length: the tracker stores every
// pattern that any entry names, so the samples begin after the highest of them.
std::size_t PatternCount(std::span<const std::uint8_t> file, const Generation& generation) {
  const auto orders = file.subspan(generation.song_length_at + 2, kOrderEntries);
  return std::size_t{*std::max_element(orders.begin(), orders.end())} + 1;
}

std::size_t SampleBytes(std::span<const std::uint8_t> file, const Generation& generation) {
  std::size_t bytes = 0;
  for (std::size_t sample = 0; sample < generation.sample_count; ++sample) {
    const std::size_t at = kSampleHeadersAt + sample * kSampleHeaderBytes + kSampleLengthAt;
    bytes += 2 * (std::size_t{file[at]} << 8 | file[at + 1]);
  }
  return bytes;
}

ProTrackerLayout LayoutOf(std::span<const std::uint8_t> file, const Generation& generation,
                          std::size_t channels) {
  ProTrackerLayout layout;
  layout.header_bytes = generation.header_bytes;
  layout.pattern_bytes = kRows * channels * kCellBytes;
  layout.pattern_count = PatternCount(file, generation);
  layout.module_bytes = generation.header_bytes + layout.pattern_count * layout.pattern_bytes +
                        SampleBytes(file, generation);
  layout.kind = file.size() >= layout.module_bytes ? ProTrackerLayout::Kind::kComplete
                                                   : ProTrackerLayout::Kind::kTruncated;
  return layout;
}

}  // namespace

// A signature, where there is one, decides: the 15-instrument check would read
// a 31-instrument header's sample headers in place of its order list.
ProTrackerLayout ReadProTrackerLayout(std::span<const std::uint8_t> file) {
  if (file.size() >= kProTrackerHeaderBytes) {
    if (const auto channels = ChannelsOfSignature(file))
      return LayoutOf(file, kThirtyOne, *channels);
  }
  if (LooksLikeFifteenInstruments(file)) return LayoutOf(file, kFifteen, 4);
  return {};
}

void RemoveVolumeSlides(std::span<std::uint8_t> module, const ProTrackerLayout& layout) {
  if (layout.kind != ProTrackerLayout::Kind::kComplete || module.size() < layout.module_bytes)
    return;
  auto patterns = module.subspan(layout.header_bytes, layout.pattern_count * layout.pattern_bytes);
  for (std::size_t cell = 0; cell < patterns.size(); cell += kCellBytes) {
    std::uint8_t& effect = patterns[cell + 2];
    std::uint8_t& parameter = patterns[cell + 3];
    if ((effect & 0x0F) != kVolumeSlide) continue;
    effect &= 0xF0;  // keeps the low bits of the instrument number
    parameter = 0;   // effect 0 with parameter 0 does nothing
  }
}

}  // namespace module_layout

namespace module_layout {

std::optional<std::size_t> KitSignedModuleBytes(std::span<const std::uint8_t> tail,
                                                std::size_t file_size) {
  const auto signed_by = [&](const auto& signature) {
    if (tail.size() < signature.size() + kTrailerBytes) return false;
    const auto at = tail.last(signature.size() + kTrailerBytes).first(signature.size());
    return std::equal(at.begin(), at.end(), signature.begin());
  };
  if (signed_by(kEarlierKitSignature))
    return file_size - kEarlierKitSignature.size() - kTrailerBytes;
  if (!signed_by(kKitSignature) || tail.size() < kKitTailBytes) return std::nullopt;
  const auto length = tail.last(kKitTailBytes).first(kKitLengthBytes);
  std::size_t module_bytes = 0;
  for (std::size_t byte = kKitLengthBytes; byte-- > 0;)
    module_bytes = module_bytes << 8 | length[byte];
  if (module_bytes != file_size - kKitTailBytes) return std::nullopt;  // a length that lies
  return module_bytes;
}

}  // namespace module_layout
