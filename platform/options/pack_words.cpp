/*
 * Holds the words that help texts use for what a pack decides, and fills them in. A text carries
 * keys such as @VENUE_PACE@, and WithPackWords puts a PackWords' fields in their places. Those
 * fields come from a pack's settings, from the defaults or from general phrases. PackWordKeys
 * gives the keys as their own words, so filling a text with it changes nothing and leaves the work
 * to a later call.
 */
#include "platform/options/pack_words.h"

#include <utility>

#include "data/interface_texts.h"
#include "platform/options/option_table.h"
#include "platform/pc.h"

namespace platform::options {
namespace {

struct CodePageWords {
  const data::CodePageTable* table;
  std::string_view words;
  std::string_view letters;
};

constexpr CodePageWords kCodePageWords[] = {
    {&data::kMazovia, "the Mazovia code page (the Polish DOS code page)", "Polish letters"},
    {&data::kCp437, "code page 437 (the first DOS code page)", "accented letters"},
    {&data::kCp852, "code page 852 (the Central European DOS code page)",
     "Central European letters"},
};

std::string DeviceWords(std::uint8_t device) {
  switch (device) {
    case pc::kPcSpeaker:
      return "the PC speaker";
    case pc::kCovox:
      return "the Covox on LPT1";
    case pc::kSoundBlaster:
      return "the Sound Blaster";
    // A device number without a case above still gets a word, so the sentence built around it
    // stays whole.
    default:
      return "silence";
  }
}

constexpr std::pair<std::string_view, std::string_view> kLanguages[] = {
    {"cs", "Czech"},   {"da", "Danish"},     {"de", "German"},  {"en", "English"},
    {"es", "Spanish"}, {"fi", "Finnish"},    {"fr", "French"},  {"hu", "Hungarian"},
    {"it", "Italian"}, {"nb", "Norwegian"},  {"nl", "Dutch"},   {"no", "Norwegian"},
    {"pl", "Polish"},  {"pt", "Portuguese"}, {"ru", "Russian"}, {"sk", "Slovak"},
    {"sv", "Swedish"}, {"uk", "Ukrainian"},
};

constexpr std::string_view kExportCodePageKey = "@EXPORT_CODE_PAGE@";
constexpr std::string_view kLettersKey = "@LETTERS@";
constexpr std::string_view kVenuePaceKey = "@VENUE_PACE@";
constexpr std::string_view kVenueDeviceKey = "@VENUE_DEVICE@";

// The search goes on behind the inserted value. Were it to start at the same place, a value
// holding its own key, as PackWordKeys gives, would be replaced without end.
std::string Replaced(std::string text, std::string_view key, std::string_view value) {
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
  return text;
}

}  // namespace

PackWords WordsFor(const data::CodePageTable& code_page, const data::VenueSettings& venue) {
  // The first two fields are the words for a code page that matches no table below; a match
  // overwrites both.
  PackWords words{"its own code page", "the sheet's letters", SecondsText(venue.pace_ms),
                  DeviceWords(venue.default_device)};
  for (const CodePageWords& known : kCodePageWords) {
    // Compares the tables themselves, not their addresses, as a sheet carries its own.
    if (*known.table == code_page) {
      words.export_code_page = known.words;
      words.letters = known.letters;
    }
  }
  return words;
}

PackWords DefaultPackWords() {
  return WordsFor(data::kMazovia, {data::kDefaultVenuePaceMs, data::kDefaultVenueDevice});
}

PackWords AnyPackWords() {
  return {"the pack's code page", "the pack's letters", "the pack's pace in seconds",
          "the pack's device"};
}

PackWords PackWordKeys() {
  return {std::string(kExportCodePageKey), std::string(kLettersKey), std::string(kVenuePaceKey),
          std::string(kVenueDeviceKey)};
}

// The keys are filled one after another, so a value that held a later key would have it replaced
// as well.
std::string WithPackWords(std::string_view text, const PackWords& words) {
  std::string out = Replaced(std::string(text), kExportCodePageKey, words.export_code_page);
  out = Replaced(std::move(out), kLettersKey, words.letters);
  out = Replaced(std::move(out), kVenuePaceKey, words.venue_pace);
  return Replaced(std::move(out), kVenueDeviceKey, words.venue_device);
}

std::string WithName(std::string_view text, std::string_view name) {
  return Replaced(std::string(text), "@NAME@", name);
}

std::string LanguageName(std::string_view tag) {
  // "de-AT" is looked up as "de"; without a hyphen find gives npos and the whole tag is used. The
  // comparison is exact, so "DE" is not found.
  const std::string_view primary = tag.substr(0, tag.find('-'));
  for (const auto& [code, name] : kLanguages) {
    if (code == primary) return std::string(name);
  }
  return "the language " + std::string(tag);
}

}  // namespace platform::options
