#pragma once
// The party's timetable as the viewer reads it: what is on now and what comes next, and
// the times of day, dates and zones' labels in either the user's zone or the party's.

#include <cstdint>
#include <string>

#include "data/sheet.h"
#include "text/calendar.h"

namespace text {

// The party runs from this long before its first event until its last one ends.
inline constexpr std::int64_t kPartyLeadS = 60 * 60;

struct OnNow {
  const data::TimetableEvent* now = nullptr;   // the latest to have started and not ended
  const data::TimetableEvent* next = nullptr;  // the first still to start
};

// While the party runs, what is on at `now_s` and what is next; before and after, neither.
OnNow WhatIsOn(const data::Timetable& timetable, std::int64_t now_s);

// The civil time at `at_s` in a zone `offset_s` ahead of UTC.
CivilTime ToLocal(std::int64_t at_s, std::int32_t offset_s);

// ASCII, which every screen font shows at these codes: "14:05", "2027-08-14", "UTC+09:00".
std::string ClockText(const CivilTime& time);
std::string DateText(const CivilTime& time);
std::string OffsetLabel(std::int32_t offset_s);
// The time left until an event: "7 min", "1 h 05 min"; a started minute counts whole.
std::string CountdownText(std::int64_t seconds);

}  // namespace text
