#include "platform/vga/picture_scale.h"

#include <algorithm>

namespace platform::vga {
namespace {

constexpr int kChannels = 3;

// Each host pixel takes the picture's pixels under it by the area it covers of
// them: where the size is a whole step, a single one; elsewhere the two or more
// under its edges mix. That is what magnifying by whole steps and then one
// smooth step down gives, at its sharpest. Lengths are counted in units of
// 1/(source size x host size) of the axis, so they are whole numbers, and a
// host pixel's weights add up to the source size.
void AxisShares(int source_size, int host_size, std::vector<PictureScaler::Share>& shares,
                std::vector<PictureScaler::Span>& spans) {
  for (int host = 0; host < host_size; ++host) {
    const int begin = host * source_size;
    const int end = begin + source_size;
    const auto first = static_cast<std::uint32_t>(shares.size());
    for (int source = begin / host_size; source * host_size < end; ++source) {
      const int overlap =
          std::min(end, (source + 1) * host_size) - std::max(begin, source * host_size);
      shares.push_back({static_cast<std::uint32_t>(source), static_cast<std::uint32_t>(overlap)});
    }
    spans.push_back({first, static_cast<std::uint32_t>(shares.size()) - first});
  }
}

}  // namespace

PictureScaler::PictureScaler(int width, int height)
    : total_(std::uint32_t{pc::kVgaWidthPx} * pc::kVgaHeightPx),
      row_(std::size_t{pc::kVgaWidthPx} * kChannels) {
  AxisShares(pc::kVgaWidthPx, std::max(width, 1), column_shares_, columns_);
  AxisShares(pc::kVgaHeightPx, std::max(height, 1), row_shares_, rows_);
}

// Down first: a host row mixes the picture's rows under it; then across, each
// host pixel the columns under it. At most 720 x 400 x 255: the sums fit in 32 bits.
void PictureScaler::Scale(Pixels picture, std::span<std::uint8_t> rgba) const {
  std::uint8_t* out = rgba.data();
  for (const Span& row : rows_) {
    std::fill(row_.begin(), row_.end(), 0);
    for (std::uint32_t at = row.first; at < row.first + row.count; ++at) {
      const Share share = row_shares_[at];
      const std::uint32_t* line = picture.data() + std::size_t{share.source} * pc::kVgaWidthPx;
      std::uint32_t* sums = row_.data();
      for (int x = 0; x < pc::kVgaWidthPx; ++x, sums += kChannels) {
        const std::uint32_t colour = line[x];
        sums[0] += share.weight * (colour >> 16 & 0xFF);
        sums[1] += share.weight * (colour >> 8 & 0xFF);
        sums[2] += share.weight * (colour & 0xFF);
      }
    }
    for (const Span& column : columns_) {
      std::uint32_t red = 0, green = 0, blue = 0;
      for (std::uint32_t at = column.first; at < column.first + column.count; ++at) {
        const Share share = column_shares_[at];
        const std::uint32_t* sums = row_.data() + std::size_t{share.source} * kChannels;
        red += share.weight * sums[0];
        green += share.weight * sums[1];
        blue += share.weight * sums[2];
      }
      *out++ = static_cast<std::uint8_t>((red + total_ / 2) / total_);
      *out++ = static_cast<std::uint8_t>((green + total_ / 2) / total_);
      *out++ = static_cast<std::uint8_t>((blue + total_ / 2) / total_);
      *out++ = 0xFF;
    }
  }
}

}  // namespace platform::vga
