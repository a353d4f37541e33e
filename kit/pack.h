#pragma once
// A content pack read from its folder, every file checked and converted, and what
// the kit makes of it: the header that data/ compiles in place of the default
// pack's, the music file with its trailer, and the names the build gives things.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/pack_check.h"

namespace tools::pack {

struct ConvertedPack {
  Settings settings;
  std::string name;  // the settings', else the folder's
  std::vector<std::uint8_t> text;
  BannerCells banner{};
  std::optional<BannerCells> banner_colours;  // for an ANSI banner
  std::vector<Line> credits;
  std::array<Line, data::kTextCount> texts;
  std::string rejection;  // UTF-8, the default pack's unless the settings give one
  std::optional<std::vector<std::uint8_t>> font;  // none: the project's, or the ROM's for cp437
  std::vector<std::uint8_t> music_file;           // the module, then the trailer
};

ConvertedPack ReadPack(const std::filesystem::path& folder, Faults& faults);

// The module's bytes as WP_INFO.MOD holds them: a ProTracker module whose layout the
// viewer reads as it is, any other format with the kit's signature, then the trailer
// with the pack's line count and no device chosen.
std::vector<std::uint8_t> MusicFileFor(std::span<const std::uint8_t> module,
                                       std::uint16_t line_count);

// Whether libxmp loads `module` and plays its first frames; the reason when not.
std::optional<std::string> LibxmpRefuses(std::span<const std::uint8_t> module);

// The C++ header that data/blocks.cpp includes for this pack.
std::string PackHeader(const ConvertedPack& pack);
// set() lines for CMake: the pack's name, page title and version.
std::string PackNames(const ConvertedPack& pack);

}  // namespace tools::pack
