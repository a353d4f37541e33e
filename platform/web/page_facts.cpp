// Writes a file of the site (index.html, the service worker) from its template,
// with the PC's facts that the page needs before the program is loaded (the
// loading screen, the text layer, the files kept) inline, so that no script of
// the page retypes them.
//   page_facts <template> <file>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "data/codepage.h"
#include "platform/options/option_table.h"
#include "platform/pc.h"
#include "platform/vga/picture_fit.h"
#include "platform/web/web_platform.h"
#include "sound/settings.h"
#include "text/view.h"

namespace {

namespace pc = platform::pc;

constexpr std::string_view kPlaceholder = "/* the PC's facts */";

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
  return text;
}

// The Mazovia code page as a JavaScript string of 256 UTF-16 units (every letter is in the BMP).
std::string MazoviaString() {
  std::string out = "'";
  for (const char32_t letter : data::kMazovia) out += "\\u" + Hex(letter, 4);
  return out + "'";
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
        << ", black: " << static_cast<int>(pc::kBlack) << ", palette: " << PaletteArray()
        << ", mazovia: " << MazoviaString() << ", musicFile: '" << sound::kMusicFileName
        << "', keyNameBytes: " << platform::web::kKeyNameBytes << ", pageOptions: " << PageOptions()
        << "});";
  return facts.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: page_facts <template> <file>\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::stringstream page;
  page << in.rdbuf();
  std::string text = page.str();
  const std::size_t at = text.find(kPlaceholder);
  if (!in || at == std::string::npos) {
    std::cerr << argv[1] << ": no place for the PC's facts\n";
    return 1;
  }
  text.replace(at, kPlaceholder.size(), Facts());
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  return out ? 0 : 1;
}
