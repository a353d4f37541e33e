#pragma once
// The party's timetable as a calendar file (RFC 5545): what the timetable's dialog writes
// beside the information's file, for any calendar program to take.

#include <cstdint>
#include <span>
#include <string>

#include "data/sheet.h"

namespace text {

// A day and a time of the proleptic Gregorian calendar, from seconds since 1970.
struct CivilTime {
  std::int64_t year;
  int month, day, hour, minute, second;
};
CivilTime CivilOf(std::int64_t seconds);

// Font codes as the sheet's code page shows them, in UTF-8.
std::string Utf8Of(const data::Sheet& sheet, std::span<const std::uint8_t> codes);

// `sheet`'s timetable as an iCalendar file: UTF-8 from its codes, each event at its UTC
// instants with its uid, stamped `now_s`; CR LF line ends, lines folded at 75 octets.
std::string CalendarFile(const data::Sheet& sheet, std::int64_t now_s);

}  // namespace text
