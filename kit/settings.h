#pragma once
// The content kit's checks over a pack's files, as bytes: the text, the plain
// banner, the credits, the settings and the SAUCE record of an ANSI banner. Each
// fault is kept with its place, so that one run reports all of them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/codepage.h"
#include "data/interface_texts.h"

namespace tools::pack {

struct Fault {
  std::string file;
  std::size_t line;    // from 1
  std::size_t column;  // from 1, in characters (bytes for a file that is not UTF-8)
  std::string what;
};

class Faults {
 public:
  void Add(std::string_view file, std::size_t line, std::size_t column, std::string what);
  const std::vector<Fault>& list() const { return list_; }
  bool empty() const { return list_.empty(); }

 private:
  std::vector<Fault> list_;
};

// "file:line:column: what", the form editors jump to.
std::string Describe(const Fault& fault);

using Line = std::vector<std::uint8_t>;  // codes of one line, without padding

// UTF-8 lines into codes of `table`: LF or CR LF line ends, a first byte order mark
// skipped, tabs to the next multiple of 8, at most `columns` characters a line.
std::vector<Line> ConvertLines(std::string_view utf8, std::string_view file,
                               const data::CodePageTable& table, std::size_t columns,
                               Faults& faults);

// info.txt: 1 to 32,767 lines of 80 codes, space-padded.
std::vector<std::uint8_t> ConvertInfoText(std::string_view utf8, const data::CodePageTable& table,
                                          Faults& faults);
inline constexpr std::size_t kBannerCells = 7 * 80;
using BannerCells = std::array<std::uint8_t, kBannerCells>;
// banner.txt: 7 lines of at most 80 characters.
BannerCells ConvertPlainBanner(std::string_view utf8, const data::CodePageTable& table,
                               Faults& faults);
// credits.txt: as many lines as the information dialog has for them, each fitting it.
std::vector<Line> ConvertCredits(std::string_view utf8, const data::CodePageTable& table,
                                 Faults& faults);

// pack.ini
struct Settings {
  std::string name;  // empty: the pack folder's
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
inline constexpr std::string_view kInfoFile = "info.txt";
inline constexpr std::string_view kBannerFile = "banner.txt";
inline constexpr std::string_view kCreditsFile = "credits.txt";
Settings ReadSettings(std::string_view bytes, Faults& faults);
// [a-z0-9][a-z0-9+.-]+: a Debian package's and a program's name alike.
bool IsPackName(std::string_view name);
// Each interface text in the settings' code page, today's wording where it gives none.
std::array<Line, data::kTextCount> ConvertTexts(const Settings& settings, Faults& faults);

// A text that the host shows (the console, the page): UTF-8 of at most 80 columns without
// control characters; `key` names it in the faults.
void CheckHostText(const Settings::Value& text, std::string_view key, Faults& faults);

// The SAUCE record at the end of an ANSI file, and where the picture itself ends.
struct Sauce {
  std::uint16_t width = 0;   // TInfo1, 0 when not given
  std::uint16_t height = 0;  // TInfo2
  bool ice_colours = false;  // TFlags bit 0: bit 7 of an attribute is a bright background
};
struct SauceRead {
  std::optional<Sauce> sauce;
  std::size_t picture_bytes = 0;  // before the end-of-file mark, comments and record
};
SauceRead ReadSauce(std::span<const std::uint8_t> file, std::string_view name, Faults& faults);

// Where the byte at `offset` stands: its line and column, from 1.
struct Place {
  std::size_t line, column;
};
Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace tools::pack
