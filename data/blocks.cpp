/*
 * Gives the rest of the program access to the pack chosen at build time, whose header is named by
 * the WPINFO_PACK_HEADER macro. The accessors hand out views of or references to constant data, so
 * nothing is copied, and a pack of the wrong shape stops the build.
 */
#include "data/blocks.h"

#include <array>

// The pack's blocks, written at build time by our own tools (WPINFO_PACK_HEADER):
// kInfoText, kBanner, kBannerColours, kScreenFont, kScreenCodePage, kTexts, kCredits, kVenue,
// kRejection.
#include WPINFO_PACK_HEADER

namespace data {
namespace {
#include "data/rom_font.inc"
}  // namespace

std::span<const std::uint8_t, platform::pc::kFontBytes> ScreenFont() {
  return generated::kScreenFont;
}
const CodePageTable& ScreenCodePage() { return generated::kScreenCodePage; }
std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont() { return kRomFont; }
std::span<const std::uint8_t, kBannerRows * kTextColumns> BannerBlock() {
  return generated::kBanner;
}
std::span<const std::uint8_t> BannerColours() { return generated::kBannerColours; }
std::span<const std::uint8_t> InfoText() { return generated::kInfoText; }
CodedText Text(TextId id) { return generated::kTexts[static_cast<std::size_t>(id)]; }
std::span<const CodedText> Credits() { return generated::kCredits; }
const VenueSettings& Venue() { return generated::kVenue; }
std::string_view RejectionLine() { return generated::kRejection; }

// The text must be whole 80-code lines, at least one: 800 bytes pass as 10 lines, 810 do not
// compile. The upper limit keeps line numbers within a signed 16-bit TopLine.
static_assert(generated::kInfoText.size() % kTextColumns == 0 &&
              generated::kInfoText.size() / kTextColumns >= 1 &&
              generated::kInfoText.size() / kTextColumns <= kMostTextLines);
static_assert(generated::kCredits.size() <= kCreditLines);

}  // namespace data
