#pragma once
// The pack file: a converted pack as one versioned file, which the kit writes and every
// target reads at run time. The only reader of outside bytes that gives a sheet: a file is
// taken whole or not at all.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/sheet.h"

namespace data {

inline constexpr std::string_view kPackFileExtension = ".wpk";
// How a site's index.html names the pack file for the page to fetch, the name then `"`.
inline constexpr std::string_view kPackFileMeta = "<meta name=\"wpinfo-pack\" content=\"";
// Larger than any pack the kit takes: the longest text, an ANSI banner, a font, all texts.
inline constexpr std::size_t kMostPackFileBytes = 4 * 1024 * 1024;

// The file's bytes for `sheet`, which the reader gives back field for field.
std::vector<std::uint8_t> WritePackFile(const Sheet& sheet);

// The sheet that `bytes` hold, or one line saying why they hold none.
std::variant<Sheet, std::string> ReadPackFile(std::span<const std::uint8_t> bytes);

}  // namespace data
