#pragma once
// The words that --help, the manual page and the README give for what a pack decides: the
// code page F2 writes in and its letters, the venue mode's pace and device, and the sheet's
// language.

#include <string>
#include <string_view>

#include "data/blocks.h"
#include "data/codepage.h"

namespace platform::options {

struct PackWords {
  std::string export_code_page;  // "the Mazovia code page (the Polish DOS code page)"
  std::string letters;           // "Polish letters": the font's letters beyond ASCII
  std::string venue_pace;        // "2": seconds
  std::string venue_device;      // "the Sound Blaster"
};

// The words for a pack's font's code page and venue settings.
PackWords WordsFor(const data::CodePageTable& code_page, const data::VenueSettings& venue);

// The default pack's: the Mazovia code page and the viewer's own venue settings.
PackWords DefaultPackWords();

// For a program that knows no pack yet: each names the pack's.
PackWords AnyPackWords();

// The keys themselves, for a text whose pack's words are filled in later.
PackWords PackWordKeys();

// `text` with @EXPORT_CODE_PAGE@, @LETTERS@, @VENUE_PACE@ and @VENUE_DEVICE@ replaced by
// `words`.
std::string WithPackWords(std::string_view text, const PackWords& words);

// `text` with @NAME@, the programs' name, replaced by `name`.
std::string WithName(std::string_view text, std::string_view name);

// "German" for "de" or "de-AT"; the tag itself, as "the language xx", for one not listed.
std::string LanguageName(std::string_view tag);

}  // namespace platform::options
