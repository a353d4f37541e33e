/*
 * Parses a pack's settings, lines of key = value under [section] headings, into a Settings and
 * reports what is wrong to Faults by line and column. ReadSettings hands the lines to one
 * SettingsReader, which cuts comments, trims, unquotes, refuses repeated keys and passes the value
 * to the method for the current section. The section carries over from line to line, so lines must
 * come in file order. A fault does not stop the reading: later lines are still taken. CheckNeeded
 * runs last, because a needed key may stand anywhere.
 */
#include "kit/settings.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

#include "data/blocks.h"
#include "data/pack_rules.h"
#include "kit/lines.h"
#include "kit/timetable.h"

namespace kit {
namespace {

// False for empty text, which all_of alone would let pass.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The result is a view into the same characters, not a copy, so that ColumnOf can still find its
// place in the line. Blank text gives an empty view without such a place.
std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsSomething(std::string_view text) { return !Trimmed(text).empty(); }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(char c) { return IsLetter(c) || IsDigit(c); }

// True for empty text, so callers that need at least one character test the length themselves.
template <typename Holds>
bool AllOf(std::string_view text, Holds holds) {
  return std::all_of(text.begin(), text.end(), holds);
}

// The licences that parties' files mostly come under, by their SPDX ids.
constexpr std::array<std::string_view, 16> kLicences = {
    "CC0-1.0",      "CC-BY-4.0",       "CC-BY-SA-4.0", "CC-BY-NC-4.0",     "CC-BY-NC-SA-4.0",
    "CC-BY-ND-4.0", "CC-BY-NC-ND-4.0", "CC-BY-3.0",    "CC-BY-SA-3.0",     "MIT",
    "BSD-2-Clause", "BSD-3-Clause",    "Apache-2.0",   "GPL-2.0-or-later", "GPL-3.0-or-later",
    "OFL-1.1",
};
// The same ids as in kLicences, spelled out for the fault in TakeLicence. IsLicenceId looks only
// in the array, so a change must go into both.
constexpr std::string_view kKnownLicences =
    "CC0-1.0, CC-BY-4.0, CC-BY-SA-4.0, CC-BY-NC-4.0, CC-BY-NC-SA-4.0, CC-BY-ND-4.0, "
    "CC-BY-NC-ND-4.0, CC-BY-3.0, CC-BY-SA-3.0, MIT, BSD-2-Clause, BSD-3-Clause, Apache-2.0, "
    "GPL-2.0-or-later, GPL-3.0-or-later, OFL-1.1";

// A comment starts at ; or # outside quotes, at the line's start or after a space or tab.
bool StartsComment(std::string_view line, std::size_t at) {
  // A mark inside a word stays: in "title = C#4 ;draft" the # belongs to the value and the comment
  // starts at the semicolon.
  return (line[at] == ';' || line[at] == '#') &&
         (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t');
}

// The line without its comment, and whether a quote is left open.
std::string_view WithoutComment(std::string_view line, bool& open_quote) {
  open_quote = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    // The character after the backslash is stepped over, so an escaped quote does not close the
    // value. Outside quotes a backslash is an ordinary character.
    if (open_quote && line[at] == '\\') {
      ++at;
    } else if (line[at] == '"') {
      open_quote = !open_quote;
    } else if (!open_quote && StartsComment(line, at)) {
      return line.substr(0, at);
    }
  }
  return line;
}

// A value in double quotes keeps its spaces; \" and \\ stand for themselves.
std::optional<std::string> Unquoted(std::string_view value) {
  // A value that does not start with a quote is taken as it stands, backslashes included.
  if (value.empty() || value.front() != '"') return std::string(value);
  if (value.size() < 2 || value.back() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // The bound keeps the closing quote from being taken as escaped. Before it, a backslash is
    // dropped and whatever follows is kept: "a\"b" gives a"b.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

// Fills the caller's Settings and Faults through references, so both must outlive the reader. One
// reader serves one whole text, since the current section and the keys already set are kept
// between calls of Take.
class SettingsReader {
 public:
  SettingsReader(Settings& settings, Faults& faults) : settings_(settings), faults_(faults) {}

  void Take(std::string_view line, std::size_t line_number) {
    // Set before anything else, because Fault and the values stored below take their line number
    // from here.
    line_ = line_number;
    bool open_quote = false;
    // The comment goes before the trimming, so a line that holds only a comment ends up empty and
    // is skipped.
    const std::string_view text = Trimmed(WithoutComment(line, open_quote));
    if (text.empty()) return;
    if (text.front() == '[') return TakeSection(line, text);
    // The first = splits the line and later ones belong to the value: "title = a=b" gives a=b.
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
      return Fault(ColumnOf(line, text), "expected \"key = value\" or \"[section]\"");
    }
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view raw = Trimmed(text.substr(equals + 1));
    // An empty value has no characters to point at, so its column is the one after the line's end:
    // 8 for "title =".
    const std::size_t value_column = raw.empty() ? line.size() + 1 : ColumnOf(line, raw);
    // open_quote must decide before Unquoted, which looks for the closing quote only in the last
    // character and would take "abc\" as closed. An odd quote inside an unquoted value fails here
    // too.
    const std::optional<std::string> value = open_quote ? std::nullopt : Unquoted(raw);
    if (!value) {
      return Fault(value_column, "a quoted value without its closing quote, or text after it");
    }
    // Comes after the unquoting, so a line with a broken quote does not claim the key and a good
    // line further down still counts.
    if (!FirstTime(key, ColumnOf(line, key))) return;
    TakeValue(key, *value, ColumnOf(line, key), value_column);
  }

 private:
  // Counts bytes, not characters, from 1. It is the distance of two pointers, so `part` must be a
  // view cut from `line` itself, never a copy.
  static std::size_t ColumnOf(std::string_view line, std::string_view part) {
    return static_cast<std::size_t>(part.data() - line.data()) + 1;
  }
  void Fault(std::size_t column, std::string what) {
    faults_.Add(kSettingsFile, line_, column, std::move(what));
  }

  // A key set twice is a fault at the second: which one was meant is the organiser's.
  bool FirstTime(std::string_view key, std::size_t column) {
    // With the section in the map's key, "text" under [texts] and under [licences] do not collide,
    // while a section opened twice still counts as one. emplace leaves the first line number in
    // place for the fault to quote, and the second value is dropped.
    const auto [first, inserted] = first_lines_.emplace(section_ + "." + std::string(key), line_);
    if (inserted) return true;
    Fault(column, "\"" + std::string(key) + "\" is set again in [" + section_ +
                      "]; it was set on line " + std::to_string(first->second));
    return false;
  }

  void TakeSection(std::string_view line, std::string_view text) {
    // Returns with section_ unchanged, so the keys below a broken heading still go to the section
    // before it.
    if (text.back() != ']') return Fault(ColumnOf(line, text), "a section without its ']'");
    section_ = Trimmed(text.substr(1, text.size() - 2));
    if (section_ == "pack" && !pack_seen_) settings_.pack_line = line_;
    if (section_ == "licences" && !licences_seen_) settings_.licences_line = line_;
    if (section_ == "timetable" && !timetable_seen_) settings_.timetable_line = line_;
    timetable_seen_ = timetable_seen_ || section_ == "timetable";
    pack_seen_ = pack_seen_ || section_ == "pack";
    licences_seen_ = licences_seen_ || section_ == "licences";
    // An unknown name has become section_ all the same, so that TakeValue can pass over its keys
    // without a fault for each of them.
    if (section_ != "pack" && section_ != "venue" && section_ != "page" && section_ != "texts" &&
        section_ != "licences" && section_ != "timetable") {
      Fault(ColumnOf(line, text) + 1, "unknown section [" + section_ +
                                          "]; known: [pack], [venue], [page], [texts], [licences], "
                                          "[timetable]");
    }
  }

  // In this method and those it calls, `key_column` is where an unknown key is reported and
  // `column` where a wrong value is.
  void TakeValue(std::string_view key, const std::string& value, std::size_t key_column,
                 std::size_t column) {
    if (section_ == "texts") return TakeText(key, value, key_column, column);
    if (section_ == "venue") return TakeVenue(key, value, key_column, column);
    if (section_ == "page") return TakePage(key, value, key_column, column);
    if (section_ == "licences") return TakeLicence(key, value, key_column, column);
    if (section_ == "timetable") return TakeTimetable(key, value, key_column, column);
    if (section_ != "pack") return;  // already reported
    // Name, title and version are stored before they are judged, so Settings may hold a bad one
    // and only Faults tells. code_page differs: an unknown one is not stored.
    if (key == "name") {
      settings_.name = value;
      settings_.name_line = line_;
      settings_.name_column = column;
      if (!data::IsPackName(value))
        Fault(column, "name \"" + value + "\" " + std::string(data::kPackNameRule));
    } else if (key == "title") {
      settings_.title = value;
      settings_.title_line = line_;
      settings_.title_column = column;
      if (value.empty()) Fault(column, "an empty title");
    } else if (key == "version") {
      settings_.version = value;
      if (!data::IsPackVersion(value))
        Fault(column, "version \"" + value + "\" is not a package version (1.0, 2.3-1)");
    } else if (key == "code_page") {
      TakeCodePage(value, column);
    } else if (!TakeAbout(key, value, column)) {
      Fault(key_column, "unknown key \"" + std::string(key) +
                            "\" in [pack]; known: name, title, version, code_page, language, "
                            "description, maintainer, date, authors");
    }
  }

  // Copies the bytes unchanged, without checking that they are UTF-8, and keeps the place they
  // came from with them.
  Settings::Value ValueOf(const std::string& value, std::size_t column) const {
    return {std::u8string(value.begin(), value.end()), line_, column};
  }

  // What the pack says about itself, each checked for its shape.
  bool TakeAbout(std::string_view key, const std::string& value, std::size_t column) {
    // One row for each key: the Settings member it fills, the test for the value, and the words
    // that follow the value in the fault. A new row also needs its key in the list of known keys
    // in TakeValue.
    struct About {
      std::string_view key;
      std::optional<Settings::Value> Settings::*field;
      bool (*holds)(std::string_view);
      std::string_view rule;
    };
    static constexpr std::array<About, 5> kAbout = {{
        {"language", &Settings::language, IsLanguageTag,
         "is not a language tag (de, pl, en-GB, sr-Latn)"},
        {"description", &Settings::description, IsSomething, "is empty"},
        {"maintainer", &Settings::maintainer, IsMaintainer,
         "is not a name and an address, \"Jane Doe <jane@example.org>\""},
        {"date", &Settings::date, IsDate, "is not a day of the calendar as YYYY-MM-DD"},
        {"authors", &Settings::authors, IsSomething, "is empty"},
    }};
    const auto about = std::find_if(kAbout.begin(), kAbout.end(),
                                    [&](const About& each) { return each.key == key; });
    if (about == kAbout.end()) return false;
    // Set even when the test below fails, so that CheckNeeded does not call a value missing that
    // is merely wrong.
    settings_.*(about->field) = ValueOf(value, column);
    if (!about->holds(value))
      Fault(column, std::string(key) + " \"" + value + "\" " + std::string(about->rule));
    return true;
  }

  // text = CC-BY-4.0 Jane Doe: the licence's SPDX id, then its holders.
  void TakeLicence(std::string_view key, const std::string& value, std::size_t key_column,
                   std::size_t column) {
    // A pointer to member picks the field, with nullptr for an unknown key, so the checks below
    // are written once for all three licences.
    const auto field = key == "text"     ? &Settings::text_licence
                       : key == "banner" ? &Settings::banner_licence
                       : key == "music"  ? &Settings::music_licence
                                         : nullptr;
    if (field == nullptr) {
      return Fault(key_column, "unknown key \"" + std::string(key) +
                                   "\" in [licences]; known: text, banner, music");
    }
    settings_.*field = ValueOf(value, column);
    // The id ends at the first space or tab: "MIT Pixel Crew" gives MIT. Without one,
    // find_first_of gives npos and the whole value is the id, which then has no holders after it.
    const std::string_view id = std::string_view(value).substr(0, value.find_first_of(" \t"));
    if (!IsLicenceId(id)) {
      return Fault(column, "\"" + std::string(id) + "\" is not an SPDX licence id that the kit " +
                               "knows (" + std::string(kKnownLicences) +
                               ") nor LicenseRef- and letters, digits, . and -");
    }
    if (Trimmed(std::string_view(value).substr(id.size())).empty()) {
      Fault(column + id.size(),
            "the licence " + std::string(id) + " names no holders; after it: Jane Doe, Pixel Crew");
    }
  }

  void TakeCodePage(const std::string& value, std::size_t column) {
    for (const data::NamedCodePage& page : data::kCodePages) {
      if (page.name == value) {
        // Name and table are set together, so the two match; an unknown name changes neither.
        settings_.code_page = value;
        settings_.table = page.table;
        return;
      }
    }
    Fault(column, "unknown code page \"" + value + "\"; known: mazovia, cp437, cp852");
  }

  void TakeVenue(std::string_view key, const std::string& value, std::size_t key_column,
                 std::size_t column) {
    if (key == "pace_ms") {
      TakeNumber(key, value, column, data::kLeastVenuePaceMs, data::kMostVenuePaceMs,
                 settings_.pace_ms);
    } else if (key == "default_device") {
      const auto device = platform::pc::SoundDeviceNamed(value);
      // Nothing is stored for an unknown device, so default_device keeps the value it had.
      if (!device) {
        return Fault(column, "default_device \"" + value +
                                 "\" is none of silence, pc-speaker, covox, sound-blaster");
      }
      settings_.default_device = *device;
    } else {
      Fault(key_column,
            "unknown key \"" + std::string(key) + "\" in [venue]; known: pace_ms, default_device");
    }
  }

  // zone = Europe/Berlin: a zone that tzdata knows; soon_minutes = 10.
  void TakeTimetable(std::string_view key, const std::string& value, std::size_t key_column,
                     std::size_t column) {
    if (key == "zone") {
      // Stored with its place even when the zone turns out unknown, so a zone being present does
      // not mean that it is valid.
      settings_.zone = ValueOf(value, column);
      if (!IsKnownZone(value)) {
        Fault(column, "unknown zone \"" + value +
                          "\"; a zone as tzdata names it: Europe/Berlin, America/New_York, UTC");
      }
    } else if (key == "soon_minutes") {
      TakeNumber(key, value, column, 0, data::kMostSoonMinutes, settings_.soon_minutes);
    } else {
      Fault(key_column,
            "unknown key \"" + std::string(key) + "\" in [timetable]; known: zone, soon_minutes");
    }
  }

  void TakePage(std::string_view key, const std::string& value, std::size_t key_column,
                std::size_t column) {
    if (key != "poll_seconds")
      return Fault(key_column,
                   "unknown key \"" + std::string(key) + "\" in [page]; known: poll_seconds");
    TakeNumber(key, value, column, data::kLeastPagePollSeconds, data::kMostPagePollSeconds,
               settings_.page_poll_s);
  }

  // A whole number from `least` to `most`, in decimal digits alone.
  void TakeNumber(std::string_view key, const std::string& value, std::size_t column,
                  std::uint16_t least, std::uint16_t most, std::uint16_t& number) {
    // Wider than the target, so that the range is judged before the value is narrowed: 70000 would
    // turn into 4464 in 16 bits.
    unsigned taken = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), taken);
    // from_chars stops at the first character it cannot use, so "12x" yields 12 and IsDigits has
    // to turn it away. A number too large for unsigned leaves `taken` at 0, which soon_minutes
    // would allow, so the error must be tested as well.
    if (!IsDigits(value) || error != std::errc() || taken < least || taken > most) {
      return Fault(column, std::string(key) + " \"" + value + "\" is not a number from " +
                               std::to_string(least) + " to " + std::to_string(most));
    }
    // Reached only by a number in range; after a fault the setting keeps what it had.
    number = static_cast<std::uint16_t>(taken);
  }

  void TakeText(std::string_view key, const std::string& value, std::size_t key_column,
                std::size_t column) {
    // Three tables are searched in turn: these texts, then the page words, then the interface
    // texts. A key found in two of them would go to the first. The wording itself is not checked
    // here.
    for (auto& [name, host_text] : {std::pair{data::kRejectionKey, &settings_.rejection},
                                    std::pair{std::string_view("closing"), &settings_.closing},
                                    std::pair{std::string_view("again"), &settings_.again}}) {
      if (key == name) {
        *host_text = Settings::Value{std::u8string(value.begin(), value.end()), line_, column};
        return;
      }
    }
    const auto word =
        std::find_if(data::kPageWordSlots.begin(), data::kPageWordSlots.end(),
                     [&](const data::PageWordSlot& page_word) { return page_word.key == key; });
    if (word != data::kPageWordSlots.end()) {
      // The key's position in kPageWordSlots is the index, so page_words must follow that table's
      // order and length. The same holds for texts and kTextSlots below.
      settings_.page_words[static_cast<std::size_t>(word - data::kPageWordSlots.begin())] =
          ValueOf(value, column);
      return;
    }
    const auto slot = std::find_if(data::kTextSlots.begin(), data::kTextSlots.end(),
                                   [&](const data::TextSlot& text) { return text.key == key; });
    if (slot == data::kTextSlots.end()) {
      return Fault(key_column, "unknown interface text \"" + std::string(key) + "\"");
    }
    settings_.texts[static_cast<std::size_t>(slot - data::kTextSlots.begin())] =
        Settings::Value{std::u8string(value.begin(), value.end()), line_, column};
  }

  Settings& settings_;
  Faults& faults_;
  // Keys before any heading count as those of [pack]. They do not set pack_line, which waits for
  // the heading itself.
  std::string section_ = "pack";
  std::size_t line_ = 0;
  std::map<std::string, std::size_t> first_lines_;  // section.key: the line that set it
  bool pack_seen_ = false, licences_seen_ = false, timetable_seen_ = false;
};

// What a package needs and the pack does not say, each where it belongs.
void CheckNeeded(const Settings& settings, Faults& faults) {
  // Refers to the fields of `settings` instead of copying them, so a row must not outlive that
  // object.
  struct Needed {
    const std::optional<Settings::Value>& value;
    std::size_t line;
    std::string_view what;
  };
  // Only presence is asked here. Keys without a row, such as date and authors, may be left out
  // without a fault.
  const std::array<Needed, 6> needed = {{
      {settings.language, settings.pack_line,
       "no language = ... in [pack]: the tag of the pack's language (de, pl, en-GB)"},
      {settings.description, settings.pack_line,
       "no description = ... in [pack]: one line about the pack for its package and its page"},
      {settings.maintainer, settings.pack_line,
       "no maintainer = ... in [pack]: who answers for the package, Name <user@host>"},
      {settings.text_licence, settings.licences_line,
       "no text = ... in [licences]: the licence of info.txt and its holders"},
      {settings.banner_licence, settings.licences_line,
       "no banner = ... in [licences]: the licence of the banner and its holders"},
      {settings.music_licence, settings.licences_line,
       "no music = ... in [licences]: the licence of the module or score and its holders"},
  }};
  for (const Needed& each : needed) {
    if (!each.value) faults.Add(kSettingsFile, each.line, 1, std::string(each.what));
  }
}

}  // namespace

// Takes a language, then a script, a region and variants in that order, all but the language
// optional: sr-Latn-RS passes, de-DE-Latn does not. `at` moves past each part that is recognised,
// and whatever remains must be variants. Only the shape is judged, not whether the language
// exists.
bool IsLanguageTag(std::string_view tag) {
  constexpr std::size_t kMostTagLength = 35;  // what BCP 47 asks every reader to take
  if (tag.empty() || tag.size() > kMostTagLength) return false;
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = tag.find('-', start);
    // For the last part `end` is npos, and substr cuts the oversized count to what is there. A
    // hyphen at either end, or two in a row, leaves an empty part, which fits no rule below and so
    // fails the tag.
    parts.push_back(tag.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  const auto letters = [](std::string_view part, std::size_t least, std::size_t most) {
    return part.size() >= least && part.size() <= most && AllOf(part, IsLetter);
  };
  if (!letters(parts[0], 2, 3)) return false;
  std::size_t at = 1;
  if (at < parts.size() && letters(parts[at], 4, 4)) ++at;  // the script
  // Two letters or three digits, as in en-GB or es-419.
  if (at < parts.size() &&
      (letters(parts[at], 2, 2) || (parts[at].size() == 3 && AllOf(parts[at], IsDigit))))
    ++at;                            // the region
  for (; at < parts.size(); ++at) {  // the variants
    const std::string_view part = parts[at];
    const bool long_variant = part.size() >= 5 && part.size() <= 8;
    // Four characters need a leading digit: de-1996 passes, while a four-letter part is refused
    // here because a script has its place before the region.
    const bool digit_variant = part.size() == 4 && IsDigit(part[0]);
    if (!(long_variant || digit_variant) || !AllOf(part, IsAlphanumeric)) return false;
  }
  return true;
}

bool IsMaintainer(std::string_view maintainer) {
  const auto open = maintainer.find('<');
  // The test for npos must come first: a text that has a < is not empty, which back() relies on.
  if (open == std::string_view::npos || maintainer.back() != '>') return false;
  const std::string_view name = Trimmed(maintainer.substr(0, open));
  // Two less for the brackets: in "Crew <abc>" the < is at 5 and the size is 10, so the address
  // takes 10 - 5 - 2 = 3 characters.
  const std::string_view address = maintainer.substr(open + 1, maintainer.size() - open - 2);
  const auto at = address.find('@');
  if (name.empty() || name.find_first_of("<>,") != std::string_view::npos ||
      at == std::string_view::npos || at == 0)
    return false;
  const std::string_view user = address.substr(0, at);
  const std::string_view host = address.substr(at + 1);
  const bool user_ok = AllOf(user, [](char c) {
    return IsAlphanumeric(c) || std::string_view("._%+-").find(c) != std::string_view::npos;
  });
  // The dot is looked for first, so front() and back() are not asked of an empty host. A host such
  // as localhost fails for want of a dot, and a second @ fails because it lands in the host.
  const bool host_ok =
      host.find('.') != std::string_view::npos && host.front() != '.' && host.back() != '.' &&
      host.find("..") == std::string_view::npos &&
      AllOf(host, [](char c) { return IsAlphanumeric(c) || c == '.' || c == '-'; });
  return user_ok && host_ok;
}

bool IsDate(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return false;
  const std::string_view year = date.substr(0, 4), month = date.substr(5, 2),
                         day = date.substr(8, 2);
  // Must come before stoi, which throws on letters and would accept a sign or a leading space. At
  // most four digits cannot overflow an int.
  if (!IsDigits(year) || !IsDigits(month) || !IsDigits(day)) return false;
  const int y = std::stoi(std::string(year)), m = std::stoi(std::string(month)),
            d = std::stoi(std::string(day));
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // The month is bounded before it picks from kDays, where 0 or 13 would reach outside the table.
  if (y < 1970 || m < 1 || m > 12) return false;
  // February gains a day in a leap year: 2024-02-29 and 2000-02-29 hold, 2023-02-29 and 2100-02-29
  // do not.
  return d >= 1 && d <= kDays[static_cast<std::size_t>(m - 1)] + (m == 2 && leap ? 1 : 0);
}

bool IsLicenceId(std::string_view id) {
  constexpr std::string_view kOwn = "LicenseRef-";
  // Compared letter for letter, so "mit" is not known.
  if (std::find(kLicences.begin(), kLicences.end(), id) != kLicences.end()) return true;
  // The size must exceed the prefix, since AllOf passes an empty rest and LicenseRef- alone would
  // hold.
  return id.size() > kOwn.size() && id.starts_with(kOwn) &&
         AllOf(id.substr(kOwn.size()),
               [](char c) { return IsAlphanumeric(c) || c == '.' || c == '-'; });
}

bool IsPolish(const Settings& settings) {
  if (!settings.language) return false;
  const std::u8string_view tag = settings.language->text;
  // Only the part before the first hyphen counts, or the whole tag without one: pl and pl-PL are
  // Polish, pol is not.
  const std::u8string_view primary = tag.substr(0, tag.find(u8'-'));
  // Setting the bit 0x20 turns an ASCII capital into its small letter, so PL and pl count alike.
  return primary.size() == 2 && (primary[0] | 0x20) == 'p' && (primary[1] | 0x20) == 'l';
}

// Returns what could be taken even when faults were added, so the caller must look at `faults`
// before relying on the values.
Settings ReadSettings(std::string_view bytes, Faults& faults) {
  Settings settings;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Left in place, the mark would belong to the first line's text, and a [pack] there would not be
  // seen as a heading.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  SettingsReader reader(settings, faults);
  ForEachLine(bytes, [&](std::string_view line, std::size_t number) { reader.Take(line, number); });
  CheckNeeded(settings, faults);
  return settings;
}

}  // namespace kit
