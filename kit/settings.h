#pragma once
// pack.ini: the pack's name, title, version and code page ([pack]), the venue screen
// mode's pace and device ([venue]) and its own wording of the interface texts ([texts]).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/codepage.h"
#include "data/interface_texts.h"
#include "kit/faults.h"

namespace kit {

struct Settings {
  std::string name;                            // empty: the pack folder's
  std::size_t name_line = 1, name_column = 1;  // where the name is set
  std::string title;
  std::string version;
  std::string code_page = "mazovia";
  const data::CodePageTable* table = &data::kMazovia;
  std::uint16_t pace_ms = data::kDefaultVenuePaceMs;
  std::uint8_t default_device = data::kDefaultVenueDevice;
  struct Value {
    std::u8string text;
    std::size_t line = 0, column = 0;  // where it stands in the settings
  };
  std::array<std::optional<Value>, data::kTextCount> texts;
  // Shown by the host in its own characters: UTF-8, any letter.
  std::optional<Value> rejection;  // the console's closing line, for a machine turned away
  std::optional<Value> closing;    // the page's line when the viewer has ended
  std::optional<Value> again;      // the page's button that starts it anew
};
inline constexpr std::string_view kSettingsFile = "pack.ini";
Settings ReadSettings(std::string_view bytes, Faults& faults);
// A Debian package's and a program's name alike, short enough for every file named
// after it: 2 to 40 of a-z 0-9 + - . starting with a letter or digit.
inline constexpr std::size_t kMostPackNameLength = 40;
inline constexpr std::string_view kPackNameRule =
    "is not 2 to 40 of a-z 0-9 + - . starting with a letter or a digit";
bool IsPackName(std::string_view name);

}  // namespace kit
