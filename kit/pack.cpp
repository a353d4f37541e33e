#include "kit/pack.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <span>

#include "data/blocks.h"
#include "kit/ansi_banner.h"
#include "kit/credits.h"
#include "kit/font.h"
#include "kit/info_text.h"
#include "kit/music.h"
#include "kit/texts.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The folder's entries named music.*, in name order.
std::vector<std::string> MusicFiles(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("music.") && entry.is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file that must be there, read; a fault when it is missing or unreadable.
std::optional<std::string> Required(const fs::path& folder, std::string_view name, Faults& faults) {
  const fs::path path = folder / name;
  if (!IsFile(path)) {
    faults.Add(name, 1, 1, "missing: the pack needs this file");
    return std::nullopt;
  }
  auto bytes = ReadWhole(path);
  if (!bytes) faults.Add(name, 1, 1, "cannot be read");
  return bytes;
}

std::optional<std::string> Optional(const fs::path& folder, std::string_view name, Faults& faults) {
  if (!IsFile(folder / name)) return std::nullopt;
  return Required(folder, name, faults);
}

Settings ReadPackSettings(const fs::path& folder, Faults& faults) {
  const auto bytes = Optional(folder, kSettingsFile, faults);
  return bytes ? ReadSettings(*bytes, faults) : Settings{};
}

std::string PackName(const fs::path& folder, const Settings& settings, Faults& faults) {
  if (!settings.name.empty()) return settings.name;
  std::error_code error;
  const std::string name = fs::weakly_canonical(folder, error).filename().string();
  if (!IsPackName(name)) {
    faults.Add(kSettingsFile, 1, 1,
               "no name is set, and the folder's name \"" + name +
                   "\" is not [a-z0-9][a-z0-9+.-]+; set name = ... in [pack]");
  }
  return name;
}

void ReadBanner(const fs::path& folder, const Settings& settings, ConvertedPack& pack,
                Faults& faults) {
  const bool plain = IsFile(folder / std::string(kBannerFile));
  const bool ansi = IsFile(folder / std::string(kAnsiBannerFile));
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
    pack.banner = banner.codes;
    pack.banner_colours = banner.colours;
  }
}

std::vector<Line> ReadCredits(const fs::path& folder, const Settings& settings, Faults& faults) {
  if (const auto bytes = Optional(folder, kCreditsFile, faults))
    return ConvertCredits(*bytes, *settings.table, faults);
  return DefaultCredits(*settings.table, faults);
}

// The pack's one module, as a file or composed from its score; `source` names it.
std::optional<std::vector<std::uint8_t>> ReadModule(const fs::path& folder, Faults& faults,
                                                    std::string& source) {
  const std::vector<std::string> music = MusicFiles(folder);
  const bool score = IsFile(folder / std::string(kScoreFile));
  if (music.size() + (score ? 1 : 0) > 1) {
    faults.Add(music.back(), 1, 1, "the pack has more than one module (music.* or score.txt)");
    return std::nullopt;
  }
  if (music.empty() && !score) {
    faults.Add("music.mod", 1, 1,
               "missing: the pack needs a module (music.mod, .s3m, .xm, .it) or a score.txt");
    return std::nullopt;
  }
  source = score ? std::string(kScoreFile) : music.front();
  const auto bytes = Required(folder, source, faults);
  if (!bytes) return std::nullopt;
  if (score) return ComposeScore(*bytes, faults);
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

void ReadMusic(const fs::path& folder, ConvertedPack& pack, Faults& faults) {
  std::string source;
  const auto module = ReadModule(folder, faults, source);
  if (!module) return;
  const auto lines = static_cast<std::uint16_t>(pack.text.size() / data::kTextColumns);
  pack.music_file = ConvertMusic(*module, source, lines, faults);
}

}  // namespace

ConvertedPack ReadPack(const fs::path& folder, Faults& faults) {
  ConvertedPack pack;
  if (!fs::is_directory(folder)) {
    faults.Add(".", 1, 1, "no such pack folder");
    return pack;
  }
  pack.settings = ReadPackSettings(folder, faults);
  pack.name = PackName(folder, pack.settings, faults);
  if (const auto text = Required(folder, kInfoFile, faults))
    pack.text = ConvertInfoText(*text, *pack.settings.table, faults);
  ReadBanner(folder, pack.settings, pack, faults);
  pack.credits = ReadCredits(folder, pack.settings, faults);
  pack.texts = ConvertTexts(pack.settings, faults);
  pack.rejection = data::kDefaultRejection;
  if (const auto& given = pack.settings.rejection) {
    CheckHostText(*given, data::kRejectionKey, faults);
    pack.rejection.assign(given->text.begin(), given->text.end());
  }
  if (pack.settings.closing) CheckHostText(*pack.settings.closing, "closing", faults);
  if (pack.settings.again) CheckHostText(*pack.settings.again, "again", faults);
  pack.font = ConvertFont(Optional(folder, kFontFile, faults), pack.settings, faults);
  ReadMusic(folder, pack, faults);
  return pack;
}

}  // namespace kit
