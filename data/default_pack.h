#pragma once
// The default pack: the text and the banner that text_converter wrote from data/,
// the project's font in the Mazovia code page, and today's wording.
#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "data/banner.h"
#include "data/blocks.h"
#include "data/codepage.h"
#include "data/info_text.h"
#include "data/interface_texts.h"

namespace data::generated {

#include "data/screen_font.inc"

inline constexpr const CodePageTable& kScreenCodePage = kMazovia;
inline constexpr std::array<std::uint8_t, 0> kBannerColours{};

template <std::size_t Index>
inline constexpr auto kDefaultText =
    EncodeMazovia<kDefaultTexts[Index].size()>(kDefaultTexts[Index]);

template <std::size_t... Index>
constexpr std::array<CodedText, kTextCount> DefaultTexts(std::index_sequence<Index...>) {
  // The views point into the kDefaultText constants, whose static storage keeps them valid for the
  // whole run.
  return {kDefaultText<Index>.view()...};
}
inline constexpr std::array<CodedText, kTextCount> kTexts =
    DefaultTexts(std::make_index_sequence<kTextCount>());

template <std::size_t Index>
inline constexpr auto kDefaultCredit =
    EncodeMazovia<kDefaultCredits[Index].size()>(kDefaultCredits[Index]);
inline constexpr std::array<CodedText, kCreditLines> kCredits = {
    kDefaultCredit<0>.view(), kDefaultCredit<1>.view(), kDefaultCredit<2>.view()};

inline constexpr VenueSettings kVenue{kDefaultVenuePaceMs, kDefaultVenueDevice};
inline constexpr std::string_view kRejection = kDefaultRejection;

}  // namespace data::generated
