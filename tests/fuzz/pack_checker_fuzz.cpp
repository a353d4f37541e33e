// libFuzzer target over the content kit's checker: whatever bytes an organiser's
// tools may write, as the text, the plain banner, the credits, the settings, the
// ANSI banner and its SAUCE record, the timetable. Nothing crashes or hangs, every fault has a
// place, and what is converted keeps its shape.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "data/blocks.h"
#include "data/pack_rules.h"
#include "kit/ansi_banner.h"
#include "kit/credits.h"
#include "kit/info_text.h"
#include "kit/plain_banner.h"
#include "kit/settings.h"
#include "kit/texts.h"
#include "kit/timetable.h"

namespace {

// Calls abort instead of using assert, so the checks also hold in builds with NDEBUG; libFuzzer
// treats the abort as a crash and keeps the input.
void Require(bool holds) {
  if (!holds) std::abort();
}

// Lines and columns count from 1, so a 0 means that a fault was reported without its place.
void RequirePlaces(const kit::Faults& faults) {
  for (const kit::Fault& fault : faults.list()) {
    Require(fault.line >= 1 && fault.column >= 1 && !fault.what.empty());
  }
}

// Passes the same input through three converters, each with a different code page, and gathers
// their faults in one list.
void CheckTexts(std::string_view text) {
  kit::Faults faults;
  const auto codes = kit::ConvertInfoText(text, data::kMazovia, faults);
  // The result is whole rows with no separators, so its size must divide by the column count, even
  // when faults were found.
  Require(codes.size() % data::kTextColumns == 0);
  Require(codes.size() <= data::kMostTextLines * data::kTextColumns);
  for (const std::uint8_t code : codes) Require(code >= 0x20);
  kit::ConvertPlainBanner(text, data::kCp437, faults);
  for (const kit::Line& line : kit::ConvertCredits(text, data::kCp852, faults))
    Require(line.size() <= data::kInformationWidth);
  RequirePlaces(faults);
}

void CheckSettings(std::string_view text) {
  kit::Faults faults;
  const kit::Settings settings = kit::ReadSettings(text, faults);
  // Holds for any input, including settings that name no usable table.
  Require(settings.table != nullptr);
  const auto texts = kit::ConvertTexts(settings, faults);
  for (std::size_t id = 0; id < texts.size(); ++id)
    Require(texts[id].size() <= data::kTextSlots[id].columns);
  // These texts are optional; an absent one is skipped, not treated as empty.
  for (const auto* host_text : {&settings.rejection, &settings.closing, &settings.again}) {
    if (*host_text) kit::CheckHostText(**host_text, "host text", faults);
  }
  RequirePlaces(faults);
}

void CheckAnsi(std::span<const std::uint8_t> bytes) {
  kit::Faults faults;
  const kit::SauceRead sauce = kit::ReadSauce(bytes, "banner.ans", faults);
  Require(sauce.picture_bytes <= bytes.size());
  const kit::AnsiBanner banner = kit::ConvertAnsiBanner(bytes, data::kCp437, faults);
  // Bit 7 of an attribute may be set only when the SAUCE record asks for iCE colours. Without a
  // record, or with the flag off, 1Eh passes and 9Eh aborts.
  if (!(sauce.sauce && sauce.sauce->ice_colours)) {
    for (const std::uint8_t attribute : banner.colours) Require(attribute < 0x80);
  }
  RequirePlaces(faults);
}

// Events by their start, each ending after it starts, within the dialog's bounds.
void CheckTimetable(std::string_view text) {
  kit::Faults faults;
  const data::Timetable timetable =
      kit::ConvertTimetable(text, "Europe/Berlin", data::kCp437, "party", faults);
  Require(timetable.events.size() <= data::kMostTimetableEvents);
  for (std::size_t index = 0; index < timetable.events.size(); ++index) {
    const data::TimetableEvent& event = timetable.events[index];
    Require(event.end_s > event.start_s);
    // Equal starts are allowed; the first event has no predecessor to compare with.
    Require(index == 0 || timetable.events[index - 1].start_s <= event.start_s);
    Require(event.uid.size() <= data::kMostEventUidBytes);
    // Titles and places are held to their limits only when the list has no faults, whereas order,
    // duration and uid length are required regardless.
    if (faults.empty()) {
      Require(!event.title.empty() && event.title.size() <= data::kMostEventTitleColumns);
      Require(event.place.size() <= data::kMostEventPlaceColumns);
    }
  }
  RequirePlaces(faults);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Only a view of the same bytes: nothing is copied, and they need not be valid text or end in a
  // zero.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckTexts(text);
  CheckSettings(text);
  CheckAnsi({data, size});
  CheckTimetable(text);
  return 0;
}
