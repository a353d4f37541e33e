/*
 * Shows the timetable as a scrolling list in a dialog. TimetableRows turns the events into
 * finished rows of screen codes, and it runs afresh for each drawing and each scroll, so that
 * marks, ended flags and row counts follow the clock. A View on ShowTimetable's stack holds the
 * zone and the top row: TakeKey changes it, DrawList paints from it, and the minute handler
 * redraws with it. That handler must be taken back before the dialog closes, as it refers to the
 * same View.
 */
#include "text/timetable_dialog.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "screen/dialog.h"
#include "screen/primitives.h"
#include "text/calendar.h"
#include "text/export.h"
#include "text/now_next.h"
#include "text/timetable.h"

namespace text {
namespace {

namespace pc = platform::pc;

constexpr int kListRows = data::kTimetableHeight - 2;  // the zone's line and the keys' below
constexpr std::uint8_t kNowMark = 0x10;                // ►
constexpr std::size_t kMargin = 1;
constexpr std::size_t kRowColumns = data::kTimetableWidth - 2 * kMargin;

using Codes = std::vector<std::uint8_t>;

// One finished line of the list; the defaults suit a heading, so an event's row sets `now` and
// `ended` itself.
struct Row {
  Codes codes;
  bool now = false;
  bool ended = true;  // a day's heading counts as ended: the view starts at an event
  bool heading = false;
};

void Append(Codes& codes, std::span<const std::uint8_t> more) {
  codes.insert(codes.end(), more.begin(), more.end());
}
void Append(Codes& codes, const std::string& ascii) {
  codes.insert(codes.end(), ascii.begin(), ascii.end());
}

// A heading for each day in the zone shown, with the zone's offset; an event whose offset
// differs from its day's (the night the clocks change) carries its own.
std::vector<Row> TimetableRows(core::Program& program, ZoneShown zone, std::int64_t now_s) {
  std::vector<Row> rows;
  // Points into the same events the loop below walks by reference, so comparing addresses finds
  // the running one; a copy in the loop would never match.
  const data::TimetableEvent* on_now = WhatIsOn(program.Sheet->timetable, now_s).now;
  std::string day;
  std::int32_t day_offset = 0;
  for (const data::TimetableEvent& event : program.Sheet->timetable.events) {
    const std::int32_t offset = ShownOffset(program, zone, event, event.start_s);
    const CivilTime start = ToLocal(event.start_s, offset);
    // Events of one day need to be adjacent: a heading is added at each change of date, the first
    // event included.
    if (DateText(start) != day) {
      day = DateText(start);
      day_offset = offset;
      Row heading;
      heading.heading = true;
      Append(heading.codes, day + "  " + OffsetLabel(offset));
      rows.push_back(std::move(heading));
    }
    Row row;
    row.now = &event == on_now;
    // An event that ends exactly now has ended, as in WhatIsOn, so a row is not both running and
    // ended.
    row.ended = event.end_s <= now_s;
    row.codes.push_back(row.now ? kNowMark : ' ');
    // Looked up again for the end, since the clocks may change during the event.
    const std::int32_t end_offset = ShownOffset(program, zone, event, event.end_s);
    Append(row.codes, " " + ClockText(start) + "-" + ClockText(ToLocal(event.end_s, end_offset)));
    if (offset != day_offset) Append(row.codes, " " + OffsetLabel(offset));
    Append(row.codes, "  ");
    Append(row.codes, event.title);
    if (!event.place.empty()) {
      Append(row.codes, ", ");
      Append(row.codes, event.place);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The first row of an event not yet ended, under its day's heading when that is just above.
int RowOfNow(const std::vector<Row>& rows) {
  const auto first =
      std::find_if(rows.begin(), rows.end(), [](const Row& row) { return !row.ended; });
  if (first == rows.end()) return 0;
  const auto index = static_cast<int>(first - rows.begin());
  // With the rows heading, ended, heading, running, the search gives 3 and the heading at 2 is
  // returned, so the day stays visible; when all have ended, the list starts at 0.
  return index > 0 && rows[static_cast<std::size_t>(index - 1)].heading ? index - 1 : index;
}

struct View {
  ZoneShown zone = ZoneShown::kYours;
  int top = 0;
};

// Keeps the last page full: with 5 rows more than fit the limit is 5, and a list that fits, or is
// empty, gives 0.
int LastTop(const std::vector<Row>& rows) {
  return std::max(0, static_cast<int>(rows.size()) - kListRows);
}

void DrawList(core::Program& program, const View& view) {
  const std::int64_t now_s = NowSeconds(program);
  const std::vector<Row> rows = TimetableRows(program, view.zone, now_s);
  const auto left = static_cast<std::uint8_t>(program.DialogTextColumn);
  const auto top = static_cast<std::uint8_t>(program.DialogTextRow);
  // Cleared first, since rows vary in length and the list may end above the bottom.
  screen::FillArea(program, left, top, static_cast<std::uint8_t>(left + data::kTimetableWidth - 1),
                   static_cast<std::uint8_t>(top + kListRows - 1), pc::kBlack, pc::kLightGrey);
  for (int k = 0; k < kListRows && view.top + k < static_cast<int>(rows.size()); ++k) {
    const Row& row = rows[static_cast<std::size_t>(view.top + k)];
    const auto screen_row = static_cast<std::uint8_t>(top + k);
    const std::size_t count = std::min(row.codes.size(), kRowColumns);
    screen::WriteTextAt(program, static_cast<std::uint16_t>(left + kMargin), screen_row,
                        std::span(row.codes).first(count));
    if (row.now)
      screen::PaintSpan(program, left, screen_row, data::kTimetableWidth, pc::kBlack, pc::kCyan);
  }
  Codes zone;
  Append(zone,
         data::Text(*program.Sheet, view.zone == ZoneShown::kYours ? data::TextId::kYourTime
                                                                   : data::TextId::kPartyTime));
  if (view.zone == ZoneShown::kParty) Append(zone, " (" + program.Sheet->timetable.zone + ")");
  screen::FillArea(program, left, static_cast<std::uint8_t>(top + kListRows),
                   static_cast<std::uint8_t>(left + data::kTimetableWidth - 1),
                   static_cast<std::uint8_t>(top + kListRows), pc::kBlack, pc::kLightGrey);
  screen::WriteDialogLine(program, kListRows,
                          std::span(zone).first(std::min(zone.size(), kRowColumns)));
}

void SaveCalendar(core::Program& program) {
  const std::string file = CalendarFile(*program.Sheet, NowSeconds(program));
  WriteWholeFile(program, program.Sheet->name + ".ics",
                 {reinterpret_cast<const std::uint8_t*>(file.data()), file.size()});
}

// Moves by one row, by a page or to an end, kept between 0 and `last_top`; another key leaves the
// view as it is.
void Scroll(View& view, std::uint8_t scan_code, int last_top) {
  switch (scan_code) {
    case pc::kUp:
      view.top = std::max(view.top - 1, 0);
      break;
    case pc::kDown:
      view.top = std::min(view.top + 1, last_top);
      break;
    case pc::kPageUp:
      view.top = std::max(view.top - kListRows, 0);
      break;
    case pc::kPageDown:
      view.top = std::min(view.top + kListRows, last_top);
      break;
    case pc::kHome:
      view.top = 0;
      break;
    case pc::kEnd:
      view.top = last_top;
      break;
    default:
      break;
  }
}

// The keys until Esc or F4; true for a key that changes what the list shows.
bool TakeKey(core::Program& program, View& view, bool& open) {
  const std::uint8_t code = screen::ReadKey(program);
  if (code == pc::kEsc) {
    open = false;
    return false;
  }
  if (code == pc::kTab) {
    view.zone = view.zone == ZoneShown::kYours ? ZoneShown::kParty : ZoneShown::kYours;
    return true;
  }
  // An extended key comes as two codes, and the second must be read here or it would be taken for
  // a key of its own on the next call.
  if (code != pc::kExtendedKey) return false;
  const std::uint8_t scan_code = screen::ReadKey(program);
  if (scan_code == pc::kF4 || scan_code == pc::kEsc) {
    open = false;
  } else if (scan_code == pc::kF2) {
    SaveCalendar(program);
  } else {
    // The row count depends on the zone, as events can fall on other dates there and need more or
    // fewer headings, so the limit is worked out at each key.
    Scroll(view, scan_code, LastTop(TimetableRows(program, view.zone, NowSeconds(program))));
    return true;
  }
  return false;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> TimetableText(core::Program& program) {
  std::vector<std::vector<std::uint8_t>> lines;
  for (Row& row : TimetableRows(program, ZoneShown::kYours, NowSeconds(program)))
    lines.push_back(std::move(row.codes));
  return lines;
}

void ShowTimetable(core::Program& program) {
  View view;
  const std::vector<Row> rows = TimetableRows(program, view.zone, NowSeconds(program));
  view.top = std::min(RowOfNow(rows), LastTop(rows));
  screen::OpenDialog(program, [&program, &view] {
    screen::DrawDialog(program, data::kTimetableWidth, data::kTimetableHeight,
                       data::Text(*program.Sheet, data::TextId::kTimetableTitle));
    screen::WriteDialogLine(program, kListRows + 1,
                            data::Text(*program.Sheet, data::TextId::kTimetableKeys));
    view.top = std::min(view.top, LastTop(TimetableRows(program, view.zone, NowSeconds(program))));
    DrawList(program, view);
  });
  // The marker moves on with the minutes, as the line under the dialog does.
  std::function<void()> on_minute = std::exchange(program.OnMinute, nullptr);
  program.OnMinute = [&] {
    if (on_minute) on_minute();
    DrawList(program, view);
  };
  for (bool open = true; open;) {
    if (TakeKey(program, view, open)) DrawList(program, view);
  }
  // Put back before the dialog closes: the new handler refers to `view` and `on_minute`, locals
  // that end with this call, and would draw the list over the restored screen.
  program.OnMinute = std::move(on_minute);
  screen::CloseDialog(program);
}

}  // namespace text
