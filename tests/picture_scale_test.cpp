#include "platform/vga/picture_scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace pc = platform::pc;
using platform::vga::PictureScaler;

constexpr int kWidth = pc::kVgaWidthPx;
constexpr int kHeight = pc::kVgaHeightPx;

// A picture where each pixel has its own colour: red and green from x, blue from y.
std::vector<std::uint32_t> Ramp() {
  std::vector<std::uint32_t> picture(std::size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture[static_cast<std::size_t>(y * kWidth + x)] =
          static_cast<std::uint32_t>((x & 0xFF) << 16 | (x >> 8) << 8 | (y & 0xFF));
    }
  }
  return picture;
}

enum class Axis { kAcross, kDown };

// Black and white lines along `axis`, `size` pixels of each in turn.
std::vector<std::uint32_t> Stripes(Axis axis, int size) {
  std::vector<std::uint32_t> picture(std::size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int along = axis == Axis::kAcross ? x : y;
      picture[static_cast<std::size_t>(y * kWidth + x)] = (along / size) % 2 ? 0xFFFFFF : 0x000000;
    }
  }
  return picture;
}

std::vector<std::uint8_t> Scale(std::vector<std::uint32_t>& picture, int width, int height) {
  const PictureScaler scaler(width, height);
  EXPECT_EQ(scaler.width(), width);
  EXPECT_EQ(scaler.height(), height);
  std::vector<std::uint8_t> rgba(std::size_t{4} * static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  scaler.Scale(platform::vga::Pixels(picture.data(), picture.size()), rgba);
  return rgba;
}

std::uint32_t PixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
  const std::size_t at = 4 * static_cast<std::size_t>(y * width + x);
  EXPECT_EQ(rgba[at + 3], 0xFF);
  return static_cast<std::uint32_t>(rgba[at] << 16 | rgba[at + 1] << 8 | rgba[at + 2]);
}

struct WholeStep {
  int across;
  int down;
};

class PictureScaleWholeSteps : public testing::TestWithParam<WholeStep> {};

// Whole steps are nearest neighbour: every host pixel is one of the picture's.
TEST_P(PictureScaleWholeSteps, EachHostPixelIsOneOfThePicture) {
  const WholeStep step = GetParam();
  std::vector<std::uint32_t> picture = Ramp();
  const int width = kWidth * step.across;
  const int height = kHeight * step.down;
  const std::vector<std::uint8_t> rgba = Scale(picture, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(PixelAt(rgba, width, x, y),
                picture[static_cast<std::size_t>(y / step.down * kWidth + x / step.across)])
          << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, PictureScaleWholeSteps,
                         testing::Values(WholeStep{1, 1}, WholeStep{2, 2}, WholeStep{3, 2},
                                         WholeStep{1, 3}));

struct Band {
  WholeStep step;
  int cut;  // the host row where the second part starts
};

void PrintTo(const Band& band, std::ostream* out) {
  *out << band.step.across << "x" << band.step.down << " steps, cut at host row " << band.cut;
}

class PictureScaleInParts : public testing::TestWithParam<Band> {};

// Scaled in two parts, each host row is written once, as the whole scaling writes it:
// a row at the cut that repeats the one above it takes it from the first part.
TEST_P(PictureScaleInParts, TheRowsOfEachPartAreThePicturesRows) {
  const Band band = GetParam();
  std::vector<std::uint32_t> picture = Ramp();
  const int width = kWidth * band.step.across;
  const int height = kHeight * band.step.down;
  const PictureScaler scaler(width, height);
  std::vector<std::uint8_t> rgba(std::size_t{4} * static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));  // alpha 0: none written
  const platform::vga::Pixels pixels(picture.data(), picture.size());
  scaler.ScaleRows(pixels, rgba, 0, band.cut);
  scaler.ScaleRows(pixels, rgba, band.cut, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      ASSERT_EQ(
          PixelAt(rgba, width, x, y),
          picture[static_cast<std::size_t>(y / band.step.down * kWidth + x / band.step.across)])
          << x << "," << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, PictureScaleInParts,
                         testing::Values(Band{{2, 2}, 400},  // a row of its own
                                         Band{{2, 2}, 401},  // the row above again
                                         Band{{1, 3}, 602},  // the row above again
                                         Band{{1, 1}, 0}, Band{{1, 1}, 400}));

struct MixedLine {
  Axis axis;
  int host_size;  // along the axis; the other axis at the picture's size
  int stripe_size;
  int host_line;
  std::uint8_t grey;  // what that host line shows
};

void PrintTo(const MixedLine& mixed, std::ostream* out) {
  *out << (mixed.axis == Axis::kAcross ? "across " : "down ") << mixed.host_size << ", stripes of "
       << mixed.stripe_size << ", host line " << mixed.host_line;
}

class PictureScaleSmoothStep : public testing::TestWithParam<MixedLine> {};

// Between whole steps a host pixel takes the picture's pixels by the area it covers:
// along each axis, the host pixel's edges cut the picture's pixels under it.
TEST_P(PictureScaleSmoothStep, AHostLineMixesTheLinesUnderItByArea) {
  const MixedLine mixed = GetParam();
  const bool across = mixed.axis == Axis::kAcross;
  std::vector<std::uint32_t> picture = Stripes(mixed.axis, mixed.stripe_size);
  const int width = across ? mixed.host_size : kWidth;
  const int height = across ? kHeight : mixed.host_size;
  const std::vector<std::uint8_t> rgba = Scale(picture, width, height);
  const std::uint32_t grey = std::uint32_t{mixed.grey} * 0x010101;
  for (int other = 0; other < (across ? height : width); ++other) {
    const int x = across ? mixed.host_line : other;
    const int y = across ? other : mixed.host_line;
    ASSERT_EQ(PixelAt(rgba, width, x, y), grey) << x << "," << y;
  }
}

// Host pixels of 1/1.5, 1/1.35, 2 and 4/3 of the picture's: the share of each picture
// pixel under a host pixel's edges, of 255.
INSTANTIATE_TEST_SUITE_P(
    Lines, PictureScaleSmoothStep,
    testing::Values(MixedLine{Axis::kDown, 600, 1, 0, 0x00},  // row 0 lies on black alone
                    MixedLine{Axis::kDown, 600, 1, 1, 0x80},  // half and half: 127.5 rounds up
                    MixedLine{Axis::kDown, 600, 1, 2, 0xFF},  // white alone
                    MixedLine{Axis::kDown, 540, 1, 1, 0xA6},  // 140 black, 260 white of 400
                    MixedLine{Axis::kDown, 200, 1, 0, 0x80},  // two rows in one
                    MixedLine{Axis::kDown, 200, 2, 0, 0x00},  // the two rows alike
                    MixedLine{Axis::kDown, 300, 1, 0, 0x40},  // 300 black, 100 white: 63.75
                    MixedLine{Axis::kDown, 300, 1, 1, 0x80},  // 200 white, 200 black
                    MixedLine{Axis::kAcross, 1080, 1, 0, 0x00},
                    MixedLine{Axis::kAcross, 1080, 1, 1, 0x80},
                    MixedLine{Axis::kAcross, 1080, 1, 2, 0xFF},
                    MixedLine{Axis::kAcross, 972, 1, 1, 0xA6},  // 252 black, 468 white of 720
                    MixedLine{Axis::kAcross, 360, 1, 0, 0x80},
                    MixedLine{Axis::kAcross, 360, 2, 0, 0x00},
                    MixedLine{Axis::kAcross, 540, 1, 0, 0x40},    // 540 black, 180 white: 63.75
                    MixedLine{Axis::kAcross, 540, 1, 1, 0x80},    // 360 white, 360 black
                    MixedLine{Axis::kAcross, 540, 1, 2, 0xBF}));  // 180 black, 540 white: 191.25

// Both axes at once: a host pixel at 3/4 of the picture's size covers four pixels of a
// chequerboard, 540 x 300 of black at its corner, 180 x 300 and 540 x 100 of white and
// 180 x 100 of black: 108,000 of 288,000 white.
TEST(PictureScale, AHostPixelMixesByTheAreaOfEachPictureRectangle) {
  std::vector<std::uint32_t> picture(std::size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      picture[static_cast<std::size_t>(y * kWidth + x)] = (x + y) % 2 ? 0xFFFFFF : 0x000000;
  }
  const std::vector<std::uint8_t> rgba = Scale(picture, 540, 300);
  EXPECT_EQ(PixelAt(rgba, 540, 0, 0), 0x606060u);  // 95.625
  // Host pixel (1, 1) covers 360 x 200 of each of its four: half white.
  EXPECT_EQ(PixelAt(rgba, 540, 1, 1), 0x808080u);
}

}  // namespace
