/*
 * Turns the lines of a party's timetable into events with UTC start and end, uid and converted
 * texts. ConvertTimetable makes one LineReader for each event line; its Event splits the fields,
 * parses them and resolves local times in the party's zone. Ends that a line leaves out wait for
 * FillEnds, which needs all events read and sorted. A line refused by its reader adds faults and
 * yields no event, and the reading goes on. The zone name has to pass IsKnownZone first, because
 * ConvertTimetable looks it up without catching the library's exception.
 */
#include "kit/timetable.h"

#include <date/tz.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/pack_rules.h"
#include "kit/lines.h"
#include "kit/settings.h"

namespace kit {
namespace {

namespace chrono = std::chrono;

constexpr std::int64_t kLastEventSeconds = 3600;  // how long the last event without an end lasts
constexpr int kFirstYear = 2000, kLastYear = 2099;
constexpr std::size_t kMostIdLength = 64;
constexpr char kSeparator = '|';
constexpr std::size_t kMostFields = 5;  // when, title, place, kind, id

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t'; }

// An event's own id: 1 to 64 of A-Z a-z 0-9 . _ -
bool IsEventId(std::string_view id) {
  return !id.empty() && id.size() <= kMostIdLength && std::all_of(id.begin(), id.end(), [](char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '_' ||
           c == '-';
  });
}

// For values from 0 up; a minus sign would land after the padding zero.
std::string TwoDigits(std::int64_t value) {
  return std::string(value < 10 ? "0" : "") + std::to_string(value);
}

// HH:MM of a local time given as seconds.
std::string ClockOf(std::int64_t local_s) {
  // % keeps the sign of a negative value, so the day's length is added before a second %: -3600
  // becomes 82800, which is 23:00.
  const std::int64_t of_day = (local_s % 86400 + 86400) % 86400;
  return TwoDigits(of_day / 3600) + ":" + TwoDigits(of_day / 60 % 60);
}

// A wall-clock time with no zone of its own; only InstantOf ties it to UTC. `at` is a byte offset,
// kept so that later checks can still point at the time.
struct LocalTime {
  int year = 0;
  unsigned month = 0, day = 0;
  int hour = 0, minute = 0;
  std::size_t at = 0;  // where its time stands in the line

  date::local_seconds Seconds() const {
    return date::local_days{date::year{year} / date::month{month} / date::day{day}} +
           chrono::hours{hour} + chrono::minutes{minute};
  }
  std::string Day() const {
    // The year is not padded: TakeDay's range of years keeps it at four digits, and Event cuts
    // this string at fixed positions for the uid.
    return std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
  }
  std::string Clock() const { return TwoDigits(hour) + ":" + TwoDigits(minute); }
};

// `s` counts UTC seconds from 1970; `offset_s` is what the zone adds to it to give local time at
// that moment.
struct Instant {
  std::int64_t s;
  std::int32_t offset_s;
};

// A part of a line, without the spaces and tabs around it.
struct Part {
  std::size_t begin, end;  // bytes of the line
};

// The made uid's part from the title: lower-case ASCII letters and digits, any other letter
// as it is, every run of other characters one -.
std::string Slug(std::string_view title) {
  // "Demo Compo #1!" becomes "demo-compo-1": the space and # share one dash, and the dash from the
  // ! is popped at the end. Bytes from 0x80 up are copied, which keeps UTF-8 letters whole. A
  // title of punctuation alone gives "event".
  std::string slug;
  for (const char c : title) {
    const bool ascii = static_cast<unsigned char>(c) < 0x80;
    if (!ascii || IsDigit(c) || (c >= 'a' && c <= 'z')) {
      slug += c;
    } else if (c >= 'A' && c <= 'Z') {
      slug += static_cast<char>(c - 'A' + 'a');
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  if (!slug.empty() && slug.back() == '-') slug.pop_back();
  return slug.empty() ? "event" : slug;
}

// `has_end` tells FillEnds which ends came from the line and must be left alone.
struct Read {
  data::TimetableEvent event;
  bool has_end = false;
};

// Reads a single line and serves for one call of Event, since failed_ is not reset. It holds a
// view of the line and references to the zone, table and faults, so all of these must outlive it.
class LineReader {
 public:
  LineReader(std::string_view line, std::size_t number, const date::time_zone& zone,
             const data::CodePageTable& table, Faults& faults)
      : line_(line), number_(number), zone_(zone), table_(table), faults_(faults) {}

  // A wrong number of fields or a missing title ends the reading at once. After that all fields
  // are read before the result is judged, so a bad time and a bad kind on one line are both
  // reported.
  std::optional<Read> Event(std::string_view pack_name) {
    const std::vector<Part> fields = Fields();
    if (fields.size() > kMostFields)
      return Fault(Separator(kMostFields), std::string(kTooManyFields));
    if (fields.size() < 2 || Text(fields[1]).empty()) {
      // With no | the fault stands at the line's end, otherwise where the empty title would be.
      const std::size_t at = fields.size() < 2 ? line_.size() : fields[1].begin;
      return Fault(at, "an event needs a title after its time and a |: " + std::string(kForm));
    }
    Read read;
    const std::optional<std::pair<LocalTime, std::optional<LocalTime>>> when = When(fields[0]);
    read.event.title = Codes(fields[1], data::kMostEventTitleColumns, "title");
    if (fields.size() > 2)
      read.event.place = Codes(fields[2], data::kMostEventPlaceColumns, "place");
    if (fields.size() > 3) read.event.kind = Kind(fields[3]);
    const std::string id = fields.size() > 4 ? Id(fields[4]) : std::string();
    // Codes, Kind and Id return a value even after a fault, so failed_ is what drops the event
    // here.
    if (!when || failed_) return std::nullopt;
    const auto start = InstantOf(when->first);
    const auto end = when->second ? InstantOf(*when->second) : std::nullopt;
    // An empty `end` can mean that none was given or that it did not resolve; when->second tells
    // the two apart.
    if (!start || (when->second && !end)) return std::nullopt;
    read.event.start_s = start->s;
    read.event.party_offset_s = start->offset_s;
    read.has_end = end.has_value();
    // Instants are compared, not clock readings. 23:00-01:00 without a second day puts the end 22
    // hours before the start and is refused.
    if (end && end->s <= start->s) {
      return Fault(when->second->at, "the end " + when->second->Clock() +
                                         " is not after the start " + when->first.Clock() +
                                         "; an event through midnight gives its end's day: " +
                                         "2027-10-30 23:00-2027-10-31 01:00");
    }
    if (end) read.event.end_s = end->s;
    const std::string day = when->first.Day();
    // "Demo Compo" on 2027-10-30 in the pack "river" gives 20271030-demo-compo@river. An id of its
    // own replaces the day and the title but keeps the @ and the pack's name.
    read.event.uid = (id.empty() ? day.substr(0, 4) + day.substr(5, 2) + day.substr(8, 2) + "-" +
                                       Slug(Text(fields[1]))
                                 : id) +
                     "@" + std::string(pack_name);
    return read;
  }

 private:
  static constexpr std::string_view kForm = "YYYY-MM-DD HH:MM[-HH:MM] | title | place | kind | id";
  static constexpr std::string_view kTooManyFields =
      "more than five fields (time | title | place | kind | id); a | cannot stand in a title";

  // Takes a byte offset and reports a column. The nullopt lets any function that returns an
  // optional write `return Fault(...)`; the others call it and rely on failed_.
  std::nullopt_t Fault(std::size_t at, std::string what) {
    faults_.Add(kTimetableFile, number_, ColumnAt(at), std::move(what));
    failed_ = true;
    return std::nullopt;
  }
  std::size_t ColumnAt(std::size_t at) const {
    // Counts the bytes that do not continue a UTF-8 letter: after one two-byte letter, byte offset
    // 2 is column 2.
    return 1 + static_cast<std::size_t>(std::count_if(
                   line_.begin(), line_.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
  std::string_view Text(Part part) const { return line_.substr(part.begin, part.end - part.begin); }

  // Where the `index`th separator stands, from 1.
  std::size_t Separator(std::size_t index) const {
    // The line must hold at least `index` separators, since a failed find plus 1 wraps to 0. Event
    // asks for the fifth only after Fields has found a sixth part.
    std::size_t at = 0;
    for (std::size_t found = 0; found < index; ++found) at = line_.find(kSeparator, at) + 1;
    return at - 1;
  }

  // Stops at the sixth part, which is enough to know that there are too many. A | at the line's
  // end gives an empty last field, and trimming a blank field leaves begin == end.
  std::vector<Part> Fields() const {
    std::vector<Part> fields;
    for (std::size_t begin = 0;;) {
      std::size_t end = line_.find(kSeparator, begin);
      // Kept apart from `end`, which the next line may change, to tell whether a separator was
      // found.
      const std::size_t next = end;
      if (end == std::string_view::npos) end = line_.size();
      Part part{begin, end};
      while (part.begin < part.end && IsSpace(line_[part.begin])) ++part.begin;
      while (part.end > part.begin && IsSpace(line_[part.end - 1])) --part.end;
      fields.push_back(part);
      if (next == std::string_view::npos || fields.size() > kMostFields) return fields;
      begin = next + 1;
    }
  }

  // The run of characters from `at` that `holds` takes; `at` moves past it.
  template <typename Holds>
  std::string_view Run(std::size_t& at, std::size_t end, Holds holds) const {
    const std::size_t begin = at;
    while (at < end && holds(line_[at])) ++at;
    return line_.substr(begin, at - begin);
  }
  void SkipSpaces(std::size_t& at, std::size_t end) const { Run(at, end, IsSpace); }

  bool TakeDay(std::size_t& at, std::size_t end, LocalTime& time) {
    const std::size_t begin = at;
    const std::string_view day = Run(at, end, [](char c) { return IsDigit(c) || c == '-'; });
    // The fixed cuts and std::stoi below rely on IsDate taking nothing but YYYY-MM-DD. The run is
    // greedy, so a dash or digit right after the day spoils it.
    if (!IsDate(day)) {
      Fault(begin, "\"" + std::string(line_.substr(begin, std::min<std::size_t>(end - begin, 10))) +
                       "\" is not a day of the calendar as YYYY-MM-DD");
      return false;
    }
    time.year = std::stoi(std::string(day.substr(0, 4)));
    time.month = static_cast<unsigned>(std::stoi(std::string(day.substr(5, 2))));
    time.day = static_cast<unsigned>(std::stoi(std::string(day.substr(8, 2))));
    if (time.year < kFirstYear || time.year > kLastYear) {
      Fault(begin, "the year " + std::to_string(time.year) + " is not from " +
                       std::to_string(kFirstYear) + " to " + std::to_string(kLastYear));
      return false;
    }
    return true;
  }

  bool TakeClock(std::size_t& at, std::size_t end, LocalTime& time) {
    // Set before any check, because the faults here, in InstantOf and in Event's comparison all
    // point at it.
    time.at = at;
    const std::string_view clock = Run(at, end, [](char c) { return IsDigit(c) || c == ':'; });
    const std::size_t colon = clock.find(':');
    // The hour may have one digit, the minute needs two: 9:30 has its colon at 1 and a size of 1 +
    // 3. Without a colon the first test fails, so the indexing after it is not reached.
    const bool shaped =
        (colon == 1 || colon == 2) && clock.size() == colon + 3 && IsDigit(clock[colon + 1]) &&
        IsDigit(clock[colon + 2]) &&
        std::all_of(clock.begin(), clock.begin() + static_cast<std::ptrdiff_t>(colon), IsDigit);
    if (shaped) {
      time.hour = std::stoi(std::string(clock.substr(0, colon)));
      time.minute = std::stoi(std::string(clock.substr(colon + 1)));
    }
    if (!shaped || time.hour > 23 || time.minute > 59) {
      const std::string_view shown = clock.empty() ? line_.substr(time.at, end - time.at) : clock;
      Fault(time.at, "\"" + std::string(shown.substr(0, 8)) +
                         "\" is not a time of the day from 00:00 to 23:59");
      return false;
    }
    return true;
  }

  // YYYY-MM-DD HH:MM, then -HH:MM or -YYYY-MM-DD HH:MM for its end, spaces allowed around -.
  std::optional<std::pair<LocalTime, std::optional<LocalTime>>> When(Part part) {
    std::size_t at = part.begin;
    LocalTime start;
    if (!TakeDay(at, part.end, start)) return std::nullopt;
    SkipSpaces(at, part.end);
    if (!TakeClock(at, part.end, start)) return std::nullopt;
    SkipSpaces(at, part.end);
    if (at == part.end) return std::pair{start, std::nullopt};
    if (line_[at] != '-') {
      return Fault(at, "after the start, \"-\" and the end, or the | before the title: " +
                           std::string(kForm));
    }
    ++at;
    SkipSpaces(at, part.end);
    // Copying the start gives the end its day when the line writes only a time.
    LocalTime end = start;
    std::size_t peek = at;
    const std::string_view next =
        Run(peek, part.end, [](char c) { return IsDigit(c) || c == '-'; });
    // The run looks ahead without moving `at`. For 14:30 it stops at the colon with 2 characters,
    // so a time follows; 2027-10-31 gives 10 and is read as a day. A misspelt day such as 2027-1-1
    // has 8 and so gets the fault about days.
    if (next.size() > 5 && !TakeDay(at, part.end, end)) return std::nullopt;
    SkipSpaces(at, part.end);
    if (!TakeClock(at, part.end, end)) return std::nullopt;
    if (at != part.end)
      return Fault(at, "after the end, the | before the title: " + std::string(kForm));
    return std::pair{start, std::optional{end}};
  }

  // The instant that a local time of the party's zone stands for, where it stands for one.
  std::optional<Instant> InstantOf(const LocalTime& time) {
    // A local time may stand for one instant, none or two. In a zone that goes from +1 to +2 hours
    // at 01:00 UTC, `from` is 02:00 and `to` 03:00, so 02:30 does not exist. On the way back from
    // +2 to +1 they are 03:00 and 02:00, and 02:30 comes twice.
    const date::local_seconds local = time.Seconds();
    const date::local_info info = zone_.get_info(local);
    if (info.result == date::local_info::unique) {
      return Instant{(local - info.first.offset).time_since_epoch().count(),
                     static_cast<std::int32_t>(info.first.offset.count())};
    }
    // Outside the unique case, info.first is the period before the change and info.second the one
    // after it, so the end of the first is the change itself.
    const std::int64_t change_s = info.first.end.time_since_epoch().count();
    const std::string from = ClockOf(change_s + info.first.offset.count());
    const std::string to = ClockOf(change_s + info.second.offset.count());
    const bool gap = info.result == date::local_info::nonexistent;
    // Going back, `to` is the smaller reading, so the names swap to keep the advice in order.
    const std::string& earlier = gap ? from : to;
    const std::string& later = gap ? to : from;
    Fault(time.at, time.Clock() + (gap ? " does not exist" : " comes twice") + " in " +
                       zone_.name() + " on " + time.Day() + ", when the clocks go " +
                       (gap ? "forward" : "back") + " from " + from + " to " + to +
                       ": choose a time before " + earlier + " or from " + later);
    return std::nullopt;
  }

  std::vector<std::uint8_t> Codes(Part part, std::size_t most, std::string_view what) {
    // The limit applies to the converted codes, not to UTF-8 bytes. Faults that ConvertPart adds
    // do not set failed_, so such an event still counts for uids and ends.
    std::vector<std::uint8_t> codes =
        ConvertPart(Text(part), kTimetableFile, {number_, ColumnAt(part.begin)}, table_, faults_);
    if (codes.size() > most) {
      Fault(part.begin, "a " + std::string(what) + " of " + std::to_string(codes.size()) +
                            " columns; the timetable shows " + std::to_string(most));
    }
    return codes;
  }

  std::string Kind(Part part) {
    const std::string_view kind = Text(part);
    // An empty kind is allowed and stays empty.
    if (!kind.empty() && !data::IsEventKind(kind)) {
      Fault(part.begin, "the kind \"" + std::string(kind.substr(0, 20)) +
                            "\" is not 1 to 16 of a-z 0-9 -, as compo, talk, food");
    }
    return std::string(kind);
  }

  std::string Id(Part part) {
    const std::string_view id = Text(part);
    // An empty id is no fault: Event then makes the uid from the day and title.
    if (!id.empty() && !IsEventId(id)) {
      Fault(part.begin,
            "the id \"" + std::string(id.substr(0, 70)) + "\" is not 1 to 64 of A-Z a-z 0-9 . _ -");
    }
    return std::string(id);
  }

  std::string_view line_;
  std::size_t number_;
  const date::time_zone& zone_;
  const data::CodePageTable& table_;
  Faults& faults_;
  bool failed_ = false;
};

// Blank lines count as comments too. Only a # that comes first starts one, so a title may contain
// it.
bool IsComment(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

// An event without an end lasts until the next one that starts later; the last one an hour.
void FillEnds(std::vector<Read>& reads) {
  // The stable sort keeps the file's order among events that start together. The search below
  // needs the order by start, as it takes the first later one it meets.
  std::stable_sort(reads.begin(), reads.end(),
                   [](const Read& a, const Read& b) { return a.event.start_s < b.event.start_s; });
  for (auto read = reads.begin(); read != reads.end(); ++read) {
    if (read->has_end) continue;
    // Events that start together are passed over: with starts at 10:00, 10:00 and 12:00 and no
    // ends, the first two end at 12:00 and the last at 13:00.
    const auto later = std::find_if(read, reads.end(), [&](const Read& next) {
      return next.event.start_s > read->event.start_s;
    });
    read->event.end_s =
        later == reads.end() ? read->event.start_s + kLastEventSeconds : later->event.start_s;
  }
}

}  // namespace

bool IsKnownZone(std::string_view name) {
  if (!data::IsZoneName(name)) return false;
  try {
    date::locate_zone(name);
    return true;
  } catch (const std::runtime_error&) {  // the library's only word for a name it lacks
    return false;
  }
}

data::Timetable ConvertTimetable(std::string_view utf8, std::string_view zone_name,
                                 const data::CodePageTable& table, std::string_view pack_name,
                                 Faults& faults) {
  data::Timetable timetable;
  timetable.zone = zone_name;
  // Throws for an unknown name, hence the need for IsKnownZone beforehand.
  const date::time_zone& zone = *date::locate_zone(zone_name);
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would hide a # or spoil the day on the first line.
  if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
  std::vector<Read> reads;
  std::map<std::string, std::size_t> uid_lines;
  std::size_t events = 0;
  ForEachLine(utf8, [&](std::string_view line, std::size_t number) {
    // Once over the limit the count stays there, so the lines that follow are skipped and the
    // fault is added once.
    if (IsComment(line) || events > data::kMostTimetableEvents) return;
    // Lines that later fail are counted as well, so a file with only faulty events is not also
    // reported as having none.
    if (++events > data::kMostTimetableEvents) {
      faults.Add(kTimetableFile, number, 1,
                 "more than " + std::to_string(data::kMostTimetableEvents) +
                     " events; the timetable holds " + std::to_string(data::kMostTimetableEvents));
      return;
    }
    std::optional<Read> read = LineReader(line, number, zone, table, faults).Event(pack_name);
    if (!read) return;
    // emplace leaves an existing entry alone, so a second and a third duplicate both name the
    // first line with that uid. Two events with the same title on one day clash here unless one
    // has its own id.
    const auto [first, inserted] = uid_lines.emplace(read->event.uid, number);
    if (!inserted) {
      faults.Add(kTimetableFile, number, 1,
                 "the same uid " + read->event.uid + " as line " + std::to_string(first->second) +
                     ": give one of them an id of its own (after the kind)");
      return;
    }
    reads.push_back(std::move(*read));
  });
  if (events == 0)
    faults.Add(kTimetableFile, 1, 1, "the timetable has no events: YYYY-MM-DD HH:MM | title");
  // Runs after the last line because an open end depends on events further down; it also leaves
  // the events in order of start.
  FillEnds(reads);
  for (Read& read : reads) timetable.events.push_back(std::move(read.event));
  return timetable;
}

}  // namespace kit
