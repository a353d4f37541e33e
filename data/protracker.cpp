#include "data/protracker.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace data {
namespace {

constexpr std::size_t kSampleHeadersAt = 20;
constexpr std::size_t kSampleHeaderBytes = 30;
constexpr std::size_t kSampleLengthAt = 22;  // within a sample header, in 16-bit words, big-endian
constexpr std::size_t kSampleCount = 31;
constexpr std::size_t kOrderListAt = 952;
constexpr std::size_t kOrderEntries = 128;
constexpr std::size_t kSignatureAt = 1080;
constexpr std::size_t kCellBytes = 4;
constexpr std::uint8_t kVolumeSlide = 0xA;

// The signatures that four-channel, 31-instrument trackers write.
constexpr std::array<std::string_view, 5> kFourChannelSignatures = {"M.K.", "M!K!", "M&K!", "FLT4",
                                                                    "4CHN"};

bool HasFourChannelSignature(std::span<const std::uint8_t> file) {
  const std::string_view signature(reinterpret_cast<const char*>(file.data()) + kSignatureAt, 4);
  return std::find(kFourChannelSignatures.begin(), kFourChannelSignatures.end(), signature) !=
         kFourChannelSignatures.end();
}

// All 128 entries count, not only the song's length: the tracker stores every
// pattern that any entry names, so the samples begin after the highest of them.
std::size_t PatternCount(std::span<const std::uint8_t> file) {
  const auto orders = file.subspan(kOrderListAt, kOrderEntries);
  return std::size_t{*std::max_element(orders.begin(), orders.end())} + 1;
}

std::size_t SampleBytes(std::span<const std::uint8_t> file) {
  std::size_t bytes = 0;
  for (std::size_t sample = 0; sample < kSampleCount; ++sample) {
    const std::size_t at = kSampleHeadersAt + sample * kSampleHeaderBytes + kSampleLengthAt;
    bytes += 2 * (std::size_t{file[at]} << 8 | file[at + 1]);
  }
  return bytes;
}

}  // namespace

ProTrackerLayout ReadProTrackerLayout(std::span<const std::uint8_t> file) {
  ProTrackerLayout layout;
  if (file.size() < kProTrackerHeaderBytes) {
    // Too short to tell; a signature that would lie beyond the end cannot be read.
    return layout;
  }
  if (!HasFourChannelSignature(file)) return layout;
  layout.pattern_count = PatternCount(file);
  layout.module_bytes =
      kProTrackerHeaderBytes + layout.pattern_count * kProTrackerPatternBytes + SampleBytes(file);
  layout.kind = file.size() >= layout.module_bytes ? ProTrackerLayout::Kind::kComplete
                                                   : ProTrackerLayout::Kind::kTruncated;
  return layout;
}

void RemoveVolumeSlides(std::span<std::uint8_t> module, const ProTrackerLayout& layout) {
  if (layout.kind != ProTrackerLayout::Kind::kComplete || module.size() < layout.module_bytes)
    return;
  auto patterns =
      module.subspan(kProTrackerHeaderBytes, layout.pattern_count * kProTrackerPatternBytes);
  for (std::size_t cell = 0; cell < patterns.size(); cell += kCellBytes) {
    std::uint8_t& effect = patterns[cell + 2];
    std::uint8_t& parameter = patterns[cell + 3];
    if ((effect & 0x0F) != kVolumeSlide) continue;
    effect &= 0xF0;  // keeps the low bits of the instrument number
    parameter = 0;   // effect 0 with parameter 0 does nothing
  }
}

}  // namespace data

namespace data {

bool EndsWithKitTrailer(std::span<const std::uint8_t> file) {
  if (file.size() < kKitSignature.size() + kTrailerBytes) return false;
  const auto signature =
      file.subspan(file.size() - kTrailerBytes - kKitSignature.size(), kKitSignature.size());
  return std::equal(signature.begin(), signature.end(), kKitSignature.begin());
}

}  // namespace data
