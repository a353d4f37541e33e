/*
 * Turns a converted pack into set() lines for CMake and into the sheet of what the programs show.
 * PackNames writes the lines, with each string passed through Quoted; SheetOf fills a data::Sheet
 * field by field. Both take the title from PageTitle, so the two agree on it. Neither has a way to
 * report a fault, so the pack must be checked before it comes here.
 */
#include "kit/build_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "data/blocks.h"
#include "platform/pc.h"

namespace kit {
namespace {

namespace fonts {
#include "data/cp852_font.inc"
#include "data/rom_font.inc"
#include "data/screen_font.inc"
}  // namespace fonts

// The project's font drawn in each code page (data/), for a pack without a font of its own.
struct BuiltInFont {
  std::string_view code_page;
  const std::array<std::uint8_t, platform::pc::kFontBytes>* bytes;
};
constexpr std::array<BuiltInFont, 3> kBuiltInFonts = {{
    {"mazovia", &fonts::kScreenFont},
    {"cp437", &fonts::kRomFont},
    {"cp852", &fonts::kCp852Font},
}};

// The settings must name a code page of the table above, spelled the same: the search result is
// dereferenced as it is, so a new code page needs its row there first.
const BuiltInFont& BuiltInFontOf(const Settings& settings) {
  return *std::find_if(kBuiltInFonts.begin(), kBuiltInFonts.end(), [&](const BuiltInFont& font) {
    return font.code_page == settings.code_page;
  });
}

// A pack without a title of its own goes by its name, so the title is empty only if both are.
std::string PageTitle(const ConvertedPack& pack) {
  return pack.settings.title.empty() ? pack.name : pack.settings.title;
}

// A value that CMake's set() takes as one argument, as written: in quotes a ; divides
// nothing, and \; would stay two characters.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Unescaped, a quote would end the argument, a backslash would start an escape and a $ could
    // open a variable reference: 5$ is written as "5\$".
    if (c == '"' || c == '\\' || c == '$') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string PackNames(const ConvertedPack& pack) {
  std::ostringstream out;
  // The line count relies on ConvertInfoText padding each line to kTextColumns cells: at 80
  // columns, 8000 bytes of text give 100 lines.
  out << "set(WPINFO_PACK_NAME " << Quoted(pack.name) << ")\n"
      << "set(WPINFO_PACK_TITLE " << Quoted(PageTitle(pack)) << ")\n"
      << "set(WPINFO_PACK_VERSION " << Quoted(pack.settings.version) << ")\n"
      << "set(WPINFO_PACK_LINES " << pack.text.size() / data::kTextColumns << ")\n"
      << "set(WPINFO_PACK_MODULE " << Quoted(pack.module_format) << ")\n";
  // The page's own words; unset, it keeps the default page's.
  for (const auto& [name, text] :
       {std::pair{"CLOSING", &pack.closing}, std::pair{"AGAIN", &pack.again}}) {
    if (!text->empty()) out << "set(WPINFO_PACK_" << name << " " << Quoted(*text) << ")\n";
  }
  return out.str();
}

data::Sheet SheetOf(const ConvertedPack& pack) {
  data::Sheet sheet;
  sheet.name = pack.name;
  sheet.title = PageTitle(pack);
  sheet.version = pack.settings.version;
  sheet.text = pack.text;
  sheet.banner = pack.banner;
  if (pack.banner_colours)
    sheet.banner_colours.assign(pack.banner_colours->begin(), pack.banner_colours->end());
  if (pack.font) {
    // The smaller of the two sizes bounds the copy, so it neither reads past the pack's font nor
    // writes past the sheet's.
    std::copy_n(pack.font->begin(), std::min(pack.font->size(), sheet.font.size()),
                sheet.font.begin());
  } else {
    sheet.font = *BuiltInFontOf(pack.settings).bytes;
  }
  // The settings must hold their table by now; it is dereferenced without a test.
  sheet.code_page = *pack.settings.table;
  sheet.texts = pack.texts;
  sheet.credits = pack.credits;
  sheet.venue = {pack.settings.pace_ms, pack.settings.default_device};
  sheet.page_poll_s = pack.settings.page_poll_s;
  sheet.rejection = pack.rejection;
  sheet.closing = pack.closing;
  sheet.again = pack.again;
  sheet.page_words = pack.page_words;
  sheet.language = pack.about.language;
  sheet.description = pack.about.description;
  sheet.maintainer = pack.about.maintainer;
  sheet.date = pack.about.date;
  sheet.authors = pack.about.authors;
  sheet.text_licence = pack.about.text_licence;
  sheet.banner_licence = pack.about.banner_licence;
  sheet.music_licence = pack.about.music_licence;
  sheet.timetable = pack.timetable;
  return sheet;
}

}  // namespace kit
