/*
 * Builds the text of an iCalendar file from a sheet's timetable. CalendarFile writes the
 * calendar's head, hands each event to PutEvent and returns the string. Each line of output passes
 * through Put, which alone folds and ends lines, so its callers give bare lines. Titles and places
 * go from font codes to UTF-8, are then escaped and only then folded, so the fold counts the
 * octets really written.
 */
#include "text/calendar.h"

#include <span>
#include <string_view>

#include "data/codepage.h"

namespace text {
namespace {

constexpr std::size_t kMostLineOctets = 75;  // RFC 5545 3.1, without the CR LF

// Zeros are added but digits are never cut: 7 at width 2 gives 07, while a five-digit year stays
// whole.
std::string Digits(std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < static_cast<std::size_t>(width)
                         ? static_cast<std::size_t>(width) - digits.size()
                         : 0,
                     '0') +
         digits;
}

// 20271030T180000Z: a DATE-TIME in UTC.
std::string UtcOf(std::int64_t seconds) {
  const CivilTime time = CivilOf(seconds);
  return Digits(time.year, 4) + Digits(time.month, 2) + Digits(time.day, 2) + "T" +
         Digits(time.hour, 2) + Digits(time.minute, 2) + Digits(time.second, 2) + "Z";
}

// A TEXT value: \ ; , escaped (the codes hold no line end).
std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\' || c == ';' || c == ',') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// One content line, folded at 75 octets between letters (a continuation line starts with a
// space, which counts), then CR LF.
void Put(std::string& out, std::string_view line) {
  std::size_t room = kMostLineOctets;
  while (line.size() > room) {
    // The cut moves back while the octet after it continues a letter. With a two-octet letter at
    // offsets 74 and 75, the cut goes from 75 to 74 and the letter opens the next line whole.
    std::size_t cut = room;
    while (cut > 0 && IsContinuation(line[cut])) --cut;
    out.append(line.substr(0, cut)).append("\r\n ");
    line.remove_prefix(cut);
    // The leading space takes one octet, so a 160-octet ASCII line leaves as pieces of 75, 74 and
    // 11.
    room = kMostLineOctets - 1;
  }
  out.append(line).append("\r\n");
}

void PutEvent(std::string& out, const data::Sheet& sheet, const data::TimetableEvent& event,
              const std::string& stamp) {
  Put(out, "BEGIN:VEVENT");
  Put(out, "UID:" + Escaped(event.uid));
  Put(out, "DTSTAMP:" + stamp);
  Put(out, "DTSTART:" + UtcOf(event.start_s));
  Put(out, "DTEND:" + UtcOf(event.end_s));
  Put(out, "SUMMARY:" + Escaped(Utf8Of(sheet, event.title)));
  if (!event.place.empty()) Put(out, "LOCATION:" + Escaped(Utf8Of(sheet, event.place)));
  if (!event.kind.empty()) Put(out, "CATEGORIES:" + Escaped(event.kind));
  Put(out, "END:VEVENT");
}

}  // namespace

std::string Utf8Of(const data::Sheet& sheet, std::span<const std::uint8_t> codes) {
  std::string utf8;
  for (const std::uint8_t code : codes) utf8 += data::EncodeUtf8(sheet.code_page[code]);
  return utf8;
}

// Days to a civil date: the well-known era arithmetic over 400-year cycles.
CivilTime CivilOf(std::int64_t seconds) {
  constexpr std::int64_t kDay = 86400;
  // Division rounds toward zero, so negative times are moved down first: second -1 gives day -1
  // and of_day 86399, which is 23:59:59 on the day before 1970.
  const std::int64_t days = (seconds >= 0 ? seconds : seconds - (kDay - 1)) / kDay;
  const std::int64_t of_day = seconds - days * kDay;
  const std::int64_t shifted = days + 719468;  // from 0000-03-01
  const std::int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
  const std::int64_t day_of_era = shifted - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Years here begin in March, which puts the leap day last. For second 0 day_of_year is 306, so
  // this gives 10, and the lines below make it day 1 of month 1.
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  const auto month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February still count to the year begun the March before, hence the added 1: 1969
  // becomes 1970 for second 0.
  return {year_of_era + era * 400 + (month <= 2 ? 1 : 0),
          month,
          day,
          static_cast<int>(of_day / 3600),
          static_cast<int>(of_day / 60 % 60),
          static_cast<int>(of_day % 60)};
}

std::string CalendarFile(const data::Sheet& sheet, std::int64_t now_s) {
  std::string out;
  const std::string stamp = UtcOf(now_s);
  Put(out, "BEGIN:VCALENDAR");
  Put(out, "VERSION:2.0");
  Put(out, "PRODID:-//wpinfo//" + sheet.name + "//EN");
  Put(out, "CALSCALE:GREGORIAN");
  Put(out, "METHOD:PUBLISH");
  Put(out, "X-WR-CALNAME:" + Escaped(sheet.title));
  for (const data::TimetableEvent& event : sheet.timetable.events)
    PutEvent(out, sheet, event, stamp);
  Put(out, "END:VCALENDAR");
  return out;
}

}  // namespace text
