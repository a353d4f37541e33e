#include "platform/vga/picture_scale.h"

#include <algorithm>
#include <cstring>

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
    : row_(std::size_t{pc::kVgaWidthPx} * kChannels) {
  AxisShares(pc::kVgaWidthPx, std::max(width, 1), column_shares_, columns_);
  AxisShares(pc::kVgaHeightPx, std::max(height, 1), row_shares_, rows_);
}

// Down first: a host row mixes the picture's rows under it; then across, each
// host pixel the columns under it. At most 720 x 400 x 255: the sums fit in 32 bits.
// A host row that takes the same rows as the one above it is that row again: most
// rows, when the picture is magnified.
void PictureScaler::Scale(Pixels picture, std::span<std::uint8_t> rgba) const {
  ScaleRows(picture, rgba, 0, height());
}

void PictureScaler::ScaleRows(Pixels picture, std::span<std::uint8_t> rgba, int begin,
                              int end) const {
  const std::size_t row_bytes = std::size_t{4} * columns_.size();
  const auto last = static_cast<std::size_t>(std::clamp(end, 0, height()));
  auto host_row = static_cast<std::size_t>(std::clamp(begin, 0, height()));
  std::uint8_t* out = rgba.data() + host_row * row_bytes;
  for (; host_row < last; ++host_row, out += row_bytes) {
    if (host_row > 0 && SameRows(rows_[host_row - 1], rows_[host_row])) {
      std::memcpy(out, out - row_bytes, row_bytes);
      continue;
    }
    MixRows(picture, rows_[host_row]);
    MixColumns(out);
  }
}

bool PictureScaler::SameRows(Span above, Span row) const {
  const auto shares = [this](Span span) {
    return std::span(row_shares_).subspan(span.first, span.count);
  };
  const std::span<const Share> upper = shares(above);
  const std::span<const Share> lower = shares(row);
  return std::equal(upper.begin(), upper.end(), lower.begin(), lower.end(),
                    [](Share a, Share b) { return a.source == b.source && a.weight == b.weight; });
}

void PictureScaler::MixRows(Pixels picture, Span row) const {
  for (std::uint32_t at = row.first; at < row.first + row.count; ++at) {
    const Share share = row_shares_[at];
    const std::uint32_t* line = picture.data() + std::size_t{share.source} * pc::kVgaWidthPx;
    std::uint32_t* sums = row_.data();
    const bool first = at == row.first;  // the sums start at the first row's, without a fill
    for (int x = 0; x < pc::kVgaWidthPx; ++x, sums += kChannels) {
      const std::uint32_t colour = line[x];
      const std::uint32_t red = share.weight * (colour >> 16 & 0xFF);
      const std::uint32_t green = share.weight * (colour >> 8 & 0xFF);
      const std::uint32_t blue = share.weight * (colour & 0xFF);
      sums[0] = first ? red : sums[0] + red;
      sums[1] = first ? green : sums[1] + green;
      sums[2] = first ? blue : sums[2] + blue;
    }
  }
}

// The divisor a constant, so that the compiler divides by multiplying.
void PictureScaler::MixColumns(std::uint8_t* out) const {
  constexpr std::uint32_t kTotal = std::uint32_t{pc::kVgaWidthPx} * pc::kVgaHeightPx;
  for (const Span& column : columns_) {
    std::uint32_t red = 0, green = 0, blue = 0;
    for (std::uint32_t at = column.first; at < column.first + column.count; ++at) {
      const Share share = column_shares_[at];
      const std::uint32_t* sums = row_.data() + std::size_t{share.source} * kChannels;
      red += share.weight * sums[0];
      green += share.weight * sums[1];
      blue += share.weight * sums[2];
    }
    *out++ = static_cast<std::uint8_t>((red + kTotal / 2) / kTotal);
    *out++ = static_cast<std::uint8_t>((green + kTotal / 2) / kTotal);
    *out++ = static_cast<std::uint8_t>((blue + kTotal / 2) / kTotal);
    *out++ = 0xFF;
  }
}

}  // namespace platform::vga
