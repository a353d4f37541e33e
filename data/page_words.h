#pragma once
// The words of the web page around the viewer: what it says before and beside the
// program (loading, faults, the key bar's and the reading view's names). The default
// page has its own, in index.html and page.js; a party's page speaks the pack's, which
// `page_facts --party` writes into its index.html. These are the default page's words as
// a Polish pack gives them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace data {

enum class PageWord : std::uint8_t {
  kLoading,
  kNoScript,
  kFilePage,
  kMissingFile,
  kServeAdvice,
  kCrash,
  kKeyBar,
  kKeyInformation,
  kKeyUp,
  kKeyDown,
  kKeyLeft,
  kKeyRight,
  kReadingKey,
  kReadingName,
  kFullScreen,
  kLetterSize,
  kSmaller,
  kBigger,
};
inline constexpr std::size_t kPageWordCount = 18;
// The longest is the advice for a page opened from a file; a word is one line.
inline constexpr std::size_t kMostPageWordLetters = 240;

struct PageWordSlot {
  std::string_view key;  // its name in pack.ini's [texts] and in the party's page
  std::u8string_view polish;
};

inline constexpr std::array<PageWordSlot, kPageWordCount> kPageWordSlots = {{
    {"page_loading", u8"Wczytywanie…"},
    {"page_noscript",
     u8"Ta strona pokazuje informacje programem w JavaScripcie: włącz JavaScript w przeglądarce "
     u8"i wczytaj ją ponownie."},
    {"page_file",
     u8"Strona otwarta z pliku (file://): przeglądarka nie wczyta tak programu WebAssembly. "
     u8"Udostępnij katalog site/ przez serwer WWW, na przykład: python3 -m http.server "
     u8"--directory site, i otwórz http://localhost:8000/."},
    {"page_missing_file", u8"Nie udało się wczytać pliku"},
    {"page_serve",
     u8"Strona potrzebuje wszystkich plików z katalogu site/ na serwerze WWW, na przykład: "
     u8"python3 -m http.server --directory site, i adresu http://localhost:8000/ w przeglądarce."},
    {"page_crash", u8"Program przerwał pracę z błędem."},
    {"page_keys", u8"Klawisze"},
    {"page_key_information", u8"F1 - informacja"},
    {"page_key_up", u8"góra"},
    {"page_key_down", u8"dół"},
    {"page_key_left", u8"lewo"},
    {"page_key_right", u8"prawo"},
    {"page_reading", u8"Tekst"},
    {"page_reading_name", u8"Tekst - widok do czytania"},
    {"page_full_screen", u8"Pełny ekran"},
    {"page_letter_size", u8"Wielkość liter"},
    {"page_smaller", u8"A- mniejsze litery"},
    {"page_bigger", u8"A+ większe litery"},
}};

}  // namespace data
