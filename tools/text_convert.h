#pragma once
// The build-time conversion of the editable UTF-8 data files into the
// program's blocks of Mazovia codes: one screen line per file line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/blocks.h"

namespace tools {

struct BlockFormat {
  std::size_t fewest_lines;
  std::size_t lines;  // the most
  std::size_t columns;
  // Codes the block may hold besides the padding space; nullptr allows every
  // printable code.
  bool (*allows)(std::uint8_t code);
  const char* allowed_set;  // named in the message when `allows` refuses a code
};

// Where a line breaks the format: 1-based line and column (in characters).
struct ConversionError {
  std::size_t line;
  std::size_t column;
  std::string message;
};

struct Conversion {
  std::vector<std::uint8_t> codes;  // columns codes a line, space-padded
  std::optional<ConversionError> error;
};

// Spaces, the frame's box-drawing characters, the block characters, lower-case
// letters and digits: what the banner is drawn with.
bool BannerAllows(std::uint8_t code);

inline constexpr BlockFormat kInfoTextFormat{1, data::kMostTextLines, 80, nullptr, nullptr};
inline constexpr BlockFormat kBannerFormat{
    7, 7, 80, BannerAllows, "space, B3h B9h BBh BCh C4h C8h C9h CCh CDh, DBh-DFh, a-z, 0-9"};

// LF line ends, a final LF, at most `columns` characters a line.
Conversion ConvertText(std::string_view utf8, const BlockFormat& format);

// "file:line:column: message", the form editors jump to.
std::string DescribeError(std::string_view file_name, const ConversionError& error);

}  // namespace tools
