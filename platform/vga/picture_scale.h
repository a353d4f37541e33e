#pragma once
// The 720x400 text picture on a host's own pixels at any size: whole-number
// steps of it, as sharp as the VGA draws it, then one smooth step to the size
// asked for. Plain integer arithmetic, so that every target and a test that
// compares a page's pixels get the same bytes.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vga/vga_raster.h"

namespace platform::vga {

class PictureScaler {
 public:
  // The picture shown on `width` x `height` host pixels (each at least 1).
  PictureScaler(int width, int height);
  int width() const { return static_cast<int>(columns_.size()); }
  int height() const { return static_cast<int>(rows_.size()); }

  // `rgba`: width x height pixels, row by row, four bytes each (red, green, blue,
  // opaque alpha), as a canvas and a PNG file take them. Where the size is a whole
  // step of 720x400, each host pixel is one of the picture's.
  void Scale(Pixels picture, std::span<std::uint8_t> rgba) const;
  // The host rows from `begin` up to `end` alone, the rows above them scaled already
  // from the same picture: the same bytes as Scale gives, in parts.
  void ScaleRows(Pixels picture, std::span<std::uint8_t> rgba, int begin, int end) const;

  // The picture's pixels that one host pixel takes along an axis, with their
  // shares: `count` of them from `first` on, in the axis's list of shares.
  struct Share {
    std::uint32_t source;
    std::uint32_t weight;
  };
  struct Span {
    std::uint32_t first;
    std::uint32_t count;
  };

 private:
  bool SameRows(Span above, Span row) const;
  // The picture's rows under a host row, mixed into row_.
  void MixRows(Pixels picture, Span row) const;
  // row_'s columns under each host pixel: one host row of `rgba`.
  void MixColumns(std::uint8_t* out) const;
  std::vector<Share> column_shares_;
  std::vector<Span> columns_;
  std::vector<Share> row_shares_;
  std::vector<Span> rows_;
  mutable std::vector<std::uint32_t> row_;  // one host row at the picture's width
};

}  // namespace platform::vga
