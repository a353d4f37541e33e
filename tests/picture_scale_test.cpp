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

// Rows of black and white, `rows` of each in turn.
std::vector<std::uint32_t> Stripes(int rows) {
  std::vector<std::uint32_t> picture(std::size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      picture[static_cast<std::size_t>(y * kWidth + x)] = (y / rows) % 2 ? 0xFFFFFF : 0x000000;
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

struct MixedRow {
  int height;  // the host's, at the picture's width
  int stripe_rows;
  int host_row;
  std::uint8_t grey;  // what that host row shows
};

class PictureScaleSmoothStep : public testing::TestWithParam<MixedRow> {};

// Between whole steps a host pixel takes the picture's pixels by the area it covers.
TEST_P(PictureScaleSmoothStep, AHostRowMixesTheRowsUnderItByArea) {
  const MixedRow mixed = GetParam();
  std::vector<std::uint32_t> picture = Stripes(mixed.stripe_rows);
  const std::vector<std::uint8_t> rgba = Scale(picture, kWidth, mixed.height);
  const std::uint32_t grey = std::uint32_t{mixed.grey} * 0x010101;
  for (int x = 0; x < kWidth; ++x) ASSERT_EQ(PixelAt(rgba, kWidth, x, mixed.host_row), grey) << x;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PictureScaleSmoothStep,
    testing::Values(MixedRow{600, 1, 0, 0x00},    // 1.5 steps: row 0 lies on black alone
                    MixedRow{600, 1, 1, 0x80},    // half black, half white: 127.5 rounds up
                    MixedRow{600, 1, 2, 0xFF},    // white alone
                    MixedRow{540, 1, 1, 0xA6},    // 0.26 black, 0.48 white: 255 x 260/400
                    MixedRow{200, 1, 0, 0x80},    // half a step: two rows in one
                    MixedRow{200, 2, 0, 0x00}));  // the two rows alike

}  // namespace
