#pragma once
// The shapes of a pack's blocks, which every sheet has, and the ROM font.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "data/codepage.h"
#include "data/interface_texts.h"
#include "platform/pc.h"

namespace data {

inline constexpr std::size_t kTextColumns = 80;
inline constexpr std::size_t kBannerRows = 7;
// What the viewer's 16-bit TopLine can address.
inline constexpr std::size_t kMostTextLines = 32767;

using CodedText = std::span<const std::uint8_t>;

// The same font as the adapter has it: code page 437 at all 256 positions; the window target
// draws with it before the screen font is loaded and after it is gone.
std::span<const std::uint8_t, platform::pc::kFontBytes> RomFont();

struct VenueSettings {
  std::uint16_t pace_ms;        // between one line and the next
  std::uint8_t default_device;  // when the music file stores none
};

}  // namespace data
