#pragma once
// The pack built into the program: the text, the banner, the screen font and its
// code page, the interface texts and the venue's settings; and the ROM font that
// the window target draws with before the screen font is loaded and after it is gone.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/codepage.h"
#include "data/interface_texts.h"
#include "platform/pc.h"

namespace data {

inline constexpr std::size_t kTextColumns = 80;
inline constexpr std::size_t kBannerRows = 7;
// What the viewer's 16-bit TopLine can address.
inline constexpr std::size_t kMostTextLines = 32767;

using CodedText = std::span<const std::uint8_t>;

// 256 glyphs of 16 scan lines, bit 7 leftmost, in the pack's code page.
std::span<const std::uint8_t, platform::pc::kFontBytes> ScreenFont();
// Unicode for each code of the screen font, for the targets that show characters.
const CodePageTable& ScreenCodePage();
// The same font as the adapter has it: code page 437 at all 256 positions.
std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont();
// 7 rows of 80 character codes.
std::span<const std::uint8_t, kBannerRows * kTextColumns> BannerBlock();
// The banner's own attributes, cell by cell; empty for a banner drawn in the zone's colours.
std::span<const std::uint8_t> BannerColours();
// The pack's lines (1 to kMostTextLines) of 80 codes, space-padded, no line ends.
std::span<const std::uint8_t> InfoText();
// One interface text in the screen font's codes.
CodedText Text(TextId id);
// The information dialog's lines that name the people, at most kCreditLines.
std::span<const CodedText> Credits();

// The console's closing line for a machine that is turned away, without its line ends.
std::string_view RejectionLine();

struct VenueSettings {
  std::uint16_t pace_ms;        // between one line and the next
  std::uint8_t default_device;  // when the music file stores none
};
const VenueSettings& Venue();

}  // namespace data
