/*
 * Shows the running and the coming event in two forms: a line on the banner's last row and a full
 * page. Both read the clock through NowSeconds, pick the events with WhatIsOn and build their text
 * as font codes in EventCodes. StartNowNextLine draws the line once and sets the minute hook to
 * draw it again. LineBytes composes the whole row before DrawNowNextLine copies it out, so the
 * same bytes can go to the screen and to a dialog's kept background.
 */
#include "text/now_next.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "screen/dialog.h"
#include "screen/font.h"
#include "screen/primitives.h"
#include "text/timetable.h"
#include "text/view.h"

namespace text {
namespace {

namespace pc = platform::pc;

constexpr std::uint16_t kLineRow = data::kBannerRows - 1;
constexpr std::uint8_t kLineAttribute = screen::MakeAttribute(pc::kBlack, pc::kCyan);
// Now's text fills columns 1 to 34 at most and next's 36 to 69, so column 35 stays blank between
// them and the label can start at 70.
constexpr std::size_t kHalfColumns = 34;  // now's and next's, the zone's label after them
constexpr std::size_t kLabelColumn = 70;

using Codes = std::vector<std::uint8_t>;

void Append(Codes& codes, std::span<const std::uint8_t> more) {
  codes.insert(codes.end(), more.begin(), more.end());
}
void Append(Codes& codes, const std::string& ascii) {
  codes.insert(codes.end(), ascii.begin(), ascii.end());
}

// "Now: 14:00 Title", its label from the sheet.
Codes EventCodes(core::Program& program, data::TextId label, const data::TimetableEvent& event,
                 std::int32_t offset_s) {
  Codes codes;
  Append(codes, data::Text(*program.Sheet, label));
  Append(codes, " " + ClockText(ToLocal(event.start_s, offset_s)) + " ");
  Append(codes, event.title);
  return codes;
}

// Writes only the character byte of each cell, so the attributes must already be in the row. Text
// that is too long is cut without a mark. The column must lie within the row, because the
// subtraction is unsigned.
void Put(std::span<std::uint8_t> row, std::size_t column, const Codes& codes, std::size_t most) {
  const std::size_t count = std::min({codes.size(), most, row.size() / 2 - column});
  for (std::size_t k = 0; k < count; ++k) row[2 * (column + k)] = codes[k];
}

ZoneShown LineZone(const core::Program& program) {
  return program.Venue.line_ms != 0 ? ZoneShown::kParty : ZoneShown::kYours;
}

// The row's 160 bytes: the line while the party runs, else the banner's own row.
std::array<std::uint8_t, pc::kRowBytes> LineBytes(core::Program& program) {
  std::array<std::uint8_t, pc::kRowBytes> row{};
  const data::Sheet& sheet = *program.Sheet;
  const std::int64_t now_s = NowSeconds(program);
  const OnNow on = WhatIsOn(sheet.timetable, now_s);
  // With no event to show, the row gets its banner cells back, so the line goes away at a later
  // redraw without a separate clearing step.
  if (on.now == nullptr && on.next == nullptr) {
    for (std::size_t column = 0; column < pc::kColumns; ++column) {
      const std::size_t cell = kLineRow * pc::kColumns + column;
      row[2 * column] = sheet.banner[cell];
      row[2 * column + 1] =
          sheet.banner_colours.empty() ? screen::kBannerAttribute : sheet.banner_colours[cell];
    }
    return row;
  }
  for (std::size_t column = 0; column < pc::kColumns; ++column) {
    row[2 * column] = ' ';
    row[2 * column + 1] = kLineAttribute;
  }
  const ZoneShown zone = LineZone(program);
  // One of the two is not null here, because the case with neither has returned above.
  const data::TimetableEvent& first = on.now != nullptr ? *on.now : *on.next;
  const std::int32_t label_offset = ShownOffset(program, zone, first, first.start_s);
  if (on.now != nullptr) {
    Put(row, 1, EventCodes(program, data::TextId::kNow, *on.now, label_offset), kHalfColumns);
  }
  if (on.next != nullptr) {
    // Taken at next's own start, since the local offset can change between the two events.
    const std::int32_t offset = ShownOffset(program, zone, *on.next, on.next->start_s);
    // Without a running event, next moves to the left half.
    Put(row, on.now != nullptr ? kHalfColumns + 2 : 1,
        EventCodes(program, data::TextId::kNext, *on.next, offset), kHalfColumns);
  }
  Codes label;
  Append(label, OffsetLabel(label_offset));
  Put(row, kLabelColumn, label, label.size());
  return row;
}

// A line of the page, centred; nothing for no codes.
void PageLine(core::Program& program, int row, const Codes& codes) {
  if (codes.empty()) return;
  // Longer text is cut to the row, which also keeps the column from going below zero; 20 codes
  // start at column 30.
  const std::size_t count = std::min<std::size_t>(codes.size(), pc::kColumns);
  screen::WriteTextAt(program, static_cast<std::uint16_t>((pc::kColumns - count) / 2),
                      static_cast<std::uint16_t>(row), std::span(codes).first(count));
}

// Takes two rows, the event and its place below it. Times here use the party's offset, whatever
// zone the banner line shows.
void PageEvent(core::Program& program, int row, data::TextId label,
               const data::TimetableEvent* event) {
  if (event == nullptr) return;
  PageLine(program, row, EventCodes(program, label, *event, event->party_offset_s));
  PageLine(program, row + 1, event->place);
}

}  // namespace

void DrawTimetablePage(core::Program& program) {
  // The fill comes first, so rows of an absent event or an empty place stay blank.
  screen::FillArea(program, 0, kFirstRow, pc::kColumns - 1, kFirstRow + kPageLines - 1, pc::kWhite,
                   pc::kBlue);
  const data::Sheet& sheet = *program.Sheet;
  const std::int64_t now_s = NowSeconds(program);
  const OnNow on = WhatIsOn(sheet.timetable, now_s);
  Codes title;
  Append(title, data::Text(sheet, data::TextId::kTimetableTitle));
  PageLine(program, kFirstRow + 1, title);
  PageEvent(program, kFirstRow + 4, data::TextId::kNow, on.now);
  PageEvent(program, kFirstRow + 8, data::TextId::kNext, on.next);
  // The zone label follows the running event, or the next one when nothing is on.
  const data::TimetableEvent* shown = on.now != nullptr ? on.now : on.next;
  if (on.next != nullptr) {
    Codes countdown;
    Append(countdown, data::Text(sheet, data::TextId::kStartsIn));
    Append(countdown, " " + CountdownText(on.next->start_s - now_s));
    PageLine(program, kFirstRow + 11, countdown);
  }
  if (shown != nullptr) {
    Codes zone;
    Append(zone, data::Text(sheet, data::TextId::kPartyTime));
    Append(zone, " " + OffsetLabel(shown->party_offset_s));
    PageLine(program, kFirstRow + kPageLines - 2, zone);
  }
}

// The limit itself counts as soon: with soon_minutes at 15, 900 seconds before the start gives
// true and 901 false.
bool NextIsSoon(core::Program& program) {
  const std::int64_t now_s = NowSeconds(program);
  const OnNow on = WhatIsOn(program.Sheet->timetable, now_s);
  return on.next != nullptr &&
         on.next->start_s - now_s <= std::int64_t{program.Sheet->timetable.soon_minutes} * 60;
}

std::int64_t NowSeconds(core::Program& program) {
  const std::int64_t now_ms = program.platform.clock.NowUtcMs();
  // Rounds down before 1970 too: -1 ms gives second -1, where plain division would give 0.
  return (now_ms >= 0 ? now_ms : now_ms - 999) / 1000;
}

std::int32_t ShownOffset(core::Program& program, ZoneShown zone, const data::TimetableEvent& event,
                         std::int64_t at_s) {
  // The instant matters only for the viewer's zone; the party's offset comes with the event.
  return zone == ZoneShown::kParty ? event.party_offset_s
                                   : program.platform.clock.LocalOffsetSeconds(at_s);
}

void DrawNowNextLine(core::Program& program) {
  const std::array<std::uint8_t, pc::kRowBytes> row = LineBytes(program);
  const std::size_t first = screen::CellOffset(0, kLineRow);
  // The kept background gets the row even when the dialog hides it, so that it does not hold an
  // outdated line.
  if (program.DialogBackground)
    std::copy(row.begin(), row.end(), program.DialogBackground->begin() + first);
  // A dialog that begins at or above the line's row keeps the screen from being written, so the
  // line is not drawn over it; one that begins lower does not.
  const bool covered = program.DialogBackground && program.DialogTextRow - 1 <= kLineRow;
  if (!covered) std::copy(row.begin(), row.end(), program.platform.video.Screen().begin() + first);
}

void StartNowNextLine(core::Program& program) {
  // Cleared first, so that a hook from an earlier call does not stay on for a sheet without a
  // timetable. The new hook holds the program by reference, which must therefore outlive it.
  program.OnMinute = nullptr;
  if (!data::HasTimetable(*program.Sheet)) return;
  program.OnMinute = [&program] { DrawNowNextLine(program); };
  DrawNowNextLine(program);
}

}  // namespace text
