/*
 * Reads a pack's folder into one ConvertedPack and gathers the problems of all its parts in one
 * shared Faults. ReadPack sets the order: the settings come first, because the other converters
 * need their code page table, then the name, the text and the rest. Files are read through
 * PackFolder under a size limit and handed to the converter for their kind. Once the folder is
 * open, a part that fails does not stop the others, so the result may be incomplete, and a caller
 * must look at the faults before using it.
 */
#include "kit/pack.h"

#include <array>
#include <cctype>
#include <ctime>
#include <span>

#include "data/blocks.h"
#include "data/pack_rules.h"
#include "kit/ansi_banner.h"
#include "kit/credits.h"
#include "kit/font.h"
#include "kit/info_text.h"
#include "kit/installed_names.h"
#include "kit/music.h"
#include "kit/pack_folder.h"
#include "kit/texts.h"
#include "kit/timetable.h"
#include "platform/pc.h"
#include "sound/protracker.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// A view of the string's own bytes, not a copy: the string must outlive it and stay unchanged.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// What each file may hold at most, from the largest one that passes.
struct FileLimit {
  // Compared whole with the name asked for, so a music.* file matches no row and gets the module's
  // limit.
  std::string_view name;
  std::size_t most_bytes;
  // Words handed on with the limit that say why it is this large, as in "an 8x16 font has".
  std::string_view what;
};
constexpr std::size_t kMostSettingsBytes = 64 * 1024;
// A 7-row picture with a sequence before each of its cells fills less than a tenth.
constexpr std::size_t kMostAnsiBannerBytes = 1024 * 1024;
constexpr std::size_t kMostScoreBytes = 1024 * 1024;
// 1000 events of a title, a place, a kind and an id of the longest, with comments.
constexpr std::size_t kMostTimetableBytes = 1024 * 1024;
// A new kind of pack file needs a row here; without one ReadFile takes it for a module and allows
// it as many bytes as the viewer loads.
constexpr std::array<FileLimit, 8> kFileLimits = {{
    {kInfoFile, MostTextBytes(data::kMostTextLines, data::kTextColumns),
     "32767 lines of 80 columns of UTF-8 need"},
    {kBannerFile, MostTextBytes(data::kBannerRows, data::kTextColumns),
     "7 lines of 80 columns of UTF-8 need"},
    {kCreditsFile, MostTextBytes(data::kCreditLines, data::kInformationWidth),
     "3 lines of 40 columns of UTF-8 need"},
    {kFontFile, platform::pc::kFontBytes, "an 8x16 font has"},
    {kSettingsFile, kMostSettingsBytes, "the settings, with comments, may have"},
    {kAnsiBannerFile, kMostAnsiBannerBytes, "a banner's picture may have"},
    {kScoreFile, kMostScoreBytes, "a score may have"},
    {kTimetableFile, kMostTimetableBytes, "a timetable, with comments, may have"},
}};

// A pack file read whole, within its limit; a module is any other file (music.*).
std::optional<std::string> ReadFile(const PackFolder& folder, std::string_view name,
                                    Faults& faults) {
  for (const FileLimit& limit : kFileLimits) {
    if (limit.name == name) return folder.Read(name, limit.most_bytes, limit.what, faults);
  }
  // A module must leave room for the kit's signature and trailer as well, which its
  // converter checks.
  return folder.Read(name, platform::pc::kMostModuleFileBytes, "the viewer loads a music file of",
                     faults);
}

// A file that must be there, read; a fault when it is missing or unreadable.
std::optional<std::string> Required(const PackFolder& folder, std::string_view name,
                                    Faults& faults) {
  if (!folder.Has(name)) {
    faults.Add(name, 1, 1, "missing: the pack needs this file");
    return std::nullopt;
  }
  return ReadFile(folder, name, faults);
}

// None stands both for a file that is not there and for one that could not be read; only the
// faults tell them apart.
std::optional<std::string> Optional(const PackFolder& folder, std::string_view name,
                                    Faults& faults) {
  if (!folder.Has(name)) return std::nullopt;
  return ReadFile(folder, name, faults);
}

// Settings the pack must have: its package needs its language, its maintainer and its
// licences.
Settings ReadPackSettings(const PackFolder& folder, Faults& faults) {
  if (!folder.Has(kSettingsFile)) {
    faults.Add(kSettingsFile, 1, 1,
               "missing: the pack needs its language, description, maintainer and licences");
    return {};
  }
  const auto bytes = ReadFile(folder, kSettingsFile, faults);
  // Without readable settings the defaults are used, so that the other files can still be checked
  // in the same run.
  return bytes ? ReadSettings(*bytes, faults) : Settings{};
}

std::string PackName(const PackFolder& folder, const Settings& settings, Faults& faults) {
  if (!settings.name.empty()) return settings.name;
  const std::string name = folder.real_path().filename().string();
  // Only the folder's name is tested here, and it is returned even when it fails; ReadPack tests
  // the name again before it asks dpkg.
  if (!data::IsPackName(name)) {
    faults.Add(kSettingsFile, 1, 1,
               "no name is set, and the folder's name \"" + name + "\" " +
                   std::string(data::kPackNameRule) + "; set name = ... in [pack]");
  }
  return name;
}

// Exactly one of the two banner files must be there. With both or neither, the pack's banner stays
// blank and a fault says why.
void ReadBanner(const PackFolder& folder, const Settings& settings, ConvertedPack& pack,
                Faults& faults) {
  const bool plain = folder.Has(kBannerFile);
  const bool ansi = folder.Has(kAnsiBannerFile);
  if (plain && ansi) {
    faults.Add(kAnsiBannerFile, 1, 1, "the pack has both banner.txt and banner.ans; keep one");
    return;
  }
  if (!plain && !ansi) {
    faults.Add(kBannerFile, 1, 1, "missing: the pack needs banner.txt or banner.ans");
    return;
  }
  if (plain) {
    if (const auto bytes = Required(folder, kBannerFile, faults))
      pack.banner = ConvertPlainBanner(*bytes, *settings.table, faults);
    return;
  }
  if (const auto bytes = Required(folder, kAnsiBannerFile, faults)) {
    const AnsiBanner banner = ConvertAnsiBanner(Bytes(*bytes), *settings.table, faults);
    // Only this path sets the colours, so their presence is what later tells an ANSI banner from a
    // plain one.
    pack.banner = banner.codes;
    pack.banner_colours = banner.colours;
  }
}

std::vector<Line> ReadCredits(const PackFolder& folder, const Settings& settings, Faults& faults) {
  if (const auto bytes = Optional(folder, kCreditsFile, faults))
    return ConvertCredits(*bytes, *settings.table, faults);
  return {};  // the dialog names no one rather than the default pack's people
}

// The pack's one module, as a file or composed from its score; `source` names it.
std::optional<std::vector<std::uint8_t>> ReadModule(const PackFolder& folder, Faults& faults,
                                                    std::string& source) {
  const std::vector<std::string> music = folder.Named("music.");
  const bool score = folder.Has(kScoreFile);
  // The score counts as one more module: music.xm with score.txt makes 2. A sum over 1 needs at
  // least one music file, as the score adds no more than 1, so back() has an element.
  if (music.size() + (score ? 1 : 0) > 1) {
    faults.Add(music.back(), 1, 1, "the pack has more than one module (music.* or score.txt)");
    return std::nullopt;
  }
  if (music.empty() && !score) {
    faults.Add("music.mod", 1, 1,
               "missing: the pack needs a module (music.mod, .s3m, .xm, .it) or a score.txt");
    return std::nullopt;
  }
  // Set before the file is read, since the caller needs it for the place of its faults and for the
  // module's format.
  source = score ? std::string(kScoreFile) : music.front();
  const auto bytes = Required(folder, source, faults);
  if (!bytes) return std::nullopt;
  if (score) return ComposeScore(*bytes, faults);
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

// Must run after the text is converted, because the trailer holds the text's line count.
void ReadMusic(const PackFolder& folder, ConvertedPack& pack, Faults& faults) {
  std::string source;
  const auto module = ReadModule(folder, faults, source);
  if (!module) return;
  // The text is padded to 80 codes a line, so the division is exact: 24,000 codes are 300 lines.
  // The longest text allowed, 32,767 lines, fits into 16 bits.
  const auto lines = static_cast<std::uint16_t>(pack.text.size() / data::kTextColumns);
  pack.music_file = ConvertMusic(*module, source, lines, faults);
  // A score is composed as a ProTracker module.
  pack.module_format = source == kScoreFile ? "MOD" : source.substr(source.find('.') + 1);
  // "music.s3m" gives "S3M". The cast to unsigned char is needed because toupper is undefined for
  // negative values.
  for (char& c : pack.module_format)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// timetable.txt in the zone that pack.ini's [timetable] names; none without the file.
void ReadTimetable(const PackFolder& folder, ConvertedPack& pack, Faults& faults) {
  // Without a timetable file the zone is not asked for, so a pack with no events needs no
  // [timetable] section.
  const auto bytes = Optional(folder, kTimetableFile, faults);
  if (!bytes) return;
  const Settings& settings = pack.settings;
  if (!settings.zone) {
    faults.Add(kSettingsFile, settings.timetable_line, 1,
               "no zone = ... in [timetable]: the zone that timetable.txt's times are in, as "
               "Europe/Berlin");
    return;
  }
  const std::string zone(settings.zone->text.begin(), settings.zone->text.end());
  if (!IsKnownZone(zone)) return;  // told where it is set
  // Uses the pack's name and the code page table, so both must be set before this runs.
  pack.timetable = ConvertTimetable(*bytes, zone, *settings.table, pack.name, faults);
  // Set after the conversion, whose result replaces the whole timetable and would wipe an earlier
  // value.
  pack.timetable.soon_minutes = settings.soon_minutes;
}

// Copies the value's UTF-8 bytes into a plain string, or takes `otherwise` when the setting is
// absent.
std::string Utf8(const std::optional<Settings::Value>& value, std::string_view otherwise = {}) {
  return value ? std::string(value->text.begin(), value->text.end()) : std::string(otherwise);
}

// The words that the host shows in its own characters, and those that the package and the
// page show: each of them one line of UTF-8.
void ReadHostTexts(ConvertedPack& pack, Faults& faults) {
  const Settings& settings = pack.settings;
  const bool polish = IsPolish(settings);
  pack.rejection = Utf8(settings.rejection, polish ? data::kDefaultRejection : kEnglishRejection);
  // A Polish pack leaves these two empty, which means that the page keeps its own Polish words;
  // the rejection has a default in both languages.
  pack.closing = Utf8(settings.closing, polish ? "" : kEnglishClosing);
  pack.again = Utf8(settings.again, polish ? "" : kEnglishAgain);
  for (const auto& [key, text] : {std::pair{data::kRejectionKey, &settings.rejection},
                                  std::pair{std::string_view("closing"), &settings.closing},
                                  std::pair{std::string_view("again"), &settings.again},
                                  std::pair{std::string_view("description"), &settings.description},
                                  std::pair{std::string_view("maintainer"), &settings.maintainer},
                                  std::pair{std::string_view("authors"), &settings.authors},
                                  std::pair{std::string_view("text"), &settings.text_licence},
                                  std::pair{std::string_view("banner"), &settings.banner_licence},
                                  std::pair{std::string_view("music"), &settings.music_licence}}) {
    // Only values that were set are checked: a default has no place in the settings that a fault
    // could point to.
    if (*text) CheckHostText(**text, key, faults);
  }
  if (!settings.title.empty()) {
    // The title is kept as a plain string with its line and column beside it, so it is wrapped
    // into a value of the kind that the check takes.
    CheckHostText({std::u8string(settings.title.begin(), settings.title.end()), settings.title_line,
                   settings.title_column},
                  "title", faults);
  }
}

// A day as the changelog writes it, in UTC.
std::string DayOf(std::time_t time) {
  std::tm day{};
  char text[16] = "1970-01-01";
  // When the time cannot be split into a date, the text keeps its first value, 1970-01-01.
  if (::gmtime_r(&time, &day) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d", &day);
  return text;
}

PackAbout About(const PackFolder& folder, const Settings& settings) {
  // The values follow the order of PackAbout's fields. All are strings, so two that changed places
  // would still compile and would put, say, the banner's licence on the music.
  return {Utf8(settings.language),
          Utf8(settings.description),
          Utf8(settings.maintainer),
          settings.date ? Utf8(settings.date) : DayOf(folder.NewestChange()),
          Utf8(settings.authors),
          Utf8(settings.text_licence),
          Utf8(settings.banner_licence),
          Utf8(settings.music_licence)};
}

}  // namespace

// The order of the steps matters: the settings give the table that the converters dereference, so
// even default settings must have one; the name is settled before the timetable uses it, and the
// text before the music counts its lines.
ConvertedPack ReadPack(const fs::path& path, Faults& faults) {
  ConvertedPack pack;
  const PackFolder folder(path);
  if (!folder.opened()) {
    faults.Add(".", 1, 1, "no such pack folder");
    return pack;
  }
  pack.settings = ReadPackSettings(folder, faults);
  pack.name = PackName(folder, pack.settings, faults);
  // dpkg is asked only about a name that keeps the rule for pack names.
  if (data::IsPackName(pack.name)) CheckNameIsFree(pack.name, pack.settings, faults);
  if (const auto text = Required(folder, kInfoFile, faults))
    pack.text = ConvertInfoText(*text, *pack.settings.table, faults);
  ReadBanner(folder, pack.settings, pack, faults);
  pack.credits = ReadCredits(folder, pack.settings, faults);
  pack.texts = ConvertTexts(pack.settings, faults);
  ReadHostTexts(pack, faults);
  pack.page_words = ConvertPageWords(pack.settings, faults);
  pack.about = About(folder, pack.settings);
  pack.font = ConvertFont(Optional(folder, kFontFile, faults), faults);
  ReadMusic(folder, pack, faults);
  ReadTimetable(folder, pack, faults);
  return pack;
}

}  // namespace kit
