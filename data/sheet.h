#pragma once
// A pack as the viewer shows it: the default pack compiled into a build from data/, or what
// a pack file holds (data/pack_file.h). The program shows one sheet at a time.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "data/interface_texts.h"
#include "data/page_words.h"
#include "platform/pc.h"

namespace data {

// One event of a party's timetable, its times as instants, so that the viewer needs no zone
// rules of its own: the converter has applied the party's.
struct TimetableEvent {
  std::int64_t start_s = 0;  // seconds since 1970-01-01 00:00 UTC
  std::int64_t end_s = 0;    // as given; else the next event's start; the last one's start + 1 h
  std::int32_t party_offset_s = 0;  // the party's zone's offset from UTC at the start
  std::vector<std::uint8_t> title;  // in the font's codes
  std::vector<std::uint8_t> place;  // in the font's codes; may be empty
  std::string kind;                 // compo, deadline, talk, food, transport, ...; may be empty
  std::string uid;                  // the calendar's, the same when the event moves
};

struct Timetable {
  std::string zone;                    // the party's IANA zone, e.g. Europe/Warsaw
  std::vector<TimetableEvent> events;  // by start; empty: the pack has no timetable
  std::uint16_t soon_minutes = 10;     // the venue's countdown shows between pages so soon
};

struct Sheet {
  std::string name;                // the pack's name: its programs', its package's and its page's
  std::string title;               // UTF-8, the page's title
  std::string version;             // the package's version; empty for the default pack
  std::vector<std::uint8_t> text;  // 1 to kMostTextLines lines of kTextColumns codes
  std::array<std::uint8_t, kBannerRows * kTextColumns> banner{};
  std::vector<std::uint8_t> banner_colours;  // empty, or an attribute for each banner cell
  std::array<std::uint8_t, platform::pc::kFontBytes> font{};
  CodePageTable code_page{};                                // Unicode for each code of the font
  std::array<std::vector<std::uint8_t>, kTextCount> texts;  // each within its slot's columns
  std::vector<std::vector<std::uint8_t>> credits;           // at most kCreditLines lines
  VenueSettings venue{kDefaultVenuePaceMs, kDefaultVenueDevice};
  std::uint16_t page_poll_s = kDefaultPagePollSeconds;  // the page's pause between looks
  std::string rejection;  // UTF-8, the console's closing line for a machine turned away
  std::string closing;    // UTF-8, the page's line once the viewer has ended; empty: the page's own
  std::string again;      // UTF-8, the page's button that starts it anew; empty: the page's own
  // UTF-8, each of the web page's words (data/page_words.h); empty: the page's own.
  std::array<std::string, kPageWordCount> page_words;
  // What the pack says about itself (kit::PackAbout), for its package, page and --version;
  // all empty for the default pack.
  std::string language;        // a BCP 47 tag: de, pl, en-GB
  std::string description;     // UTF-8, one line: the package's Description, the page's meta
  std::string maintainer;      // UTF-8, "Name <user@host>": the package's
  std::string date;            // YYYY-MM-DD, the changelog's
  std::string authors;         // UTF-8, one line, for --version; may be empty
  std::string text_licence;    // an SPDX id, a space and its holders: of the text
  std::string banner_licence;  // of the banner
  std::string music_licence;   // of the module
  Timetable timetable;         // empty for the default pack

  std::size_t LineCount() const { return text.size() / kTextColumns; }
};

// Interface text `id` of `sheet`, in its font's codes.
inline CodedText Text(const Sheet& sheet, TextId id) {
  return sheet.texts[static_cast<std::size_t>(id)];
}

// A sheet shows a timetable only with the words to show it by (a pack file from before
// them has none).
inline bool HasTimetable(const Sheet& sheet) {
  return !sheet.timetable.events.empty() && !Text(sheet, TextId::kTimetableStatus).empty();
}

// The status row's text: the one that names F4 where there is a timetable.
inline TextId StatusTextId(const Sheet& sheet) {
  return HasTimetable(sheet) ? TextId::kTimetableStatus : TextId::kStatus;
}

// The default pack of a build from data/; nullptr in a build made for packs' files, whose
// programs show only the sheet a pack file gives them.
const Sheet* BuiltInSheet();

}  // namespace data
