#include "data/blocks.h"

#include <algorithm>
#include <array>

#include "data/sheet.h"

// A build from data/ has the default pack's blocks, which our own tools wrote at build time
// (WPINFO_PACK_HEADER): kInfoText, kBanner, kBannerColours, kScreenFont, kScreenCodePage,
// kTexts, kCredits, kVenue, kRejection. A build for packs' files has none.
#ifdef WPINFO_PACK_HEADER
#include WPINFO_PACK_HEADER
#endif

namespace data {
namespace {
#include "data/rom_font.inc"

#ifdef WPINFO_PACK_HEADER
template <typename Bytes>
std::vector<std::uint8_t> Copied(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

Sheet CompiledSheet() {
  Sheet sheet;
  sheet.name = WPINFO_NAME;
  sheet.title = WPINFO_NAME;
  sheet.text = Copied(generated::kInfoText);
  std::copy(generated::kBanner.begin(), generated::kBanner.end(), sheet.banner.begin());
  sheet.banner_colours = Copied(generated::kBannerColours);
  std::copy(generated::kScreenFont.begin(), generated::kScreenFont.end(), sheet.font.begin());
  sheet.code_page = generated::kScreenCodePage;
  for (std::size_t id = 0; id < kTextCount; ++id) sheet.texts[id] = Copied(generated::kTexts[id]);
  for (const CodedText credit : generated::kCredits) sheet.credits.push_back(Copied(credit));
  sheet.venue = generated::kVenue;
  sheet.rejection = generated::kRejection;
  return sheet;
}

static_assert(generated::kInfoText.size() % kTextColumns == 0 &&
              generated::kInfoText.size() / kTextColumns >= 1 &&
              generated::kInfoText.size() / kTextColumns <= kMostTextLines);
static_assert(generated::kCredits.size() <= kCreditLines);
#endif

}  // namespace

std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont() { return kRomFont; }

const Sheet* BuiltInSheet() {
#ifdef WPINFO_PACK_HEADER
  static const Sheet sheet = CompiledSheet();
  return &sheet;
#else
  return nullptr;
#endif
}

}  // namespace data
