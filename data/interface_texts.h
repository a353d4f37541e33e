#pragma once
// The texts of the viewer's own screens: where each stands, how many columns it
// has there, and the default pack's wording. A pack's settings may reword each.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pc.h"

namespace data {

enum class TextId : std::uint8_t {
  kStatus,
  kInformationTitle,
  kExportKey,
  kSoundKey,
  kEscKey,
  kAuthors,
  kSoundTitle,
  kSoundQuestion,
  kSilence,
  kPcSpeaker,
  kCovox,
  kSoundBlaster,
  // Shown only with a timetable; a pack file from before them has none.
  kTimetableStatus,
  kTimetableKey,
  kTimetableTitle,
  kTimetableKeys,
  kYourTime,
  kPartyTime,
  kNow,
  kNext,
  kStartsIn,
};
inline constexpr std::size_t kTextCount = 21;
inline constexpr std::size_t kTextsBeforeTimetable = 12;

// The information dialog's inside, and the sound dialog's with its menu bar.
inline constexpr std::uint8_t kInformationWidth = 40;
inline constexpr std::uint8_t kInformationHeight = 9;
inline constexpr std::uint8_t kSoundWidth = 28;
inline constexpr std::uint8_t kSoundHeight = 7;
inline constexpr std::uint8_t kSoundMenuWidth = 19;
inline constexpr std::size_t kCreditLines = 3;  // rows 6-8 of the information dialog
// The timetable's dialog, and its labels of the times' zone and of now and next.
inline constexpr std::uint8_t kTimetableWidth = 70;
inline constexpr std::uint8_t kTimetableHeight = 17;
inline constexpr std::size_t kZoneLabelColumns = 20;
inline constexpr std::size_t kNowLabelColumns = 12;

struct TextSlot {
  std::string_view key;  // its name in a pack's settings
  std::size_t columns;   // the most that fits where it stands
};

inline constexpr std::array<TextSlot, kTextCount> kTextSlots = {{
    {"status", platform::pc::kColumns},
    {"information_title", kInformationWidth},
    {"export_key", kInformationWidth},
    {"sound_key", kInformationWidth},
    {"esc_key", kInformationWidth},
    {"authors", kInformationWidth},
    {"sound_title", kSoundWidth},
    {"sound_question", kSoundWidth},
    {"silence", kSoundMenuWidth},
    {"pc_speaker", kSoundMenuWidth},
    {"covox", kSoundMenuWidth},
    {"sound_blaster", kSoundMenuWidth},
    {"timetable_status", platform::pc::kColumns},
    {"timetable_key", kInformationWidth},
    {"timetable_title", kTimetableWidth},
    {"timetable_keys", kTimetableWidth},
    {"your_time", kZoneLabelColumns},
    {"party_time", kZoneLabelColumns},
    {"now", kNowLabelColumns},
    {"next", kNowLabelColumns},
    {"starts_in", kZoneLabelColumns},
}};

// The default pack's wording of each slot, apart from the slots, so that a program that
// reads a pack file's texts holds none of it. The trailing spaces give each group one
// length, so that centring lines it up.
inline constexpr std::array<std::u8string_view, kTextCount> kDefaultTexts = {
    u8"         góra, dół, prawo, lewo, PgUp, PgDn, Home, End; F1 - informacja",
    u8"Informacja",
    u8"F2  - zapis informacji do pliku ",
    u8"F3  - ekran konfiguracji dźwięku",
    u8"ESC - wyjście z programu        ",
    u8"Autorzy:",
    u8"Konfiguracja",
    u8"Wybierz rodzaj dźwięku:",
    u8"0. Cisza       ",
    u8"1. PC-Speaker  ",
    u8"2. Covox w LPT1",
    u8"3. SoundBlaster",
    u8"  góra, dół, PgUp, PgDn, Home, End; F1 - informacja; F4 - harmonogram imprezy",
    u8"F4  - harmonogram imprezy       ",
    u8"Harmonogram",
    u8"Tab - czas imprezy/twój    F2 - zapis kalendarza    ESC - powrót",
    u8"Twój czas",
    u8"Czas imprezy",
    u8"Teraz:",
    u8"Potem:",
    u8"Początek za",
};

// The leading spaces line up the colons.
inline constexpr std::array<std::u8string_view, kCreditLines> kDefaultCredits = {
    u8"Kod i tekst: Tiska / Velto Design",
    u8"     Muzyka: Kelbo / Durnavel    ",
    u8"    ModPlay: Lein T. Hob         ",
};

// The closing line on the console of a machine without a 286 and a VGA: UTF-8, for the
// host's console shows it, not the screen font; "rejection" in a pack's settings.
inline constexpr std::string_view kRejectionKey = "rejection";
inline constexpr std::string_view kDefaultRejection =
    "Sorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!";

// What a venue's screen runs with unless the pack says otherwise, and the paces a pack may set.
inline constexpr std::uint16_t kDefaultVenuePaceMs = 2000;
inline constexpr std::uint16_t kLeastVenuePaceMs = 10;
inline constexpr std::uint16_t kMostVenuePaceMs = 60000;
inline constexpr std::uint8_t kDefaultVenueDevice = platform::pc::kSoundBlaster;

// How often a party's page looks for a newer pack file unless the pack says otherwise, and
// the pauses a pack may set: a site's server answers every visitor's look.
inline constexpr std::uint16_t kDefaultPagePollSeconds = 30;
inline constexpr std::uint16_t kLeastPagePollSeconds = 1;
inline constexpr std::uint16_t kMostPagePollSeconds = 3600;

}  // namespace data
