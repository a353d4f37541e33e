#include "frame/venue.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "screen/primitives.h"
#include "text/now_next.h"
#include "text/timetable.h"
#include "text/view.h"

namespace frame {
namespace {

constexpr std::uint32_t kShortestHoldMs = 1000;

bool IsOn(const core::Program& program) { return program.Venue.line_ms != 0; }

bool PartyRuns(core::Program& program) {
  const text::OnNow on = text::WhatIsOn(program.Sheet->timetable, text::NowSeconds(program));
  return data::HasTimetable(*program.Sheet) && (on.now != nullptr || on.next != nullptr);
}

// The timetable's page in the text window for as long as a page of text stands, its
// countdown going on with the minutes; the text back after it. True when a key came.
bool ShowTimetablePage(core::Program& program) {
  text::DrawTimetablePage(program);
  std::function<void()> on_minute = std::exchange(program.OnMinute, nullptr);
  program.OnMinute = [&] {
    if (on_minute) on_minute();
    text::DrawTimetablePage(program);
  };
  const bool key = screen::WaitForKeyWithin(program, VenueHoldMs(program.Venue));
  program.OnMinute = std::move(on_minute);
  text::DrawPage(program);
  return key;
}

// From where the view stands: a line a pace, the ends held, the last page followed
// by the first. While the party runs the timetable's page follows the last; when an event
// is soon, every page of text.
void ScrollUntilKey(core::Program& program) {
  for (int scrolled = 0;;) {
    const bool at_end = program.TopLine >= text::LastTopLine(program);
    const bool held = at_end || program.TopLine == 0;
    const std::uint32_t wait_ms = held ? VenueHoldMs(program.Venue) : program.Venue.line_ms;
    if (screen::WaitForKeyWithin(program, wait_ms)) return;
    // A newer sheet may have come in the wait: a longer one scrolls on from the end held.
    if (at_end && program.TopLine >= text::LastTopLine(program)) {
      if (PartyRuns(program) && ShowTimetablePage(program)) return;
      text::GoHome(program);
      continue;
    }
    text::ScrollDown(program);
    const bool page_passed = ++scrolled % text::kPageLines == 0;
    if (page_passed && PartyRuns(program) && text::NextIsSoon(program) &&
        ShowTimetablePage(program))
      return;
  }
}

}  // namespace

std::uint32_t VenueHoldMs(const core::VenueMode& venue) {
  return std::max(kShortestHoldMs, venue.line_ms * text::kPageLines);
}

bool ChooseVenueDevice(core::Program& program) {
  if (!IsOn(program)) return true;
  if (program.SoundDevice == platform::pc::kNoDevice) program.SoundDevice = program.Venue.device;
  return program.SoundDevice != platform::pc::kNoDevice;
}

void ShowUntilKey(core::Program& program) {
  if (!IsOn(program)) return;
  // After the first interruption the reader has the view; scrolling resumes only when
  // WaitForReaderKey returns false.
  if (program.VenueHandedBack != 0 && screen::WaitForReaderKey(program)) return;
  ScrollUntilKey(program);
  program.VenueHandedBack = 1;
}

}  // namespace frame
