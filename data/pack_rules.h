#pragma once
// What a pack's own words may be: its name, its version and the lines the host shows in
// its own characters. The kit checks a pack's settings by these rules and the pack file's
// reader checks a file by them again.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace data {

// A Debian package's and a program's name alike, short enough for every file named
// after it: 2 to 40 of a-z 0-9 + - . starting with a letter or digit.
inline constexpr std::size_t kMostPackNameLength = 40;
inline constexpr std::string_view kPackNameRule =
    "is not 2 to 40 of a-z 0-9 + - . starting with a letter or a digit";

constexpr bool IsPackName(std::string_view name) {
  const auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (!first && (c == '+' || c == '.' || c == '-'));
  };
  if (name.size() < 2 || name.size() > kMostPackNameLength || !allowed(name[0], true)) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return allowed(c, false); });
}

// A Debian version: a digit first, then letters, digits and . + ~ -; long enough for any
// party's numbering.
inline constexpr std::size_t kMostPackVersionLength = 64;

constexpr bool IsPackVersion(std::string_view version) {
  return !version.empty() && version.size() <= kMostPackVersionLength && version[0] >= '0' &&
         version[0] <= '9' && std::all_of(version.begin(), version.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '+' || c == '~' || c == '-';
         });
}

// C0 and C1 controls and DEL: no font, console or page shows them as a letter.
constexpr bool IsControl(char32_t letter) {
  return letter < 0x20 || (letter >= 0x7F && letter < 0xA0);
}

// A line that the host shows (the console, the page's title and words): UTF-8 without
// control characters, of at most one console line of letters.
inline constexpr std::size_t kMostHostTextLetters = 80;

}  // namespace data
