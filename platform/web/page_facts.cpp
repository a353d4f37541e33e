// Writes a file of the site (index.html, the service worker) from its template,
// with the PC's facts that the page needs before the program is loaded (the
// loading screen, the text layer, the files kept) inline, so that no script of
// the page retypes them. With --party, a party's index.html and manifest from the
// generic site's, in the words of the pack file's sheet (read as the page reads it):
// its language, title, description and page words, each at its one place, so that the
// page speaks them before any script runs; the pack file named for the page to fetch
// from its own folder (the file's name), and the pack's name, which keeps the party's
// device choice and kept site apart from another party's on the same host.
//   page_facts <template> <file>
//   page_facts --party <generic site's index.html> <pack file> <party's index.html>
//              <party's manifest.webmanifest>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "data/pack_file.h"
#include "platform/options/option_table.h"
#include "platform/pc.h"
#include "platform/vga/picture_fit.h"
#include "platform/web/web_platform.h"
#include "sound/settings.h"
#include "text/view.h"

namespace {

namespace pc = platform::pc;

constexpr std::string_view kPlaceholder = "/* the PC's facts */";
// How index.html names the site's pack file and the pack, which page.js reads.
constexpr std::string_view kPackMeta = data::kPackFileMeta;
constexpr std::string_view kNameMeta = "<meta name=\"wpinfo-name\" content=\"";
// The words that page.js says itself, as JSON: a party's page gives them here.
constexpr std::string_view kWordsScript = "<script type=\"application/json\" id=\"wpinfo-words\">";

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

std::string PaletteArray() {
  std::string out = "[";
  for (const std::uint32_t colour : pc::kVgaPalette) out += "'#" + Hex(colour, 6) + "',";
  out.back() = ']';
  return out;
}

// The options that are the page's URL parameters too, by their names there: "venue".
std::string PageOptions() {
  std::string out = "[";
  for (const platform::options::Option& option : platform::options::kOptions) {
    if (option.on_the_page) out += "'" + std::string(option.name.substr(2)) + "',";
  }
  out.back() = ']';
  return out;
}

std::string Facts() {
  std::ostringstream facts;
  facts << "var wpinfoPc = Object.freeze({"
        << "columns: " << pc::kColumns << ", rows: " << pc::kRows
        << ", screenBytes: " << pc::kScreenBytes << ", fontBytes: " << pc::kFontBytes
        << ", pictureWidth: " << pc::kVgaWidthPx << ", pictureHeight: " << pc::kVgaHeightPx
        << ", shownWidth: " << platform::vga::kAspectWidth
        << ", shownHeight: " << platform::vga::kAspectHeight << ", textRow: " << text::kFirstRow
        << ", pageLines: " << text::kPageLines
        << ", lightGrey: " << static_cast<int>(pc::kLightGrey)
        << ", black: " << static_cast<int>(pc::kBlack)
        << ", white: " << static_cast<int>(pc::kWhite) << ", palette: " << PaletteArray()
        << ", mostPackFileBytes: " << data::kMostPackFileBytes << ", musicFile: '"
        << sound::kMusicFileName << "', keyNameBytes: " << platform::web::kKeyNameBytes
        << ", pageOptions: " << PageOptions() << "});";
  return facts.str();
}

std::optional<std::string> ReadWhole(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  if (!in) return std::nullopt;
  return whole.str();
}

bool WriteWhole(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

int WriteSiteFile(const std::string& from, const std::string& to) {
  std::optional<std::string> text = ReadWhole(from);
  const std::size_t at = text ? text->find(kPlaceholder) : std::string::npos;
  if (at == std::string::npos) {
    std::cerr << from << ": no place for the PC's facts\n";
    return 1;
  }
  text->replace(at, kPlaceholder.size(), Facts());
  return WriteWhole(to, *text) ? 0 : 1;
}

std::string HtmlEscaped(std::string_view text) {
  std::string out;
  for (const char letter : text) {
    if (letter == '&')
      out += "&amp;";
    else if (letter == '<')
      out += "&lt;";
    else if (letter == '>')
      out += "&gt;";
    else if (letter == '"')
      out += "&quot;";
    else
      out += letter;
  }
  return out;
}

// Inside a script's string quoted by `quote`, or JSON's ("): no quote, backslash or tag
// ends it early.
std::string ScriptEscaped(std::string_view text, char quote) {
  std::string out;
  for (const char letter : text) {
    if (letter == '\\' || letter == quote)
      out += std::string("\\") + letter;
    else if (letter == '<')
      out += "\\u003c";
    else if (letter == '>')
      out += "\\u003e";
    else
      out += letter;
  }
  return out;
}

// A word's one place in the generic page: between two marks, in the page's order.
struct Place {
  std::string_view before, after;
  std::string (*written)(const data::Sheet&);
};

const std::string& Word(const data::Sheet& sheet, data::PageWord word) {
  return sheet.page_words[static_cast<std::size_t>(word)];
}
template <data::PageWord kWord>
std::string HtmlWord(const data::Sheet& sheet) {
  return HtmlEscaped(Word(sheet, kWord));
}
std::string Quoted(const std::string& text) { return "'" + ScriptEscaped(text, '\'') + "'"; }

// The generic page's places, in its order. The loading fault's line is the one script
// the page has for it: the file's name and the reason between the pack's two words.
constexpr std::array<Place, 11> kPlaces = {{
    {"<html lang=\"", "\">", [](const data::Sheet& sheet) { return HtmlEscaped(sheet.language); }},
    {"<title>", "</title>", [](const data::Sheet& sheet) { return HtmlEscaped(sheet.title); }},
    {"<meta name=\"description\" content=\"", "\">",
     [](const data::Sheet& sheet) { return HtmlEscaped(sheet.description); }},
    {"failed: function (name, reason) {\n      ", "\n    },",
     [](const data::Sheet& sheet) {
       return "this.show(" + Quoted(Word(sheet, data::PageWord::kMissingFile) + " ") +
              " + name + (reason ? ' (' + reason + ')' : '') + " +
              Quoted(". " + Word(sheet, data::PageWord::kServeAdvice)) + ");";
     }},
    {"<noscript><p class=\"line\">", "</p></noscript>", HtmlWord<data::PageWord::kNoScript>},
    {"role=\"status\">", "</p>", HtmlWord<data::PageWord::kLoading>},
    {"id=\"reading-size\" role=\"region\" aria-label=\"", "\"",
     HtmlWord<data::PageWord::kLetterSize>},
    {"id=\"smaller\" type=\"button\" aria-label=\"", "\"", HtmlWord<data::PageWord::kSmaller>},
    {"id=\"bigger\" type=\"button\" aria-label=\"", "\"", HtmlWord<data::PageWord::kBigger>},
    {"id=\"bar\" role=\"region\" aria-label=\"", "\"", HtmlWord<data::PageWord::kKeyBar>},
    {"wpinfoLoading.show(", ");\n  }\n</script>",
     [](const data::Sheet& sheet) { return Quoted(Word(sheet, data::PageWord::kFilePage)); }},
}};

// The words that page.js says, the ones of no place, by their keys in pack.ini.
constexpr std::array kScriptWords = {
    data::PageWord::kCrash,      data::PageWord::kKeyInformation, data::PageWord::kKeyUp,
    data::PageWord::kKeyDown,    data::PageWord::kKeyLeft,        data::PageWord::kKeyRight,
    data::PageWord::kReadingKey, data::PageWord::kReadingName,    data::PageWord::kFullScreen,
};
std::string WordsJson(const data::Sheet& sheet) {
  std::string out = "{";
  for (const data::PageWord word : kScriptWords) {
    out += "\"" + std::string(data::kPageWordSlots[static_cast<std::size_t>(word)].key) + "\":\"" +
           ScriptEscaped(Word(sheet, word), '"') + "\",";
  }
  out.back() = '}';
  return out;
}

// Each place's word in place of the generic page's; false where the page has no such place.
bool PutWords(const data::Sheet& sheet, std::string& page) {
  std::size_t at = 0;
  for (const Place& place : kPlaces) {
    const std::size_t start = page.find(place.before, at);
    if (start == std::string::npos) return false;
    const std::size_t from = start + place.before.size();
    const std::size_t end = page.find(place.after, from);
    if (end == std::string::npos) return false;
    const std::string word = place.written(sheet);
    page.replace(from, end - from, word);
    at = from + word.size() + place.after.size();
  }
  return true;
}

// The manifest's texts: its name the title, its short name the pack's.
bool PutManifest(const data::Sheet& sheet, std::string& manifest) {
  const std::array<std::pair<std::string_view, std::string>, 4> fields = {{
      {"\"name\": \"", sheet.title},
      {"\"short_name\": \"", sheet.name},
      {"\"description\": \"", sheet.description},
      {"\"lang\": \"", sheet.language},
  }};
  for (const auto& [key, value] : fields) {
    const std::size_t start = manifest.find(key);
    const std::size_t end =
        start == std::string::npos ? std::string::npos : manifest.find('"', start + key.size());
    if (end == std::string::npos) return false;
    manifest.replace(start + key.size(), end - start - key.size(), ScriptEscaped(value, '"'));
  }
  return true;
}

std::optional<data::Sheet> ReadSheet(const std::string& pack) {
  const std::optional<std::string> file = ReadWhole(pack);
  if (!file) {
    std::cerr << pack << ": cannot be read\n";
    return std::nullopt;
  }
  const std::vector<std::uint8_t> bytes(file->begin(), file->end());
  std::variant<data::Sheet, std::string> read = data::ReadPackFile(bytes);
  if (const std::string* fault = std::get_if<std::string>(&read)) {
    std::cerr << pack << ": " << *fault << "\n";
    return std::nullopt;
  }
  return std::get<data::Sheet>(std::move(read));
}

int WritePartySite(const std::string& from, const std::string& pack, const std::string& to,
                   const std::string& manifest_to) {
  const std::optional<data::Sheet> sheet = ReadSheet(pack);
  if (!sheet) return 1;
  if (std::any_of(sheet->page_words.begin(), sheet->page_words.end(),
                  [](const std::string& word) { return word.empty(); })) {
    std::cerr << pack << ": it has none of the page's words; its kit is older than this page\n";
    return 1;
  }
  std::optional<std::string> page = ReadWhole(from);
  if (!page || page->find(kPackMeta) != std::string::npos || !PutWords(*sheet, *page)) {
    std::cerr << from << ": not the generic site's index.html\n";
    return 1;
  }
  const std::size_t title = page->find("<title>");
  const std::string name = std::filesystem::path(pack).filename().string();
  page->insert(title, std::string(kPackMeta) + HtmlEscaped(name) + "\">\n" +
                          std::string(kNameMeta) + HtmlEscaped(sheet->name) + "\">\n" +
                          std::string(kWordsScript) + WordsJson(*sheet) + "</script>\n");
  const std::string manifest_from =
      (std::filesystem::path(from).parent_path() / "manifest.webmanifest").string();
  std::optional<std::string> manifest = ReadWhole(manifest_from);
  if (!manifest || !PutManifest(*sheet, *manifest)) {
    std::cerr << manifest_from << ": not the generic site's manifest\n";
    return 1;
  }
  return WriteWhole(to, *page) && WriteWhole(manifest_to, *manifest) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2) return WriteSiteFile(args[0], args[1]);
  if (args.size() == 5 && args[0] == "--party")
    return WritePartySite(args[1], args[2], args[3], args[4]);
  std::cerr << "usage: page_facts <template> <file>\n"
               "       page_facts --party <generic index.html> <pack file> <index.html> "
               "<manifest.webmanifest>\n";
  return 2;
}
