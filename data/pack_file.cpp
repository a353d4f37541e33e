// The pack file, little-endian throughout:
//   "WPINFOPK", u16 format version (1), u16 flags (0), u32 the whole file's length;
//   sections, each a u32 tag (4 ASCII letters), a u32 length and that many bytes;
//   u32 CRC-32 (IEEE, as zlib's crc32) of every byte before it.
// A tag with an upper-case first letter is needed: a reader that does not know it refuses
// the file; one with a lower-case first letter may be skipped. Each needed section stands
// once, in any order (an optional one, lower-case, at most once):
//   NAME, TITL, VERS  the name, the title (UTF-8) and the version (empty for the default pack)
//   TEXT  the lines of 80 codes      BANR  560 codes      BCOL  0 or 560 attributes
//   FONT  4096 bytes                 CPAG  256 Unicode scalars, u32 each
//   ITXT  12 times a u8 length and the codes   CRED  a u8 count, then as many as ITXT's
//   VENU  u16 pace in ms, u8 device  REJE, CLOS, AGAN  the host's lines in UTF-8
//   LANG, DESC, MANT, DATE, AUTH, LTXT, LBAN, LMUS  what the pack says about itself, in UTF-8
//   PAGW  the page's words: 18 times a u16 length and the UTF-8
// and, each where the pack has it, once:
//   tmtb  a u8 length and the zone's name, u16 soon_minutes, u16 the count of events, then
//         each event by its start: i64 start_s, i64 end_s, i32 party_offset_s, and as ITXT's
//         its title, its place (codes), its kind and its uid (UTF-8)
//   page  u16 seconds between the page's looks for a newer pack file

#include "data/pack_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <iterator>
#include <optional>

#include "data/pack_rules.h"

namespace data {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kMagic = "WPINFOPK";
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::size_t kHeaderBytes = 16;  // magic, version, flags, length
constexpr std::size_t kSectionHeadBytes = 8;
constexpr std::size_t kChecksumBytes = 4;

enum Field : std::size_t {
  kName,
  kTitle,
  kVersion,
  kText,
  kBanner,
  kBannerColours,
  kFont,
  kCodePage,
  kTexts,
  kCredits,
  kVenue,
  kRejection,
  kClosing,
  kAgain,
  kLanguage,
  kDescription,
  kMaintainer,
  kDate,
  kAuthors,
  kTextLicence,
  kBannerLicence,
  kMusicLicence,
  kPageWords,
  kTimetable,  // lower-case: a pack without a timetable has none
  kPage,
  kFieldCount,
};

struct SectionKind {
  std::string_view tag;
  std::string_view what;  // in the reader's messages: "its <what> ..."
};
constexpr std::array<SectionKind, kFieldCount> kSections = {{
    {"NAME", "name"},
    {"TITL", "title"},
    {"VERS", "version"},
    {"TEXT", "text"},
    {"BANR", "banner"},
    {"BCOL", "banner's colours"},
    {"FONT", "font"},
    {"CPAG", "code page"},
    {"ITXT", "interface texts"},
    {"CRED", "credits"},
    {"VENU", "venue's settings"},
    {"REJE", "rejection line"},
    {"CLOS", "closing line"},
    {"AGAN", "again button's text"},
    {"LANG", "language"},
    {"DESC", "description"},
    {"MANT", "maintainer"},
    {"DATE", "date"},
    {"AUTH", "authors"},
    {"LTXT", "text's licence"},
    {"LBAN", "banner's licence"},
    {"LMUS", "music's licence"},
    {"PAGW", "page's words"},
    {"tmtb", "timetable"},
    {"page", "page's settings"},
}};

bool IsOptional(std::string_view tag) { return tag[0] >= 'a'; }

std::uint32_t U32At(Bytes bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}
std::uint16_t U16At(Bytes bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Eight bytes a step (slicing by 8): the longest text's file is checked in a millisecond.
constexpr std::size_t kCrcSlices = 8;
using CrcTables = std::array<std::array<std::uint32_t, 256>, kCrcSlices>;
constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    tables[0][byte] = crc;
  }
  for (std::size_t slice = 1; slice < kCrcSlices; ++slice) {
    for (std::size_t byte = 0; byte < 256; ++byte) {
      const std::uint32_t before = tables[slice - 1][byte];
      tables[slice][byte] = (before >> 8) ^ tables[0][before & 0xFF];
    }
  }
  return tables;
}
constexpr CrcTables kCrcTables = MakeCrcTables();

// IEEE CRC-32 as zlib's crc32 gives it.
std::uint32_t Crc32(Bytes bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t at = 0;
  for (; bytes.size() - at >= kCrcSlices; at += kCrcSlices) {
    const std::uint32_t low = crc ^ U32At(bytes, at);
    crc = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^
          kCrcTables[5][(low >> 16) & 0xFF] ^ kCrcTables[4][low >> 24] ^
          kCrcTables[3][bytes[at + 4]] ^ kCrcTables[2][bytes[at + 5]] ^
          kCrcTables[1][bytes[at + 6]] ^ kCrcTables[0][bytes[at + 7]];
  }
  for (; at < bytes.size(); ++at) crc = kCrcTables[0][(crc ^ bytes[at]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

std::string_view Chars(Bytes bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
Bytes AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class Writer {
 public:
  std::vector<std::uint8_t>& bytes() { return bytes_; }

  void U8(std::uint8_t value) { bytes_.push_back(value); }
  void U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value));
    U8(static_cast<std::uint8_t>(value >> 8));
  }
  void U32(std::uint32_t value) {
    U16(static_cast<std::uint16_t>(value));
    U16(static_cast<std::uint16_t>(value >> 16));
  }
  void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
  void I64(std::int64_t value) {
    U32(static_cast<std::uint32_t>(value));
    U32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32));
  }
  void Put(Bytes bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void PutAt(std::size_t at, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes_[at++] = static_cast<std::uint8_t>(value >> shift);
  }
  // Lengths within a section are one byte: every bounded text is shorter than 256 codes.
  void Counted(Bytes codes) {
    U8(static_cast<std::uint8_t>(codes.size()));
    Put(codes);
  }
  // A page's word may be longer: 240 letters of up to 4 bytes each.
  void Counted16(Bytes text) {
    U16(static_cast<std::uint16_t>(text.size()));
    Put(text);
  }

  template <typename Body>
  void Section(Field field, Body body) {
    Put(AsBytes(kSections[field].tag));
    const std::size_t length_at = bytes_.size();
    U32(0);
    body();
    PutAt(length_at, static_cast<std::uint32_t>(bytes_.size() - length_at - 4));
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a section's bytes in turn; a section that ends too soon or too late is damaged.
class Cursor {
 public:
  explicit Cursor(Bytes bytes) : bytes_(bytes) {}
  std::optional<Bytes> Take(std::size_t count) {
    if (count > bytes_.size() - at_) return std::nullopt;
    const Bytes taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  std::optional<Bytes> Counted() {
    const std::optional<Bytes> length = Take(1);
    return length ? Take((*length)[0]) : std::nullopt;
  }
  std::optional<Bytes> Counted16() {
    const std::optional<Bytes> length = Take(2);
    return length ? Take(U16At(*length, 0)) : std::nullopt;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  Bytes bytes_;
  std::size_t at_ = 0;
};

std::string Its(Field field) { return "its " + std::string(kSections[field].what); }

using Sections = std::array<Bytes, kFieldCount>;

// The file's frame: magic, version, flags, length, checksum and the sections' own lengths.
std::string Split(Bytes bytes, Sections& sections) {
  if (bytes.size() < kMagic.size() || Chars(bytes.first(kMagic.size())) != kMagic)
    return "not a pack file";
  if (bytes.size() > kMostPackFileBytes) {
    return "a pack file of " + std::to_string(bytes.size()) + " bytes; at most " +
           std::to_string(kMostPackFileBytes);
  }
  if (bytes.size() >= kMagic.size() + 2 && U16At(bytes, 8) != kFormatVersion) {
    return "a pack file of version " + std::to_string(U16At(bytes, 8)) +
           "; this viewer reads version " + std::to_string(kFormatVersion);
  }
  if (bytes.size() < kHeaderBytes + kChecksumBytes) return "damaged: cut short in its header";
  if (U16At(bytes, 10) != 0)
    return "its flags " + std::to_string(U16At(bytes, 10)) + " are none this viewer knows";
  const std::uint32_t length = U32At(bytes, 12);
  if (length > bytes.size()) {
    return "damaged: cut short, " + std::to_string(bytes.size()) + " of its " +
           std::to_string(length) + " bytes";
  }
  if (length < bytes.size()) {
    return "damaged: " + std::to_string(bytes.size() - length) + " bytes after its end";
  }
  const std::size_t end = bytes.size() - kChecksumBytes;
  if (Crc32(bytes.first(end)) != U32At(bytes, end)) return "damaged: its checksum does not match";
  std::array<bool, kFieldCount> seen{};
  for (std::size_t at = kHeaderBytes; at < end;) {
    if (end - at < kSectionHeadBytes) return "damaged: a section's head is cut short";
    const std::string_view tag = Chars(bytes.subspan(at, 4));
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!std::all_of(tag.begin(), tag.end(), letter))
      return "damaged: a section's tag is not 4 letters";
    const std::uint32_t section_length = U32At(bytes, at + 4);
    at += kSectionHeadBytes;
    if (section_length > end - at) {
      return "damaged: its section " + std::string(tag) + " runs past the end of the file";
    }
    const Bytes body = bytes.subspan(at, section_length);
    at += section_length;
    const auto kind = std::find_if(kSections.begin(), kSections.end(),
                                   [&](const SectionKind& known) { return known.tag == tag; });
    if (kind == kSections.end()) {
      if (IsOptional(tag)) continue;  // a later version's, which this one may skip
      return "it needs a section " + std::string(tag) + " that this viewer does not know";
    }
    const auto field = static_cast<Field>(kind - kSections.begin());
    if (seen[field]) return "damaged: " + Its(field) + " (" + std::string(tag) + ") is there twice";
    seen[field] = true;
    sections[field] = body;
  }
  for (std::size_t field = 0; field < kFieldCount; ++field) {
    if (!seen[field] && !IsOptional(kSections[field].tag)) {
      return "damaged: " + Its(static_cast<Field>(field)) + " (" +
             std::string(kSections[field].tag) + ") is missing";
    }
  }
  return {};
}

// A line of the host's: UTF-8 without control characters, of at most `most` letters; `its`
// names it in the fault.
std::string TakeLine(Bytes bytes, const std::string& its, std::size_t most, std::string& text) {
  const std::span<const char8_t> utf8(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size());
  std::size_t letters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++letters) {
    const DecodedChar decoded = DecodeUtf8(utf8, at);
    if (decoded.length == 0) return its + " is not valid UTF-8";
    if (IsControl(decoded.letter)) return its + " has a control character";
    if (letters == most) return its + " is longer than " + std::to_string(most) + " letters";
    at += decoded.length;
  }
  text = Chars(bytes);
  return {};
}

std::string TakeHostText(Bytes bytes, Field field, std::string& text) {
  return TakeLine(bytes, Its(field), kMostHostTextLetters, text);
}

std::string TakePageWords(Bytes bytes, Sheet& sheet) {
  Cursor cursor(bytes);
  for (std::size_t word = 0; word < kPageWordCount; ++word) {
    const std::optional<Bytes> text = cursor.Counted16();
    if (!text) return "damaged: " + Its(kPageWords) + " are cut short";
    const std::string its = "its page's word \"" + std::string(kPageWordSlots[word].key) + "\"";
    if (std::string fault = TakeLine(*text, its, kMostPageWordLetters, sheet.page_words[word]);
        !fault.empty())
      return fault;
  }
  if (!cursor.AtEnd()) return "damaged: " + Its(kPageWords) + " have bytes after the last";
  return {};
}

std::string TakeNames(const Sections& sections, Sheet& sheet) {
  if (!IsPackName(Chars(sections[kName]))) return Its(kName) + " " + std::string(kPackNameRule);
  sheet.name = Chars(sections[kName]);
  const std::string_view version = Chars(sections[kVersion]);
  if (!version.empty() && !IsPackVersion(version)) {
    return Its(kVersion) + " is not a package version of at most " +
           std::to_string(kMostPackVersionLength) + " letters, digits and . + ~ -";
  }
  sheet.version = version;
  if (sections[kTitle].empty()) return Its(kTitle) + " is empty";
  return TakeHostText(sections[kTitle], kTitle, sheet.title);
}

std::string TakeText(Bytes bytes, Sheet& sheet) {
  if (bytes.size() % kTextColumns != 0) {
    return Its(kText) + " of " + std::to_string(bytes.size()) +
           " codes is not a whole number of lines of " + std::to_string(kTextColumns);
  }
  const std::size_t lines = bytes.size() / kTextColumns;
  if (lines == 0) return Its(kText) + " has no line";
  if (lines > kMostTextLines) {
    return Its(kText) + " has " + std::to_string(lines) + " lines; at most " +
           std::to_string(kMostTextLines);
  }
  sheet.text.assign(bytes.begin(), bytes.end());
  return {};
}

template <std::size_t N>
std::string TakeFixed(Bytes bytes, Field field, std::array<std::uint8_t, N>& block) {
  if (bytes.size() != N) {
    return Its(field) + " has " + std::to_string(bytes.size()) + " bytes; it needs " +
           std::to_string(N);
  }
  std::copy(bytes.begin(), bytes.end(), block.begin());
  return {};
}

std::string TakeBanner(const Sections& sections, Sheet& sheet) {
  if (std::string fault = TakeFixed(sections[kBanner], kBanner, sheet.banner); !fault.empty())
    return fault;
  const Bytes colours = sections[kBannerColours];
  if (!colours.empty() && colours.size() != sheet.banner.size()) {
    return Its(kBannerColours) + " have " + std::to_string(colours.size()) + " bytes; 0 or " +
           std::to_string(sheet.banner.size());
  }
  sheet.banner_colours.assign(colours.begin(), colours.end());
  return {};
}

// A code page gives each code a letter to show; only code 0 may have none.
bool IsShownLetter(char32_t letter) {
  return !IsControl(letter) && letter <= 0x10FFFF && !(letter >= 0xD800 && letter < 0xE000);
}

std::string Hex(char32_t value) {
  char digits[8];
  const auto end =
      std::to_chars(std::begin(digits), std::end(digits), static_cast<std::uint32_t>(value), 16)
          .ptr;
  std::string text(std::begin(digits), end);
  for (char& digit : text) digit = digit >= 'a' ? static_cast<char>(digit - 'a' + 'A') : digit;
  return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
}

std::string TakeCodePage(Bytes bytes, CodePageTable& table) {
  if (bytes.size() != 4 * table.size()) {
    return Its(kCodePage) + " has " + std::to_string(bytes.size()) + " bytes; it needs " +
           std::to_string(4 * table.size());
  }
  for (std::size_t code = 0; code < table.size(); ++code) {
    const char32_t letter = U32At(bytes, 4 * code);
    if (!(IsShownLetter(letter) || (code == 0 && letter == 0))) {
      return Its(kCodePage) + " gives code " + std::to_string(code) + " U+" + Hex(letter) +
             ", which is no printable letter";
    }
    table[code] = letter;
  }
  return {};
}

std::string TakeTexts(Bytes bytes, Sheet& sheet) {
  Cursor cursor(bytes);
  for (std::size_t id = 0; id < kTextCount; ++id) {
    // A file from before the timetable's texts ends with the texts before them.
    if (id == kTextsBeforeTimetable && cursor.AtEnd()) return {};
    const std::optional<Bytes> codes = cursor.Counted();
    if (!codes) return "damaged: " + Its(kTexts) + " are cut short";
    if (codes->size() > kTextSlots[id].columns) {
      return "its interface text \"" + std::string(kTextSlots[id].key) + "\" has " +
             std::to_string(codes->size()) + " codes; its place has " +
             std::to_string(kTextSlots[id].columns) + " columns";
    }
    sheet.texts[id].assign(codes->begin(), codes->end());
  }
  if (!cursor.AtEnd()) return "damaged: " + Its(kTexts) + " have bytes after the last";
  return {};
}

std::string TakeCredits(Bytes bytes, Sheet& sheet) {
  Cursor cursor(bytes);
  const std::optional<Bytes> count = cursor.Take(1);
  if (!count) return "damaged: " + Its(kCredits) + " are cut short";
  if ((*count)[0] > kCreditLines) {
    return Its(kCredits) + " have " + std::to_string((*count)[0]) + " lines; at most " +
           std::to_string(kCreditLines);
  }
  sheet.credits.resize((*count)[0]);
  for (std::size_t line = 0; line < sheet.credits.size(); ++line) {
    const std::optional<Bytes> codes = cursor.Counted();
    if (!codes) return "damaged: " + Its(kCredits) + " are cut short";
    if (codes->size() > kInformationWidth) {
      return Its(kCredits) + "' line " + std::to_string(line + 1) + " has " +
             std::to_string(codes->size()) + " codes; at most " + std::to_string(kInformationWidth);
    }
    sheet.credits[line].assign(codes->begin(), codes->end());
  }
  if (!cursor.AtEnd()) return "damaged: " + Its(kCredits) + " have bytes after the last line";
  return {};
}

std::string TakeVenue(Bytes bytes, VenueSettings& venue) {
  if (bytes.size() != 3) return Its(kVenue) + " have " + std::to_string(bytes.size()) + " bytes; 3";
  const std::uint16_t pace = U16At(bytes, 0);
  if (pace < kLeastVenuePaceMs || pace > kMostVenuePaceMs) {
    return "its venue's pace of " + std::to_string(pace) + " ms is not from " +
           std::to_string(kLeastVenuePaceMs) + " to " + std::to_string(kMostVenuePaceMs);
  }
  const std::uint8_t device = bytes[2];
  if (std::none_of(
          std::begin(platform::pc::kSoundDeviceNames), std::end(platform::pc::kSoundDeviceNames),
          [&](const platform::pc::SoundDeviceName& known) { return known.device == device; })) {
    return "its venue's device " + std::to_string(device) + " is none this viewer knows";
  }
  venue = {pace, device};
  return {};
}

std::int64_t I64At(Bytes bytes) {
  return static_cast<std::int64_t>(U32At(bytes, 0) | std::uint64_t{U32At(bytes, 4)} << 32);
}

// Codes that the font shows as letters, at most `most` of them, at least `least`.
bool AreShownCodes(Bytes codes, std::size_t least, std::size_t most) {
  return codes.size() >= least && codes.size() <= most &&
         std::all_of(codes.begin(), codes.end(), [](std::uint8_t code) { return code >= 0x20; });
}

bool IsUid(Bytes bytes) {
  const std::span<const char8_t> utf8(reinterpret_cast<const char8_t*>(bytes.data()), bytes.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const DecodedChar decoded = DecodeUtf8(utf8, at);
    if (decoded.length == 0 || IsControl(decoded.letter)) return false;
    at += decoded.length;
  }
  return !bytes.empty();
}

// One event, after `previous_s`'s start: its times within the years a timetable has.
std::string TakeEvent(Cursor& cursor, std::int64_t previous_s, TimetableEvent& event) {
  const std::optional<Bytes> times = cursor.Take(20);
  if (!times) return "damaged: " + Its(kTimetable) + " is cut short";
  event.start_s = I64At(*times);
  event.end_s = I64At(times->subspan(8));
  event.party_offset_s = static_cast<std::int32_t>(U32At(*times, 16));
  if (event.start_s < std::max(previous_s, kFirstEventSecond) ||
      event.start_s >= kEndOfEventSeconds)
    return Its(kTimetable) + " has an event out of order or outside the years 2000 to 2099";
  if (event.end_s <= event.start_s || event.end_s > kMostEventEndSecond)
    return Its(kTimetable) + " has an event that ends before it starts";
  if (event.party_offset_s % 60 != 0 || event.party_offset_s > kMostZoneOffsetSeconds ||
      event.party_offset_s < -kMostZoneOffsetSeconds)
    return Its(kTimetable) + " has an offset from UTC that no zone has";
  const std::optional<Bytes> title = cursor.Counted();
  const std::optional<Bytes> place = title ? cursor.Counted() : std::nullopt;
  const std::optional<Bytes> kind = place ? cursor.Counted() : std::nullopt;
  const std::optional<Bytes> uid = kind ? cursor.Counted() : std::nullopt;
  if (!uid) return "damaged: " + Its(kTimetable) + " is cut short";
  if (!AreShownCodes(*title, 1, kMostEventTitleColumns))
    return Its(kTimetable) + " has a title of no letter, of controls or of more than " +
           std::to_string(kMostEventTitleColumns) + " codes";
  if (!AreShownCodes(*place, 0, kMostEventPlaceColumns))
    return Its(kTimetable) + " has a place of controls or of more than " +
           std::to_string(kMostEventPlaceColumns) + " codes";
  if (!kind->empty() && !IsEventKind(Chars(*kind)))
    return Its(kTimetable) + " has a kind that is not 1 to 16 of a-z 0-9 -";
  if (!IsUid(*uid))
    return Its(kTimetable) + " has a uid that is empty or not UTF-8 without controls";
  event.title.assign(title->begin(), title->end());
  event.place.assign(place->begin(), place->end());
  event.kind = Chars(*kind);
  event.uid = Chars(*uid);
  return {};
}

// A pack without a timetable has no section; one with it has at least one event.
std::string TakeTimetable(Bytes bytes, Timetable& timetable) {
  if (bytes.data() == nullptr) return {};  // no such section
  Cursor cursor(bytes);
  const std::optional<Bytes> zone = cursor.Counted();
  const std::optional<Bytes> counts = zone ? cursor.Take(4) : std::nullopt;
  if (!counts) return "damaged: " + Its(kTimetable) + " is cut short";
  if (!IsZoneName(Chars(*zone))) return Its(kTimetable) + "'s zone is not a zone's name";
  const std::uint16_t soon_minutes = U16At(*counts, 0);
  if (soon_minutes > kMostSoonMinutes) {
    return Its(kTimetable) + "'s soon_minutes " + std::to_string(soon_minutes) + " is over " +
           std::to_string(kMostSoonMinutes);
  }
  const std::size_t count = U16At(*counts, 2);
  if (count == 0 || count > kMostTimetableEvents) {
    return Its(kTimetable) + " has " + std::to_string(count) + " events; 1 to " +
           std::to_string(kMostTimetableEvents);
  }
  std::vector<TimetableEvent> events(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::int64_t previous_s = index == 0 ? kFirstEventSecond : events[index - 1].start_s;
    if (std::string fault = TakeEvent(cursor, previous_s, events[index]); !fault.empty())
      return fault;
  }
  if (!cursor.AtEnd()) return "damaged: " + Its(kTimetable) + " has bytes after its last event";
  timetable.zone = Chars(*zone);
  timetable.soon_minutes = soon_minutes;
  timetable.events = std::move(events);
  return {};
}

// Absent (a span of no bytes at all, where one in the file has its place), the default pause.
std::string TakePage(Bytes bytes, std::uint16_t& poll_s) {
  if (bytes.data() == nullptr) return {};
  if (bytes.size() != 2) return Its(kPage) + " have " + std::to_string(bytes.size()) + " bytes; 2";
  const std::uint16_t seconds = U16At(bytes, 0);
  if (seconds < kLeastPagePollSeconds || seconds > kMostPagePollSeconds) {
    return "its page's pause of " + std::to_string(seconds) + " s is not from " +
           std::to_string(kLeastPagePollSeconds) + " to " + std::to_string(kMostPagePollSeconds);
  }
  poll_s = seconds;
  return {};
}

// The sheet's lines that the host shows, by their sections; each may be empty.
template <typename SheetOrConst>
auto HostTexts(SheetOrConst& sheet) {
  return std::array{std::pair{kRejection, &sheet.rejection},
                    std::pair{kClosing, &sheet.closing},
                    std::pair{kAgain, &sheet.again},
                    std::pair{kLanguage, &sheet.language},
                    std::pair{kDescription, &sheet.description},
                    std::pair{kMaintainer, &sheet.maintainer},
                    std::pair{kDate, &sheet.date},
                    std::pair{kAuthors, &sheet.authors},
                    std::pair{kTextLicence, &sheet.text_licence},
                    std::pair{kBannerLicence, &sheet.banner_licence},
                    std::pair{kMusicLicence, &sheet.music_licence}};
}

using Take = std::string (*)(const Sections&, Sheet&);
// In the order of the file's layout: the first fault is the one told.
constexpr std::array<Take, 12> kTakes = {
    TakeNames,
    [](const Sections& sections, Sheet& sheet) { return TakeText(sections[kText], sheet); },
    TakeBanner,
    [](const Sections& sections, Sheet& sheet) {
      return TakeFixed(sections[kFont], kFont, sheet.font);
    },
    [](const Sections& sections, Sheet& sheet) {
      return TakeCodePage(sections[kCodePage], sheet.code_page);
    },
    [](const Sections& sections, Sheet& sheet) { return TakeTexts(sections[kTexts], sheet); },
    [](const Sections& sections, Sheet& sheet) { return TakeCredits(sections[kCredits], sheet); },
    [](const Sections& sections, Sheet& sheet) { return TakeVenue(sections[kVenue], sheet.venue); },
    [](const Sections& sections, Sheet& sheet) {
      return TakePage(sections[kPage], sheet.page_poll_s);
    },
    [](const Sections& sections, Sheet& sheet) {
      for (const auto& [field, text] : HostTexts(sheet)) {
        if (std::string fault = TakeHostText(sections[field], field, *text); !fault.empty())
          return fault;
      }
      return std::string();
    },
    [](const Sections& sections, Sheet& sheet) {
      return TakePageWords(sections[kPageWords], sheet);
    },
    [](const Sections& sections, Sheet& sheet) {
      return TakeTimetable(sections[kTimetable], sheet.timetable);
    },
};

void WriteTimetable(Writer& out, const Timetable& timetable) {
  out.Counted(AsBytes(timetable.zone));
  out.U16(timetable.soon_minutes);
  out.U16(static_cast<std::uint16_t>(timetable.events.size()));
  for (const TimetableEvent& event : timetable.events) {
    out.I64(event.start_s);
    out.I64(event.end_s);
    out.I32(event.party_offset_s);
    out.Counted(event.title);
    out.Counted(event.place);
    out.Counted(AsBytes(event.kind));
    out.Counted(AsBytes(event.uid));
  }
}

}  // namespace

std::vector<std::uint8_t> WritePackFile(const Sheet& sheet) {
  Writer out;
  out.Put(AsBytes(kMagic));
  out.U16(kFormatVersion);
  out.U16(0);
  out.U32(0);  // the length, once known
  out.Section(kName, [&] { out.Put(AsBytes(sheet.name)); });
  out.Section(kTitle, [&] { out.Put(AsBytes(sheet.title)); });
  out.Section(kVersion, [&] { out.Put(AsBytes(sheet.version)); });
  out.Section(kText, [&] { out.Put(sheet.text); });
  out.Section(kBanner, [&] { out.Put(sheet.banner); });
  out.Section(kBannerColours, [&] { out.Put(sheet.banner_colours); });
  out.Section(kFont, [&] { out.Put(sheet.font); });
  out.Section(kCodePage, [&] {
    for (const char32_t letter : sheet.code_page) out.U32(letter);
  });
  out.Section(kTexts, [&] {
    for (const auto& text : sheet.texts) out.Counted(text);
  });
  out.Section(kCredits, [&] {
    out.U8(static_cast<std::uint8_t>(sheet.credits.size()));
    for (const auto& line : sheet.credits) out.Counted(line);
  });
  out.Section(kVenue, [&] {
    out.U16(sheet.venue.pace_ms);
    out.U8(sheet.venue.default_device);
  });
  for (const auto& host_text : HostTexts(sheet))  // clang 14 captures no structured binding
    out.Section(host_text.first, [&] { out.Put(AsBytes(*host_text.second)); });
  out.Section(kPageWords, [&] {
    for (const std::string& word : sheet.page_words) out.Counted16(AsBytes(word));
  });
  if (!sheet.timetable.events.empty())
    out.Section(kTimetable, [&] { WriteTimetable(out, sheet.timetable); });
  // Only where it is not the default: a pack file without it reads the same everywhere.
  if (sheet.page_poll_s != kDefaultPagePollSeconds)
    out.Section(kPage, [&] { out.U16(sheet.page_poll_s); });
  std::vector<std::uint8_t>& bytes = out.bytes();
  out.PutAt(12, static_cast<std::uint32_t>(bytes.size() + kChecksumBytes));
  out.U32(Crc32(bytes));
  return std::move(bytes);
}

std::variant<Sheet, std::string> ReadPackFile(std::span<const std::uint8_t> bytes) {
  Sections sections;
  if (std::string fault = Split(bytes, sections); !fault.empty()) return fault;
  Sheet sheet;
  for (const Take take : kTakes) {
    if (std::string fault = take(sections, sheet); !fault.empty()) return fault;
  }
  return sheet;
}

}  // namespace data
