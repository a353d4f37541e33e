#pragma once
// pack.ini's [texts]: the interface texts in the pack's code page, and the texts that the
// host shows in its own characters.

#include <array>
#include <string>
#include <string_view>

#include "data/interface_texts.h"
#include "data/pack_rules.h"
#include "data/page_words.h"
#include "kit/faults.h"
#include "kit/lines.h"
#include "kit/settings.h"

namespace kit {

// The words of a pack that gives none and is not in Polish: English, which every code
// page shows. The trailing spaces give each group one length, as the Polish ones do.
inline constexpr std::array<std::u8string_view, data::kTextCount> kEnglishTexts = {
    u8"         up, down, right, left, PgUp, PgDn, Home, End; F1 - information",
    u8"Information",
    u8"F2  - save the text to a file",
    u8"F3  - sound setup screen     ",
    u8"ESC - quit the program       ",
    u8"Authors:",
    u8"Sound setup",
    u8"Choose the kind of sound:",
    u8"0. Silence      ",
    u8"1. PC speaker   ",
    u8"2. Covox on LPT1",
    u8"3. Sound Blaster",
    u8"  up, down, PgUp, PgDn, Home, End; F1 - information; F4 - the party's timetable",
    u8"F4  - the party's timetable  ",
    u8"Timetable",
    u8"Tab - party's/your time    F2 - save the calendar    ESC - back",
    u8"Your time",
    u8"Party time",
    u8"Now:",
    u8"Next:",
    u8"Starts in",
};
inline constexpr std::string_view kEnglishRejection =
    "Sorry, but this viewer needs at least a 286 and a VGA!";
inline constexpr std::string_view kEnglishClosing = "The viewer has ended.";
inline constexpr std::string_view kEnglishAgain = "Start again";
// The web page's words (data/page_words.h) of a pack that gives none and is not in Polish.
inline constexpr std::array<std::u8string_view, data::kPageWordCount> kEnglishPageWords = {
    u8"Loading…",
    u8"This page shows its information with a program in JavaScript: turn JavaScript on in "
    u8"the browser and load the page again.",
    u8"The page was opened from a file (file://): a browser does not load a WebAssembly "
    u8"program so. Serve the site/ folder from a web server, for example: python3 -m "
    u8"http.server --directory site, and open http://localhost:8000/.",
    u8"Could not load the file",
    u8"The page needs all files of the site/ folder on a web server, for example: python3 -m "
    u8"http.server --directory site, and the address http://localhost:8000/ in the browser.",
    u8"The program stopped with an error.",
    u8"Keys",
    u8"F1 - information",
    u8"up",
    u8"down",
    u8"left",
    u8"right",
    u8"Text",
    u8"Text - reading view",
    u8"Full screen",
    u8"Letter size",
    u8"A- smaller letters",
    u8"A+ bigger letters",
};

// Each interface text in the settings' code page; where the settings give none, the
// project's Polish wording for a Polish pack and the English one for any other.
std::array<Line, data::kTextCount> ConvertTexts(const Settings& settings, Faults& faults);

// A text that the host shows (the console, the page): UTF-8 of at most `most` columns
// without control characters; `key` names it in the faults.
void CheckHostText(const Settings::Value& text, std::string_view key, Faults& faults,
                   std::size_t most = data::kMostHostTextLetters);

// The web page's words, checked: the settings', else the page's Polish for a Polish pack
// and English for any other.
std::array<std::string, data::kPageWordCount> ConvertPageWords(const Settings& settings,
                                                               Faults& faults);

}  // namespace kit
