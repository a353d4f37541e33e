#include "data/blocks.h"

#include <array>

// Written at build time from data/info_text.txt and data/banner.txt.
#include "data/banner.h"
#include "data/info_text.h"

namespace data {
namespace {
#include "data/rom_font.inc"
#include "data/screen_font.inc"
}  // namespace

std::span<const std::uint8_t, platform::pc::kFontBytes> ScreenFont() { return kScreenFont; }
std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont() { return kRomFont; }
std::span<const std::uint8_t, kBannerRows * kTextColumns> BannerBlock() {
  return generated::kBanner;
}
std::span<const std::uint8_t, kTextLines * kTextColumns> InfoText() { return generated::kInfoText; }

}  // namespace data
