#include "kit/build_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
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

void WriteArray(std::ostringstream& out, std::string_view name, std::span<const std::uint8_t> bytes,
                std::size_t per_line) {
  out << "inline constexpr std::array<std::uint8_t, " << bytes.size() << "> " << name << " = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % per_line == 0 ? "\n   " : "") << ' ' << unsigned{bytes[i]} << ',';
  }
  out << "\n};\n";
}

// Each code page's table and the project's font drawn in it (data/): its file and name for
// the header, its bytes for the pack file.
struct BuiltInFont {
  std::string_view code_page, table, font_file, font;
  const std::array<std::uint8_t, platform::pc::kFontBytes>* bytes;
};
constexpr std::array<BuiltInFont, 3> kBuiltInFonts = {{
    {"mazovia", "kMazovia", "data/screen_font.inc", "kScreenFont", &fonts::kScreenFont},
    {"cp437", "kCp437", "data/rom_font.inc", "kRomFont", &fonts::kRomFont},
    {"cp852", "kCp852", "data/cp852_font.inc", "kCp852Font", &fonts::kCp852Font},
}};

const BuiltInFont& BuiltInFontOf(const Settings& settings) {
  return *std::find_if(kBuiltInFonts.begin(), kBuiltInFonts.end(), [&](const BuiltInFont& font) {
    return font.code_page == settings.code_page;
  });
}

std::string PageTitle(const ConvertedPack& pack) {
  return pack.settings.title.empty() ? pack.name : pack.settings.title;
}

// Every byte as a C++ octal escape, which no following character can extend.
std::string Octal(std::string_view bytes) {
  std::string text;
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    text += '\\';
    text += static_cast<char>('0' + (code >> 6));
    text += static_cast<char>('0' + ((code >> 3) & 7));
    text += static_cast<char>('0' + (code & 7));
  }
  return text;
}

// A value that CMake's set() takes as one argument, as written: in quotes a ; divides
// nothing, and \; would stay two characters.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string PackHeader(const ConvertedPack& pack) {
  std::ostringstream out;
  out << "// Generated from the pack \"" << pack.name
      << "\" by kit/pack_converter; do not edit.\n"
         "#pragma once\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
         "#include \"data/blocks.h\"\n\n"
         "namespace data::generated {\n\n";
  WriteArray(out, "kInfoText", pack.text, data::kTextColumns);
  WriteArray(out, "kBanner", pack.banner, data::kTextColumns);
  WriteArray(out, "kBannerColours",
             pack.banner_colours ? std::span<const std::uint8_t>(*pack.banner_colours)
                                 : std::span<const std::uint8_t>(),
             data::kTextColumns);
  const BuiltInFont& built_in = BuiltInFontOf(pack.settings);
  if (pack.font) {
    WriteArray(out, "kScreenFont", *pack.font, 16);
  } else {
    out << "#include \"" << built_in.font_file << "\"\n";
    if (built_in.font != "kScreenFont")
      out << "inline constexpr const auto& kScreenFont = " << built_in.font << ";\n";
  }
  out << "inline constexpr const CodePageTable& kScreenCodePage = " << built_in.table << ";\n";
  for (std::size_t id = 0; id < pack.texts.size(); ++id)
    WriteArray(out, "kText" + std::to_string(id), pack.texts[id], data::kTextColumns);
  out << "inline constexpr std::array<CodedText, kTextCount> kTexts = {";
  for (std::size_t id = 0; id < pack.texts.size(); ++id) out << (id ? ", " : "") << "kText" << id;
  out << "};\n";
  for (std::size_t line = 0; line < pack.credits.size(); ++line)
    WriteArray(out, "kCredit" + std::to_string(line), pack.credits[line], data::kTextColumns);
  out << "inline constexpr std::array<CodedText, " << pack.credits.size() << "> kCredits = {";
  for (std::size_t line = 0; line < pack.credits.size(); ++line)
    out << (line ? ", " : "") << "kCredit" << line;
  out << "};\n";
  out << "inline constexpr VenueSettings kVenue{" << pack.settings.pace_ms << ", "
      << unsigned{pack.settings.default_device} << "};\n";
  out << "inline constexpr std::string_view kRejection = \"" << Octal(pack.rejection)
      << "\";\n\n}  // namespace data::generated\n";
  return out.str();
}

std::string PackNames(const ConvertedPack& pack) {
  std::ostringstream out;
  out << "set(WPINFO_PACK_NAME " << Quoted(pack.name) << ")\n"
      << "set(WPINFO_PACK_TITLE " << Quoted(PageTitle(pack)) << ")\n"
      << "set(WPINFO_PACK_VERSION " << Quoted(pack.settings.version) << ")\n"
      << "set(WPINFO_PACK_LINES " << pack.text.size() / data::kTextColumns << ")\n";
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
    std::copy_n(pack.font->begin(), std::min(pack.font->size(), sheet.font.size()),
                sheet.font.begin());
  } else {
    sheet.font = *BuiltInFontOf(pack.settings).bytes;
  }
  sheet.code_page = *pack.settings.table;
  sheet.texts = pack.texts;
  sheet.credits = pack.credits;
  sheet.venue = {pack.settings.pace_ms, pack.settings.default_device};
  sheet.rejection = pack.rejection;
  sheet.closing = pack.closing;
  sheet.again = pack.again;
  sheet.language = pack.about.language;
  sheet.description = pack.about.description;
  sheet.maintainer = pack.about.maintainer;
  sheet.date = pack.about.date;
  sheet.authors = pack.about.authors;
  sheet.text_licence = pack.about.text_licence;
  sheet.banner_licence = pack.about.banner_licence;
  sheet.music_licence = pack.about.music_licence;
  return sheet;
}

}  // namespace kit
