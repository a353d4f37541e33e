#include "kit/settings.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "data/blocks.h"
#include "kit/lines.h"

namespace kit {
namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A Debian version: a digit first, then letters, digits and . + ~ -.
bool IsVersion(std::string_view version) {
  return !version.empty() && version[0] >= '0' && version[0] <= '9' &&
         std::all_of(version.begin(), version.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                  c == '.' || c == '+' || c == '~' || c == '-';
         });
}

// A comment starts at ; or # outside quotes, at the line's start or after a space or tab.
bool StartsComment(std::string_view line, std::size_t at) {
  return (line[at] == ';' || line[at] == '#') &&
         (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t');
}

// The line without its comment, and whether a quote is left open.
std::string_view WithoutComment(std::string_view line, bool& open_quote) {
  open_quote = false;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (open_quote && line[at] == '\\') {
      ++at;
    } else if (line[at] == '"') {
      open_quote = !open_quote;
    } else if (!open_quote && StartsComment(line, at)) {
      return line.substr(0, at);
    }
  }
  return line;
}

// A value in double quotes keeps its spaces; \" and \\ stand for themselves.
std::optional<std::string> Unquoted(std::string_view value) {
  if (value.empty() || value.front() != '"') return std::string(value);
  if (value.size() < 2 || value.back() != '"') return std::nullopt;
  std::string text;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    text += value[i];
  }
  return text;
}

class SettingsReader {
 public:
  SettingsReader(Settings& settings, Faults& faults) : settings_(settings), faults_(faults) {}

  void Take(std::string_view line, std::size_t line_number) {
    line_ = line_number;
    bool open_quote = false;
    const std::string_view text = Trimmed(WithoutComment(line, open_quote));
    if (text.empty()) return;
    if (text.front() == '[') return TakeSection(line, text);
    const auto equals = text.find('=');
    if (equals == std::string_view::npos) {
      return Fault(ColumnOf(line, text), "expected \"key = value\" or \"[section]\"");
    }
    const std::string_view key = Trimmed(text.substr(0, equals));
    const std::string_view raw = Trimmed(text.substr(equals + 1));
    const std::size_t value_column = raw.empty() ? line.size() + 1 : ColumnOf(line, raw);
    const std::optional<std::string> value = open_quote ? std::nullopt : Unquoted(raw);
    if (!value) {
      return Fault(value_column, "a quoted value without its closing quote, or text after it");
    }
    if (!FirstTime(key, ColumnOf(line, key))) return;
    TakeValue(key, *value, ColumnOf(line, key), value_column);
  }

 private:
  static std::size_t ColumnOf(std::string_view line, std::string_view part) {
    return static_cast<std::size_t>(part.data() - line.data()) + 1;
  }
  void Fault(std::size_t column, std::string what) {
    faults_.Add(kSettingsFile, line_, column, std::move(what));
  }

  // A key set twice is a fault at the second: which one was meant is the organiser's.
  bool FirstTime(std::string_view key, std::size_t column) {
    const auto [first, inserted] = first_lines_.emplace(section_ + "." + std::string(key), line_);
    if (inserted) return true;
    Fault(column, "\"" + std::string(key) + "\" is set again in [" + section_ +
                      "]; it was set on line " + std::to_string(first->second));
    return false;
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
      settings_.name_line = line_;
      settings_.name_column = column;
      if (!IsPackName(value)) Fault(column, "name \"" + value + "\" " + std::string(kPackNameRule));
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
      const auto device = platform::pc::SoundDeviceNamed(value);
      if (!device) {
        return Fault(column, "default_device \"" + value +
                                 "\" is none of silence, pc-speaker, covox, sound-blaster");
      }
      settings_.default_device = *device;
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
  std::map<std::string, std::size_t> first_lines_;  // section.key: the line that set it
};

}  // namespace

bool IsPackName(std::string_view name) {
  const auto allowed = [](char c, bool first) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (!first && (c == '+' || c == '.' || c == '-'));
  };
  if (name.size() < 2 || name.size() > kMostPackNameLength || !allowed(name[0], true)) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) { return allowed(c, false); });
}

Settings ReadSettings(std::string_view bytes, Faults& faults) {
  Settings settings;
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  SettingsReader reader(settings, faults);
  ForEachLine(bytes, [&](std::string_view line, std::size_t number) { reader.Take(line, number); });
  return settings;
}

}  // namespace kit
