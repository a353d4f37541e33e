#include "tools/pack.h"

#include <xmp.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "data/blocks.h"
#include "data/protracker.h"
#include "tools/ansi_banner.h"
#include "tools/score.h"

namespace tools::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kScoreFile = "score.txt";
constexpr std::string_view kFontFile = "font.f16";
constexpr int kFramesPlayed = 50;  // a second of the song: its first rows and their effects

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

void ReadFont(const fs::path& folder, const Settings& settings, ConvertedPack& pack,
              Faults& faults) {
  if (const auto bytes = Optional(folder, kFontFile, faults)) {
    if (bytes->size() != platform::pc::kFontBytes) {
      faults.Add(kFontFile, 1, 1,
                 "an 8x16 font is 4096 bytes; this file has " + std::to_string(bytes->size()));
      return;
    }
    pack.font.emplace(bytes->begin(), bytes->end());
    return;
  }
  if (settings.code_page != "mazovia" && settings.code_page != "cp437") {
    faults.Add(kSettingsFile, 1, 1,
               "code page " + settings.code_page +
                   " needs a font.f16 drawn in it; the project's font is Mazovia");
  }
}

std::optional<std::vector<std::uint8_t>> ModuleOf(const fs::path& folder, Faults& faults,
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
  if (!score) return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
  try {
    return Serialise(ComposeModule(*bytes));
  } catch (const ScoreError& error) {
    const std::string what = error.what();
    faults.Add(kScoreFile, static_cast<std::size_t>(error.line()), 1,
               what.substr(what.find(": ") + 2));
  } catch (const std::exception& error) {
    faults.Add(kScoreFile, 1, 1, error.what());
  }
  return std::nullopt;
}

void ReadMusic(const fs::path& folder, ConvertedPack& pack, Faults& faults) {
  std::string source;
  const auto module = ModuleOf(folder, faults, source);
  if (!module) return;
  if (data::ReadProTrackerLayout(*module).kind == data::ProTrackerLayout::Kind::kTruncated) {
    faults.Add(source, 1, 1, "the ProTracker module ends before its last sample");
    return;
  }
  if (const auto refusal = LibxmpRefuses(*module)) {
    faults.Add(source, 1, 1, "libxmp cannot play it: " + *refusal);
    return;
  }
  const auto lines = static_cast<std::uint16_t>(pack.text.size() / data::kTextColumns);
  pack.music_file = MusicFileFor(*module, lines);
  // The viewer gives libxmp the module alone, but other players get the whole file.
  if (const auto refusal = LibxmpRefuses(pack.music_file)) {
    faults.Add(source, 1, 1, "libxmp cannot play it with the trailer after it: " + *refusal);
  }
}

std::vector<Line> CreditsOf(const fs::path& folder, const Settings& settings, Faults& faults) {
  if (const auto bytes = Optional(folder, kCreditsFile, faults))
    return ConvertCredits(*bytes, *settings.table, faults);
  std::vector<Line> credits;
  for (const std::u8string_view credit : data::kDefaultCredits) {
    Faults found;
    const std::string_view utf8(reinterpret_cast<const char*>(credit.data()), credit.size());
    const auto lines =
        ConvertLines(utf8, kCreditsFile, *settings.table, data::kInformationWidth, found);
    if (!found.empty()) {
      faults.Add(kCreditsFile, 1, 1,
                 "missing, and the default credits are not in the font's code page");
      return {};
    }
    credits.push_back(lines.front());
  }
  return credits;
}

void WriteArray(std::ostringstream& out, std::string_view name, std::span<const std::uint8_t> bytes,
                std::size_t per_line) {
  out << "inline constexpr std::array<std::uint8_t, " << bytes.size() << "> " << name << " = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out << (i % per_line == 0 ? "\n   " : "") << ' ' << unsigned{bytes[i]} << ',';
  }
  out << "\n};\n";
}

std::string CodePageName(const Settings& settings) {
  return settings.code_page == "mazovia" ? "kMazovia"
         : settings.code_page == "cp437" ? "kCp437"
                                         : "kCp852";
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

// A name that CMake's set() takes as one argument.
std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == ';') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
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
  pack.credits = CreditsOf(folder, pack.settings, faults);
  pack.texts = ConvertTexts(pack.settings, faults);
  pack.rejection = data::kDefaultRejection;
  if (const auto& given = pack.settings.rejection) {
    CheckHostText(*given, data::kRejectionKey, faults);
    pack.rejection.assign(given->text.begin(), given->text.end());
  }
  if (pack.settings.closing) CheckHostText(*pack.settings.closing, "closing", faults);
  if (pack.settings.again) CheckHostText(*pack.settings.again, "again", faults);
  ReadFont(folder, pack.settings, pack, faults);
  ReadMusic(folder, pack, faults);
  return pack;
}

std::vector<std::uint8_t> MusicFileFor(std::span<const std::uint8_t> module,
                                       std::uint16_t line_count) {
  const data::ProTrackerLayout layout = data::ReadProTrackerLayout(module);
  std::vector<std::uint8_t> file;
  if (layout.kind == data::ProTrackerLayout::Kind::kComplete) {
    file.assign(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(layout.module_bytes));
  } else {
    file.assign(module.begin(), module.end());
    file.insert(file.end(), data::kKitSignature.begin(), data::kKitSignature.end());
  }
  file.push_back(static_cast<std::uint8_t>(line_count & 0xFF));
  file.push_back(static_cast<std::uint8_t>(line_count >> 8));
  file.push_back(platform::pc::kNoDevice);
  return file;
}

std::optional<std::string> LibxmpRefuses(std::span<const std::uint8_t> module) {
  const xmp_context context = xmp_create_context();
  std::optional<std::string> refusal;
  const int loaded =
      xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size()));
  if (loaded != 0) {
    refusal = loaded == -XMP_ERROR_FORMAT
                  ? "not a module format that libxmp knows"
                  : "the module is damaged (libxmp error " + std::to_string(-loaded) + ")";
  } else {
    if (xmp_start_player(context, 44100, 0) != 0) {
      refusal = "the player does not start";
    } else {
      for (int frame = 0; frame < kFramesPlayed && !refusal; ++frame) {
        if (xmp_play_frame(context) != 0) refusal = "the song ends at once";
      }
      xmp_end_player(context);
    }
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return refusal;
}

std::string PackHeader(const ConvertedPack& pack) {
  std::ostringstream out;
  out << "// Generated from the pack \"" << pack.name
      << "\" by tools/pack_converter; do not edit.\n"
         "#pragma once\n#include <array>\n#include <cstdint>\n#include <string_view>\n\n"
         "#include \"data/blocks.h\"\n\n"
         "namespace data::generated {\n\n";
  WriteArray(out, "kInfoText", pack.text, data::kTextColumns);
  WriteArray(out, "kBanner", pack.banner, data::kTextColumns);
  WriteArray(out, "kBannerColours",
             pack.banner_colours ? std::span<const std::uint8_t>(*pack.banner_colours)
                                 : std::span<const std::uint8_t>(),
             data::kTextColumns);
  if (pack.font) {
    WriteArray(out, "kScreenFont", *pack.font, 16);
  } else if (pack.settings.code_page == "cp437") {
    out << "#include \"data/rom_font.inc\"\ninline constexpr const auto& kScreenFont = kRomFont;\n";
  } else {
    out << "#include \"data/screen_font.inc\"\n";
  }
  out << "inline constexpr const CodePageTable& kScreenCodePage = " << CodePageName(pack.settings)
      << ";\n";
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
      << "set(WPINFO_PACK_TITLE "
      << Quoted(pack.settings.title.empty() ? pack.name : pack.settings.title) << ")\n"
      << "set(WPINFO_PACK_VERSION " << Quoted(pack.settings.version) << ")\n"
      << "set(WPINFO_PACK_LINES " << pack.text.size() / data::kTextColumns << ")\n";
  // The page's own words; unset, it keeps the default page's.
  for (const auto& [name, text] :
       {std::pair{"CLOSING", &pack.settings.closing}, std::pair{"AGAIN", &pack.settings.again}}) {
    if (*text) {
      out << "set(WPINFO_PACK_" << name << " "
          << Quoted(std::string((*text)->text.begin(), (*text)->text.end())) << ")\n";
    }
  }
  return out.str();
}

}  // namespace tools::pack
