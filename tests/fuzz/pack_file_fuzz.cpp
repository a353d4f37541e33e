// libFuzzer target over the pack file's reader: any bytes as a pack file, and the same bytes
// with their length and checksum made right (zlib's CRC-32), so that the sections' own
// checks are reached. Nothing crashes or hangs, a refusal is one line, and a sheet that
// comes back is within every bound and is what its own file, as the writer makes it,
// reads back as.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "data/pack_file.h"
#include "data/pack_rules.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void RequireBounds(const data::Sheet& sheet) {
  Require(data::IsPackName(sheet.name));
  Require(!sheet.title.empty());
  Require(sheet.text.size() % data::kTextColumns == 0);
  Require(sheet.LineCount() >= 1 && sheet.LineCount() <= data::kMostTextLines);
  Require(sheet.banner_colours.empty() || sheet.banner_colours.size() == sheet.banner.size());
  for (std::size_t id = 0; id < data::kTextCount; ++id)
    Require(sheet.texts[id].size() <= data::kTextSlots[id].columns);
  Require(sheet.credits.size() <= data::kCreditLines);
  for (const auto& line : sheet.credits) Require(line.size() <= data::kInformationWidth);
  Require(sheet.venue.pace_ms >= data::kLeastVenuePaceMs &&
          sheet.venue.pace_ms <= data::kMostVenuePaceMs);
  for (std::size_t code = 1; code < sheet.code_page.size(); ++code)
    Require(!data::IsControl(sheet.code_page[code]) && sheet.code_page[code] <= 0x10FFFF);
  const data::Timetable& timetable = sheet.timetable;
  Require(timetable.events.size() <= data::kMostTimetableEvents);
  Require(timetable.events.empty() || data::IsZoneName(timetable.zone));
  for (std::size_t index = 0; index < timetable.events.size(); ++index) {
    const data::TimetableEvent& event = timetable.events[index];
    Require(event.end_s > event.start_s && event.start_s >= data::kFirstEventSecond);
    Require(index == 0 || timetable.events[index - 1].start_s <= event.start_s);
    Require(!event.title.empty() && event.title.size() <= data::kMostEventTitleColumns);
    Require(event.place.size() <= data::kMostEventPlaceColumns && !event.uid.empty());
  }
}

void Check(std::span<const std::uint8_t> bytes) {
  const auto read = data::ReadPackFile(bytes);
  if (const auto* fault = std::get_if<std::string>(&read)) {
    Require(!fault->empty() && fault->find('\n') == std::string::npos);
    return;
  }
  const data::Sheet& sheet = std::get<data::Sheet>(read);
  RequireBounds(sheet);
  // Skipped sections and another order aside, the file is the writer's.
  const std::vector<std::uint8_t> written = data::WritePackFile(sheet);
  Require(written.size() <= bytes.size());
  const auto again = data::ReadPackFile(written);
  Require(std::holds_alternative<data::Sheet>(again));
  Require(data::WritePackFile(std::get<data::Sheet>(again)) == written);
}

// The bytes with the whole file's length and the checksum that the reader expects.
std::vector<std::uint8_t> Closed(std::span<const std::uint8_t> bytes) {
  std::vector<std::uint8_t> closed(bytes.begin(), bytes.end());
  if (closed.size() < 20) return closed;
  for (std::size_t i = 0; i < 4; ++i)
    closed[12 + i] = static_cast<std::uint8_t>(closed.size() >> (8 * i));
  const std::size_t end = closed.size() - 4;
  const auto crc = static_cast<std::uint32_t>(::crc32(0, closed.data(), static_cast<uInt>(end)));
  for (std::size_t i = 0; i < 4; ++i) closed[end + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  return closed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Check({data, size});
  Check(Closed({data, size}));
  return 0;
}
