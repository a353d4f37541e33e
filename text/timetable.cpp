/*
 * Works on times in seconds since 1970 UTC and keeps no state: WhatIsOn picks events from a
 * timetable, and the rest turn a shifted time, an offset or a duration into short ASCII text.
 */
#include "text/timetable.h"

#include <algorithm>

namespace text {
namespace {

std::string TwoDigits(int value) {
  return {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

}  // namespace

OnNow WhatIsOn(const data::Timetable& timetable, std::int64_t now_s) {
  const auto& events = timetable.events;
  if (events.empty()) return {};
  // The event that ends last need not be the last to start, so the ends are compared.
  const auto last_end =
      std::max_element(events.begin(), events.end(),
                       [](const data::TimetableEvent& a, const data::TimetableEvent& b) {
                         return a.end_s < b.end_s;
                       });
  if (now_s < events.front().start_s - kPartyLeadS || now_s >= last_end->end_s) return {};
  OnNow on;
  for (const data::TimetableEvent& event : events) {
    // Relies on events ordered by start: the loop stops at the first one still ahead, and a later
    // start replaces an earlier one in `now`.
    if (event.start_s > now_s) {
      on.next = &event;
      break;
    }
    if (now_s < event.end_s) on.now = &event;
  }
  return on;
}

CivilTime ToLocal(std::int64_t at_s, std::int32_t offset_s) { return CivilOf(at_s + offset_s); }

std::string ClockText(const CivilTime& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute);
}

std::string DateText(const CivilTime& time) {
  return std::to_string(time.year) + "-" + TwoDigits(time.month) + "-" + TwoDigits(time.day);
}

std::string OffsetLabel(std::int32_t offset_s) {
  // The sign is taken off first, as TwoDigits needs values that are not negative: -12600 s gives
  // 210 minutes, "UTC-03:30".
  const std::int32_t minutes = (offset_s < 0 ? -offset_s : offset_s) / 60;
  return std::string("UTC") + (offset_s < 0 ? "-" : "+") + TwoDigits(minutes / 60) + ":" +
         TwoDigits(minutes % 60);
}

std::string CountdownText(std::int64_t seconds) {
  // Rounds up: 61 s gives 2 min, and 3541 s gives 60, shown as "1 h 00 min"; a negative time
  // counts as 0.
  const std::int64_t minutes = (std::max<std::int64_t>(seconds, 0) + 59) / 60;
  if (minutes < 60) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + TwoDigits(static_cast<int>(minutes % 60)) + " min";
}

}  // namespace text
