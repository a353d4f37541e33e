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
#include "kit/faults.h"
#include "kit/lines.h"
#include "kit/plain_banner.h"
#include "kit/settings.h"

namespace kit {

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

}  // namespace kit
