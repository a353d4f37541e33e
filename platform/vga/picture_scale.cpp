#include "platform/vga/picture_scale.h"

#include <algorithm>

namespace platform::vga {
namespace {

// Each host pixel takes the picture's pixels under it by the area it covers of
// them: where the size is a whole step, a single one; elsewhere the two or more
// under its edges mix. That is what magnifying by whole steps and then one
// smooth step down gives, at its sharpest. Lengths are counted in units of
// 1/(source size x host size) of the axis, so they are whole numbers.
std::vector<PictureScaler::Span> AxisSpans(int source_size, int host_size, std::uint32_t& total) {
  total = static_cast<std::uint32_t>(source_size);
  std::vector<PictureScaler::Span> spans(static_cast<std::size_t>(host_size));
  for (int host = 0; host < host_size; ++host) {
    const int begin = host * source_size;
    const int end = begin + source_size;
    for (int source = begin / host_size; source * host_size < end; ++source) {
      const int overlap =
          std::min(end, (source + 1) * host_size) - std::max(begin, source * host_size);
      spans[static_cast<std::size_t>(host)].shares.push_back(
          {source, static_cast<std::uint32_t>(overlap)});
    }
  }
  return spans;
}

constexpr int kChannels = 3;

std::uint8_t Channel(std::uint32_t colour, int channel) {
  return static_cast<std::uint8_t>(colour >> (8 * (kChannels - 1 - channel)));
}

}  // namespace

PictureScaler::PictureScaler(int width, int height)
    : columns_(AxisSpans(pc::kVgaWidthPx, std::max(width, 1), column_total_)),
      rows_(AxisSpans(pc::kVgaHeightPx, std::max(height, 1), row_total_)) {}

// Across first, for the picture's 400 rows; then each host row mixes the rows under it.
void PictureScaler::Scale(Pixels picture, std::span<std::uint8_t> rgba) const {
  const std::size_t host_width = columns_.size();
  across_.assign(host_width * pc::kVgaHeightPx * kChannels, 0);
  for (std::size_t row = 0; row < pc::kVgaHeightPx; ++row) {
    const std::uint32_t* line = picture.data() + row * pc::kVgaWidthPx;
    std::uint32_t* out = across_.data() + row * host_width * kChannels;
    for (const Span& column : columns_) {
      for (const Share& share : column.shares) {
        const std::uint32_t colour = line[share.source];
        for (int channel = 0; channel < kChannels; ++channel)
          out[channel] += share.weight * Channel(colour, channel);
      }
      out += kChannels;
    }
  }
  // At most 720 x 400 x 255: the sums fit in 32 bits.
  const std::uint32_t total = column_total_ * row_total_;
  std::uint8_t* out = rgba.data();
  for (const Span& row : rows_) {
    for (std::size_t at = 0; at < host_width * kChannels; at += kChannels) {
      for (int channel = 0; channel < kChannels; ++channel) {
        std::uint32_t sum = 0;
        for (const Share& share : row.shares) {
          sum += share.weight *
                 across_[static_cast<std::size_t>(share.source) * host_width * kChannels + at +
                         static_cast<std::size_t>(channel)];
        }
        *out++ = static_cast<std::uint8_t>((sum + total / 2) / total);
      }
      *out++ = 0xFF;
    }
  }
}

}  // namespace platform::vga
