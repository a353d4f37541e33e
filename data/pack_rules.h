#pragma once
// What a pack's own words may be: its name, its version and the lines the host shows in
// its own characters. The kit checks a pack's settings by these rules and the pack file's
// reader checks a file by them again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// The party's timetable: as many events as a party has, each as much as the timetable's
// dialog shows on one line of the screen.
inline constexpr std::size_t kMostTimetableEvents = 1000;
inline constexpr std::size_t kMostEventTitleColumns = 50;
inline constexpr std::size_t kMostEventPlaceColumns = 30;
inline constexpr std::size_t kMostEventKindLength = 16;
inline constexpr std::size_t kMostEventUidBytes = 255;
inline constexpr std::uint16_t kMostSoonMinutes = 120;
// Events from 2000-01-01 00:00 UTC to before 2100-01-01 00:00 UTC; the last may end a day
// later.
inline constexpr std::int64_t kFirstEventSecond = 946684800;
inline constexpr std::int64_t kEndOfEventSeconds = 4102444800;
inline constexpr std::int64_t kMostEventEndSecond = kEndOfEventSeconds + 86400;
// The most that any zone is ahead of or behind UTC.
inline constexpr std::int32_t kMostZoneOffsetSeconds = 18 * 3600;

// An event's kind: 1 to 16 of a-z 0-9 -, as compo, talk, food.
constexpr bool IsEventKind(std::string_view kind) {
  return !kind.empty() && kind.size() <= kMostEventKindLength &&
         std::all_of(kind.begin(), kind.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
         });
}

// An IANA zone's name as tzdata spells it (Europe/Berlin, America/Argentina/Salta, UTC):
// letters, digits and _ + - in parts between single slashes, never a folder's way out.
inline constexpr std::size_t kMostZoneNameLength = 64;
constexpr bool IsZoneName(std::string_view name) {
  const auto allowed = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '+' || c == '-' || c == '/';
  };
  return !name.empty() && name.size() <= kMostZoneNameLength &&
         std::all_of(name.begin(), name.end(), allowed) && name.front() != '/' &&
         name.back() != '/' && name.find("//") == std::string_view::npos && name.front() != '-' &&
         name.find("/-") == std::string_view::npos;
}

}  // namespace data
