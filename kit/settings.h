#pragma once
// pack.ini: the pack's name, title, version, code page and what it says about itself
// ([pack]), the venue screen mode's pace and device ([venue]), how often a party's page
// looks for a newer pack file ([page]), its own wording of the
// interface texts ([texts]) and the licences of its files ([licences]).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/codepage.h"
#include "data/interface_texts.h"
#include "data/page_words.h"
#include "data/sheet.h"
#include "kit/faults.h"

namespace kit {

struct Settings {
  std::string name;                              // empty: the pack folder's
  std::size_t name_line = 1, name_column = 1;    // where the name is set
  std::string title;                             // UTF-8, the page's
  std::size_t title_line = 0, title_column = 0;  // where the title is set
  std::string version;
  std::string code_page = "mazovia";
  const data::CodePageTable* table = &data::kMazovia;
  std::uint16_t pace_ms = data::kDefaultVenuePaceMs;
  std::uint8_t default_device = data::kDefaultVenueDevice;
  std::uint16_t page_poll_s = data::kDefaultPagePollSeconds;  // [page] poll_seconds
  struct Value {
    std::u8string text;
    std::size_t line = 0, column = 0;  // where it stands in the settings
  };
  std::array<std::optional<Value>, data::kTextCount> texts;
  // Shown by the host in its own characters: UTF-8, any letter.
  std::optional<Value> rejection;  // the console's closing line, for a machine turned away
  std::optional<Value> closing;    // the page's line when the viewer has ended
  std::optional<Value> again;      // the page's button that starts it anew
  std::array<std::optional<Value>, data::kPageWordCount> page_words;  // the web page's own

  // What the pack says about itself, for its package, its page and --version.
  std::optional<Value> language;     // a BCP 47 tag (de, pl, en-GB): the default texts' language
  std::optional<Value> description;  // UTF-8, one line: the package's and the page's
  std::optional<Value> maintainer;   // "Name <user@host>", the package's
  std::optional<Value> date;         // YYYY-MM-DD, the changelog's; none: the newest file's
  std::optional<Value> authors;      // UTF-8, one line, for --version
  // Each of the pack's own files' licence: an SPDX id, a space, its holders.
  std::optional<Value> text_licence;    // info.txt
  std::optional<Value> banner_licence;  // banner.txt or banner.ans
  std::optional<Value> music_licence;   // the module or the score
  // [timetable]: the zone that timetable.txt's times are in, and how many minutes before an
  // event the venue's countdown shows between pages (0: never).
  std::optional<Value> zone;
  std::uint16_t soon_minutes = data::Timetable{}.soon_minutes;
  std::size_t timetable_line = 1;
  // Where a key that is missing belongs: its section's first line (1 before any).
  std::size_t pack_line = 1, licences_line = 1;
};
inline constexpr std::string_view kSettingsFile = "pack.ini";
Settings ReadSettings(std::string_view bytes, Faults& faults);

// The shapes of what the pack says about itself.
bool IsLanguageTag(std::string_view tag);        // language[-script][-region](-variant)*
bool IsMaintainer(std::string_view maintainer);  // Name <user@host.domain>
bool IsDate(std::string_view date);              // YYYY-MM-DD, a day of the calendar
// The SPDX ids that the kit knows; any other is LicenseRef-<letters, digits, . and ->.
bool IsLicenceId(std::string_view id);
// Whether the language's default texts are the project's Polish ones.
bool IsPolish(const Settings& settings);

}  // namespace kit
