// Writes a file of the site (index.html, the service worker) from its template,
// with the PC's facts that the page needs before the program is loaded (the
// loading screen, the text layer, the files kept) inline, so that no script of
// the page retypes them. With --party, a party's index.html from the generic
// site's: the title of the pack file's sheet, and the pack file named for the page
// to fetch from its own folder (the file's name), the pack file read as the page
// reads it.
//   page_facts <template> <file>
//   page_facts --party <generic site's index.html> <pack file> <party's index.html>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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
// How index.html names the site's pack file, which page.js reads.
constexpr std::string_view kPackMeta = "<meta name=\"wpinfo-pack\" content=\"";
constexpr std::string_view kDescription = "<meta name=\"description\" content=\"";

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

int WritePartyPage(const std::string& from, const std::string& pack, const std::string& to) {
  std::optional<std::string> page = ReadWhole(from);
  const std::optional<std::string> file = ReadWhole(pack);
  if (!file) {
    std::cerr << pack << ": cannot be read\n";
    return 1;
  }
  const std::vector<std::uint8_t> bytes(file->begin(), file->end());
  const std::variant<data::Sheet, std::string> read = data::ReadPackFile(bytes);
  if (const std::string* fault = std::get_if<std::string>(&read)) {
    std::cerr << pack << ": " << *fault << "\n";
    return 1;
  }
  const std::size_t title = page ? page->find("<title>") : std::string::npos;
  const std::size_t title_end = page ? page->find("</title>") : std::string::npos;
  if (title_end == std::string::npos || title > title_end ||
      page->find(kPackMeta) != std::string::npos) {
    std::cerr << from << ": not the generic site's index.html\n";
    return 1;
  }
  const std::size_t description = page->find(kDescription);
  const std::size_t description_end = description == std::string::npos
                                          ? description
                                          : page->find('"', description + kDescription.size());
  if (description_end == std::string::npos || description < title_end) {
    std::cerr << from << ": not the generic site's index.html\n";
    return 1;
  }
  const std::string name = std::filesystem::path(pack).filename().string();
  const std::string sheet_title = HtmlEscaped(std::get<data::Sheet>(read).title);
  // The template's description says what the default site is: the sheet's title instead
  // (after the title: replaced first, so that the title's place holds).
  page->replace(description + kDescription.size(),
                description_end - description - kDescription.size(), sheet_title);
  page->replace(title, title_end - title,
                std::string(kPackMeta) + HtmlEscaped(name) + "\">\n<title>" + sheet_title);
  return WriteWhole(to, *page) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2) return WriteSiteFile(args[0], args[1]);
  if (args.size() == 4 && args[0] == "--party") return WritePartyPage(args[1], args[2], args[3]);
  std::cerr << "usage: page_facts <template> <file>\n"
               "       page_facts --party <generic index.html> <pack file> <index.html>\n";
  return 2;
}
