// Blank stand-ins until the generated blocks land.
#include <array>

#include "data/blocks.h"

namespace data {
namespace {
// Value-initialised, so all 4096 bytes are 0; ScreenFont and RomFont both hand out this one array.
constexpr std::array<std::uint8_t, 4096> kBlankFont{};
// The lambda fills the array with spaces, where plain `{}` would leave bytes of 0.
std::array<std::uint8_t, kBannerRows * kTextColumns> banner = [] {
  std::array<std::uint8_t, kBannerRows * kTextColumns> b;
  b.fill(' ');
  return b;
}();
std::array<std::uint8_t, kTextLines * kTextColumns> text = [] {
  std::array<std::uint8_t, kTextLines * kTextColumns> t;
  t.fill(' ');
  return t;
}();
}  // namespace

std::span<const std::uint8_t, 4096> ScreenFont() { return kBlankFont; }
std::span<const std::uint8_t, 4096> RomFont() { return kBlankFont; }
// The span points into a namespace-scope array, so it needs no owner.
std::span<const std::uint8_t, kBannerRows * kTextColumns> BannerBlock() { return banner; }
std::span<const std::uint8_t, kTextLines * kTextColumns> InfoText() { return text; }

}  // namespace data
