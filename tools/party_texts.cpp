#include "tools/party_texts.h"

#include <algorithm>
#include <vector>

namespace tools {
namespace {

struct Licence {
  std::string id;       // SPDX
  std::string holders;  // "Pixelgruppe Hafenkinder"
};

// "CC-BY-4.0 Pixelgruppe Hafenkinder", as the pack's settings checked it.
Licence LicenceOf(std::string_view field) {
  // Splits at the first space, so the holders may contain spaces; a field without one is all id.
  const std::size_t space = field.find(' ');
  if (space == std::string_view::npos) return {std::string(field), {}};
  return {std::string(field.substr(0, space)), std::string(field.substr(space + 1))};
}

// The paragraph of `text` that starts with `start`, without its final newline; empty when none.
std::string Paragraph(std::string_view text, std::string_view start) {
  // The blank line before `start` has to match too, so a "License: Expat" line inside a stanza,
  // after a single newline, is passed over.
  const std::size_t at = text.find("\n\n" + std::string(start));
  if (at == std::string_view::npos) return {};
  const std::size_t end = text.find("\n\n", at + 2);
  std::string paragraph(text.substr(at + 2, end == std::string_view::npos ? end : end - at - 2));
  if (paragraph.ends_with('\n')) paragraph.pop_back();
  return paragraph;
}

// The first line of the viewer's "Files: *" stanza's Copyright field.
std::string ViewerHolder(std::string_view viewer) {
  const std::string stanza = Paragraph(viewer, "Files: *\n");
  const std::size_t at = stanza.find("Copyright: ");
  if (at == std::string::npos) return {};
  const std::size_t end = stanza.find('\n', at);
  return stanza.substr(at, end - at);
}

std::string Stanza(std::string_view files, const std::string& year, const Licence& licence,
                   std::string_view comment) {
  return "Files: " + std::string(files) + "\nCopyright: " + year + " " + licence.holders +
         "\nLicense: " + licence.id + "\nComment: " + std::string(comment) + "\n\n";
}

}  // namespace

std::string CMakeQuoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Unescaped, a quote would end the argument and a dollar sign could start a variable
    // reference: a$b becomes "a\$b".
    if (c == '"' || c == '\\' || c == '$') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string PartyCopyright(const data::Sheet& sheet, std::string_view name,
                           std::string_view viewer) {
  const std::string year = sheet.date.substr(0, 4);
  const Licence text = LicenceOf(sheet.text_licence);
  const Licence banner = LicenceOf(sheet.banner_licence);
  const Licence music = LicenceOf(sheet.music_licence);
  const std::string share = "usr/share/" + std::string(name) + "/";
  std::string holders = year + " " + text.holders;
  if (banner.holders != text.holders) holders += "\n           " + year + " " + banner.holders;
  std::string out =
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      "Upstream-Name: " +
      std::string(name) + "\nUpstream-Contact: " + sheet.maintainer + "\n\nFiles: *\n" +
      ViewerHolder(viewer) + "\nLicense: Expat\nComment: The viewer's programs.\n\n";
  // Follows "Files: *" because in this format the last stanza that matches a file applies.
  out += "Files: " + share + std::string(name) + ".wpk\nCopyright: " + holders +
         "\nLicense: " + text.id + (banner.id == text.id ? "" : " and " + banner.id) +
         "\nComment: The pack file of " + sheet.title +
         ": the information text and the banner below, as the viewer reads them.\n\n";
  out += Stanza("info.txt", year, text, "The information text, carried in the pack file.");
  out += Stanza("banner.txt banner.ans", year, banner, "The banner, carried in the pack file.");
  out += Stanza("music.* score.txt " + share + "WP_INFO.MOD", year, music,
                "The music, installed as WP_INFO.MOD.");
  // Expat counts as listed from the start, as its paragraph comes from the viewer's text at the
  // end. Two fields with CC-BY-4.0 and one with Expat give one paragraph here.
  std::vector<std::string> listed{"Expat"};
  for (const Licence* licence : {&text, &banner, &music}) {
    if (std::find(listed.begin(), listed.end(), licence->id) != listed.end()) continue;
    listed.push_back(licence->id);
    out += "License: " + licence->id + "\n The " + licence->id +
           " licence, as the SPDX licence list names it: https://spdx.org/licenses/" + licence->id +
           ".html\n\n";
  }
  return out + Paragraph(viewer, "License: Expat\n") + "\n";
}

}  // namespace tools
