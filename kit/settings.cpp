#include "tools/pack_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "data/blocks.h"

namespace tools::pack {
namespace {

constexpr std::size_t kTabStop = 8;
constexpr std::size_t kMostFaultsAFile = 100;  // beyond that, one line says how many more

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Utf8(char32_t letter) {
  std::string text;
  if (letter < 0x80) return text += static_cast<char>(letter), text;
  const int tail = letter < 0x800 ? 1 : letter < 0x10000 ? 2 : 3;
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(kLead[tail] | (letter >> (6 * tail)));
  for (int i = tail - 1; i >= 0; --i)
    text += static_cast<char>(0x80 | ((letter >> (6 * i)) & 0x3F));
  return text;
}

bool IsControl(char32_t letter) { return letter < 0x20 || (letter >= 0x7F && letter < 0xA0); }

std::string Unshown(char32_t letter) {
  if (letter == U'\r') return "carriage return inside a line";
  if (IsControl(letter)) return "control character U+" + Hex(letter, 4);
  return "'" + Utf8(letter) + "' (U+" + Hex(letter, 4) + ") is not in the font's code page";
}

// One line (without its line end) into codes; each fault is kept and the line goes on.
Line ConvertLine(std::span<const char8_t> line, std::size_t line_number, std::string_view file,
                 const data::CodePageTable& table, std::size_t columns, Faults& faults) {
  Line codes;
  bool too_long = false;
  std::size_t column = 0;  // characters so far, tabs expanded
  for (std::size_t at = 0; at < line.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(line, at);
    const std::size_t shown_column = column + 1;
    if (decoded.length == 0) {
      faults.Add(file, line_number, shown_column, "malformed UTF-8");
      ++at;
      ++column;
      continue;
    }
    at += decoded.length;
    std::size_t width = decoded.letter == U'\t' ? kTabStop - column % kTabStop : 1;
    if (column + width > columns && !too_long) {
      faults.Add(file, line_number, columns + 1,
                 "line longer than " + std::to_string(columns) + " columns");
      too_long = true;
    }
    column += width;
    if (too_long) continue;
    if (decoded.letter == U'\t') {
      codes.insert(codes.end(), width, ' ');
      continue;
    }
    // A code page's FFh may be a no-break space; it shows as one but exports as FFh.
    const std::optional<std::uint8_t> code = IsControl(decoded.letter) || decoded.letter == 0x00A0
                                                 ? std::nullopt
                                                 : data::UnicodeToCode(table, decoded.letter);
    if (!code || *code < 0x20) {
      faults.Add(file, line_number, shown_column, Unshown(decoded.letter));
      continue;
    }
    codes.push_back(*code);
  }
  return codes;
}

Line Padded(Line line, std::size_t columns) {
  line.resize(columns, ' ');
  return line;
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

struct DeviceName {
  std::string_view name;
  std::uint8_t device;
};
constexpr std::array<DeviceName, 4> kDeviceNames = {{
    {"silence", platform::pc::kNoDevice},
    {"pc-speaker", platform::pc::kPcSpeaker},
    {"covox", platform::pc::kCovox},
    {"sound-blaster", platform::pc::kSoundBlaster},
}};

// A Debian version: a digit first, then letters, digits and . + ~ -.
bool IsVersion(std::string_view version) {
  return !version.empty() && version[0] >= '0' && version[0] <= '9' &&
         std::all_of(version.begin(), version.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '+' || c == '~' || c == '-';
         });
}

// A value in double quotes keeps its spaces; \" and \\ stand for themselves.
std::optional<std::string> Unquoted(std::string_view value) {
  if (value.size() < 2 || value.front() != '"') return std::string(value);
  if (value.back() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

// The information dialog skips an empty line; every other text has a place that needs one.
bool MayBeEmpty(data::TextId id) {
  return id == data::TextId::kExportKey || id == data::TextId::kSoundKey ||
         id == data::TextId::kEscKey || id == data::TextId::kAuthors;
}

class SettingsReader {
 public:
  SettingsReader(Settings& settings, Faults& faults) : settings_(settings), faults_(faults) {}

  void Take(std::string_view line, std::size_t line_number) {
    line_ = line_number;
    const std::string_view text = Trimmed(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') return;
    if (text.front() == '[') return TakeSection(line, text);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
      return Fault(ColumnOf(line, text), "expected \"key = value\" or \"[section]\"");
    }
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view raw = Trimmed(text.substr(equals + 1));
    const std::size_t value_column = raw.empty() ? line.size() + 1 : ColumnOf(line, raw);
    const std::optional<std::string> value = Unquoted(raw);
    if (!value) return Fault(value_column, "a quoted value without its closing quote");
    TakeValue(key, *value, ColumnOf(line, key), value_column);
  }

 private:
  static std::size_t ColumnOf(std::string_view line, std::string_view part) {
    return static_cast<std::size_t>(part.data() - line.data()) + 1;
  }
  void Fault(std::size_t column, std::string what) {
    faults_.Add(kSettingsFile, line_, column, std::move(what));
  }

  void TakeSection(std::string_view line, std::string_view text) {
    if (text.back() != ']') return Fault(ColumnOf(line, text), "a section without its ']'");
    section_ = Trimmed(text.substr(1, text.size() - 2));
    if (section_ != "pack" && section_ != "venue" && section_ != "texts") {
      Fault(ColumnOf(line, text) + 1,
            "unknown section [" + section_ + "]; known: [pack], [venue], [texts]");
    }
  }

  void TakeValue(std::string_view key, const std::string& value, std::size_t key_column,
                 std::size_t column) {
    if (section_ == "texts") return TakeText(key, value, key_column, column);
    if (section_ == "venue") return TakeVenue(key, value, key_column, column);
    if (section_ != "pack") return;  // already reported
    if (key == "name") {
      settings_.name = value;
      if (!IsPackName(value)) Fault(column, "name \"" + value + "\" is not [a-z0-9][a-z0-9+.-]+");
    } else if (key == "title") {
      settings_.title = value;
      if (value.empty()) Fault(column, "an empty title");
    } else if (key == "version") {
      settings_.version = value;
      if (!IsVersion(value))
        Fault(column, "version \"" + value + "\" is not a package version (1.0, 2.3-1)");
    } else if (key == "code_page") {
      TakeCodePage(value, column);
    } else {
      Fault(key_column, "unknown key \"" + std::string(key) +
                            "\" in [pack]; known: name, title, version, code_page");
    }
  }

  void TakeCodePage(const std::string& value, std::size_t column) {
    for (const data::NamedCodePage& page : data::kCodePages) {
      if (page.name == value) {
        settings_.code_page = value;
        settings_.table = page.table;
        return;
      }
    }
    Fault(column, "unknown code page \"" + value + "\"; known: mazovia, cp437, cp852");
  }

  void TakeVenue(std::string_view key, const std::string& value, std::size_t key_column,
                 std::size_t column) {
    if (key == "pace_ms") {
      unsigned pace = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), pace);
      if (!IsDigits(value) || error != std::errc() || pace < 10 || pace > 60000) {
        return Fault(column, "pace_ms \"" + value + "\" is not a number from 10 to 60000");
      }
      settings_.pace_ms = static_cast<std::uint16_t>(pace);
    } else if (key == "default_device") {
      const auto named =
          std::find_if(kDeviceNames.begin(), kDeviceNames.end(),
                       [&](const DeviceName& device) { return device.name == value; });
      if (named == kDeviceNames.end()) {
        return Fault(column, "default_device \"" + value +
                                 "\" is none of silence, pc-speaker, covox, sound-blaster");
      }
      settings_.default_device = named->device;
    } else {
      Fault(key_column,
            "unknown key \"" + std::string(key) + "\" in [venue]; known: pace_ms, default_device");
    }
  }

  void TakeText(std::string_view key, const std::string& value, std::size_t key_column,
                std::size_t column) {
    for (auto& [name, host_text] : {std::pair{data::kRejectionKey, &settings_.rejection},
                                    std::pair{std::string_view("closing"), &settings_.closing},
                                    std::pair{std::string_view("again"), &settings_.again}}) {
      if (key == name) {
        *host_text = Settings::Value{std::u8string(value.begin(), value.end()), line_, column};
        return;
      }
    }
    const auto slot = std::find_if(data::kTextSlots.begin(), data::kTextSlots.end(),
                                   [&](const data::TextSlot& text) { return text.key == key; });
    if (slot == data::kTextSlots.end()) {
      return Fault(key_column, "unknown interface text \"" + std::string(key) + "\"");
    }
    settings_.texts[static_cast<std::size_t>(slot - data::kTextSlots.begin())] =
        Settings::Value{std::u8string(value.begin(), value.end()), line_, column};
  }

  Settings& settings_;
  Faults& faults_;
  std::string section_ = "pack";
  std::size_t line_ = 0;
};

// Calls take(line, number) for each line without its LF (and CR before it).
template <typename Take>
void ForEachLine(std::string_view text, Take take) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    take(line, ++number);
    start = end + 1;
  }
}

std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{Little16(bytes, at)} | std::uint32_t{Little16(bytes, at + 2)} << 16;
}

}  // namespace

void Faults::Add(std::string_view file, std::size_t line, std::size_t column, std::string what) {
  const auto in_file = std::count_if(list_.begin(), list_.end(),
                                     [&](const pack::Fault& fault) { return fault.file == file; });
  if (static_cast<std::size_t>(in_file) == kMostFaultsAFile) {
    what = "and more faults; only the first " + std::to_string(kMostFaultsAFile) + " are shown";
  } else if (static_cast<std::size_t>(in_file) > kMostFaultsAFile) {
    return;
  }
  list_.push_back({std::string(file), line, column, std::move(what)});
}

std::string Describe(const Fault& fault) {
  return fault.file + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " +
         fault.what;
}

std::vector<Line> ConvertLines(std::string_view utf8, std::string_view file,
                               const data::CodePageTable& table, std::size_t columns,
                               Faults& faults) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
  std::vector<Line> lines;
  ForEachLine(utf8, [&](std::string_view line, std::size_t number) {
    const std::span<const char8_t> characters(reinterpret_cast<const char8_t*>(line.data()),
                                              line.size());
    lines.push_back(ConvertLine(characters, number, file, table, columns, faults));
  });
  return lines;
}

std::vector<std::uint8_t> ConvertInfoText(std::string_view utf8, const data::CodePageTable& table,
                                          Faults& faults) {
  const std::vector<Line> lines = ConvertLines(utf8, kInfoFile, table, data::kTextColumns, faults);
  if (lines.empty()) faults.Add(kInfoFile, 1, 1, "the text has no lines");
  if (lines.size() > data::kMostTextLines) {
    faults.Add(kInfoFile, data::kMostTextLines + 1, 1,
               "the text has " + std::to_string(lines.size()) + " lines; at most " +
                   std::to_string(data::kMostTextLines) + " can be shown");
  }
  std::vector<std::uint8_t> codes;
  codes.reserve(std::min(lines.size(), data::kMostTextLines) * data::kTextColumns);
  for (std::size_t line = 0; line < lines.size() && line < data::kMostTextLines; ++line) {
    const Line padded = Padded(lines[line], data::kTextColumns);
    codes.insert(codes.end(), padded.begin(), padded.end());
  }
  return codes;
}

BannerCells ConvertPlainBanner(std::string_view utf8, const data::CodePageTable& table,
                               Faults& faults) {
  const std::vector<Line> lines =
      ConvertLines(utf8, kBannerFile, table, data::kTextColumns, faults);
  if (lines.size() != data::kBannerRows) {
    faults.Add(kBannerFile, std::min(lines.size(), data::kBannerRows) + 1, 1,
               "the banner has " + std::to_string(lines.size()) + " lines; it must have " +
                   std::to_string(data::kBannerRows));
  }
  BannerCells cells;
  cells.fill(' ');
  for (std::size_t row = 0; row < lines.size() && row < data::kBannerRows; ++row)
    std::copy(lines[row].begin(), lines[row].end(), cells.begin() + row * data::kTextColumns);
  return cells;
}

std::vector<Line> ConvertCredits(std::string_view utf8, const data::CodePageTable& table,
                                 Faults& faults) {
  std::vector<Line> lines =
      ConvertLines(utf8, kCreditsFile, table, data::kInformationWidth, faults);
  if (lines.size() > data::kCreditLines) {
    faults.Add(kCreditsFile, data::kCreditLines + 1, 1,
               "the information dialog has room for " + std::to_string(data::kCreditLines) +
                   " lines of credits; this file has " + std::to_string(lines.size()));
    lines.resize(data::kCreditLines);
  }
  return lines;
}

bool IsPackName(std::string_view name) {
  const auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (!first && (c == '+' || c == '.' || c == '-'));
  };
  if (name.size() < 2 || !allowed(name[0], true)) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return allowed(c, false); });
}

Settings ReadSettings(std::string_view bytes, Faults& faults) {
  Settings settings;
  SettingsReader reader(settings, faults);
  ForEachLine(bytes, [&](std::string_view line, std::size_t number) { reader.Take(line, number); });
  return settings;
}

std::array<Line, data::kTextCount> ConvertTexts(const Settings& settings, Faults& faults) {
  std::array<Line, data::kTextCount> texts;
  for (std::size_t id = 0; id < data::kTextCount; ++id) {
    const data::TextSlot& slot = data::kTextSlots[id];
    const auto& given = settings.texts[id];
    const std::u8string_view utf8 = given ? std::u8string_view(given->text) : slot.default_text;
    const std::string_view bytes(reinterpret_cast<const char*>(utf8.data()), utf8.size());
    // The default wording is checked too: the font's code page may lack its letters.
    Faults found;
    const std::vector<Line> lines =
        ConvertLines(bytes, kSettingsFile, *settings.table, slot.columns, found);
    const std::size_t line = given ? given->line : 1;
    const std::size_t column = given ? given->column : 1;
    for (const Fault& fault : found.list()) {
      const std::string what =
          fault.what.starts_with("line longer")
              ? "the text \"" + std::string(slot.key) + "\" is longer than the " +
                    std::to_string(slot.columns) + " columns it has"
              : (given ? "" : "the default \"" + std::string(slot.key) + "\": ") + fault.what;
      faults.Add(kSettingsFile, line, given ? column + fault.column - 1 : column, what);
    }
    if (!lines.empty()) texts[id] = lines.front();
    if (texts[id].empty() && !MayBeEmpty(static_cast<data::TextId>(id))) {
      faults.Add(kSettingsFile, line, column,
                 "the text \"" + std::string(slot.key) + "\" is empty; its place needs one");
    }
  }
  return texts;
}

void CheckHostText(const Settings::Value& given, std::string_view key, Faults& faults) {
  const std::span<const char8_t> text(given.text.data(), given.text.size());
  std::size_t column = 0;
  for (std::size_t at = 0; at < text.size(); ++column) {
    const data::DecodedChar decoded = data::DecodeUtf8(text, at);
    const std::size_t shown = given.column + column;
    if (decoded.length == 0) {
      faults.Add(kSettingsFile, given.line, shown, "malformed UTF-8");
      return;
    }
    at += decoded.length;
    if (IsControl(decoded.letter)) {
      faults.Add(kSettingsFile, given.line, shown, Unshown(decoded.letter));
    } else if (column == data::kTextColumns) {
      faults.Add(kSettingsFile, given.line, shown,
                 "the text \"" + std::string(key) + "\" is longer than the 80 columns it has");
      return;
    }
  }
}

Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset) {
  Place place{1, 1};
  for (std::size_t at = 0; at < offset && at < bytes.size(); ++at) {
    if (bytes[at] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

SauceRead ReadSauce(std::span<const std::uint8_t> file, std::string_view name, Faults& faults) {
  constexpr std::size_t kRecordBytes = 128;
  constexpr std::size_t kCommentBytes = 64;
  constexpr std::uint8_t kEndOfFile = 0x1A;
  SauceRead read;
  read.picture_bytes = file.size();
  const auto ends_at = [&](std::size_t end) {
    // The end-of-file mark in front of the record is no part of the picture.
    read.picture_bytes = end > 0 && file[end - 1] == kEndOfFile ? end - 1 : end;
  };
  const std::string_view id = "SAUCE00";
  if (file.size() < kRecordBytes ||
      !std::equal(id.begin(), id.end(), file.end() - static_cast<std::ptrdiff_t>(kRecordBytes))) {
    // No record: the picture ends at an end-of-file mark, if there is one.
    const auto mark = std::find(file.begin(), file.end(), kEndOfFile);
    read.picture_bytes = static_cast<std::size_t>(mark - file.begin());
    return read;
  }
  const std::size_t record = file.size() - kRecordBytes;
  const auto record_bytes = file.subspan(record);
  const Place place = PlaceOf(file, record);
  const auto fault = [&](std::size_t field, std::string what) {
    faults.Add(name, place.line, place.column + field, "SAUCE record: " + std::move(what));
  };
  std::size_t picture_end = record;
  const std::size_t comment_lines = record_bytes[104];
  const std::size_t comments = 5 + comment_lines * kCommentBytes;
  if (comment_lines > 0) {
    const std::string_view comment_id = "COMNT";
    if (record < comments ||
        !std::equal(comment_id.begin(), comment_id.end(),
                    file.begin() + static_cast<std::ptrdiff_t>(record - comments))) {
      fault(104, std::to_string(comment_lines) + " comment lines are named but not there");
    } else {
      picture_end = record - comments;
    }
  }
  ends_at(picture_end);
  Sauce sauce;
  const std::uint32_t file_size = Little32(record_bytes, 90);
  if (file_size != 0 && file_size != read.picture_bytes && file_size != picture_end) {
    fault(90, "it gives the picture " + std::to_string(file_size) + " bytes; the file has " +
                  std::to_string(read.picture_bytes));
  }
  const std::uint8_t data_type = record_bytes[94];
  if (data_type != 0 && data_type != 1) {
    fault(94, "data type " + std::to_string(data_type) + " is not a character picture");
  }
  sauce.width = Little16(record_bytes, 96);
  sauce.height = Little16(record_bytes, 98);
  sauce.ice_colours = (record_bytes[105] & 0x01) != 0;
  if (sauce.width != 0 && sauce.width != data::kTextColumns) {
    fault(96, "the picture is " + std::to_string(sauce.width) + " columns wide; 80 expected");
  }
  if (sauce.height != 0 && sauce.height != data::kBannerRows) {
    fault(98, "the picture is " + std::to_string(sauce.height) + " rows high; 7 expected");
  }
  read.sauce = sauce;
  return read;
}

}  // namespace tools::pack
