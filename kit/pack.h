#pragma once
// A content pack read from its folder: each of its files checked and converted by the
// converter of its own (kit/<file>.h), and what the kit makes of them together.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data/interface_texts.h"
#include "data/sheet.h"
#include "kit/faults.h"
#include "kit/lines.h"
#include "kit/plain_banner.h"
#include "kit/settings.h"

namespace kit {

// What the pack says about itself, checked: UTF-8, each on one line.
struct PackAbout {
  std::string language;     // a BCP 47 tag
  std::string description;  // the package's Description and the page's meta description
  std::string maintainer;   // Name <user@host>
  std::string date;         // YYYY-MM-DD: the settings', else the newest file's in UTC
  std::string authors;      // for --version; may be empty
  // An SPDX id, a space and the holders, of info.txt, of the banner and of the module.
  std::string text_licence, banner_licence, music_licence;
};

struct ConvertedPack {
  Settings settings;
  std::string name;  // the settings', else the folder's
  std::vector<std::uint8_t> text;
  BannerCells banner{};
  std::optional<BannerCells> banner_colours;  // for an ANSI banner
  std::vector<Line> credits;
  std::array<Line, data::kTextCount> texts;
  std::string rejection;  // UTF-8: the settings', else Polish for a Polish pack, else English
  // UTF-8, the page's: the settings', else none (the page's Polish) for a Polish pack, else
  // English.
  std::string closing, again;
  std::array<std::string, data::kPageWordCount> page_words;  // UTF-8, the web page's
  PackAbout about;
  std::optional<std::vector<std::uint8_t>> font;  // none: the project's for its code page
  std::vector<std::uint8_t> music_file;           // the module, then the trailer
  std::string module_format;                      // "MOD", "XM": the module's, as its file's
  data::Timetable timetable;                      // none without timetable.txt
};

ConvertedPack ReadPack(const std::filesystem::path& folder, Faults& faults);

}  // namespace kit
