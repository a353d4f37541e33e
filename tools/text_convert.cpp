/*
 * Turns UTF-8 text into one byte per character, in rows padded with spaces to a fixed width.
 * ConvertText splits the text at LF and hands each line to ConvertLine, which decodes, checks and
 * maps one character at a time and appends to the shared code vector. The first fault stops the
 * whole conversion, and the codes gathered up to then stay in the result, so a caller has to look
 * at the error before using them.
 */
#include "tools/text_convert.h"

#include <cstdio>
#include <span>

#include "data/codepage.h"

namespace tools {
namespace {

bool IsControl(char32_t letter) { return letter < 0x20 || (letter >= 0x7F && letter < 0xA0); }

// `digits` is a minimum width: with 4, 0x9 gives "0009" while 0x1F600 keeps its five digits.
std::string HexCode(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string DescribeControl(char32_t letter) {
  if (letter == U'\t') return "tab character: use spaces";
  if (letter == U'\r') return "carriage return: the file must have LF line ends";
  return "control character U+" + HexCode(letter, 4);
}

// Turns one line (without its LF) into codes; the first fault ends it.
std::optional<ConversionError> ConvertLine(std::span<const char8_t> line, std::size_t line_number,
                                           const BlockFormat& format,
                                           std::vector<std::uint8_t>& codes) {
  std::size_t column = 0;
  // `at` counts bytes and `column` counts characters, so a two-byte letter moves `at` by 2 but the
  // reported column by 1.
  for (std::size_t at = 0; at < line.size(); ++column) {
    const auto fault = [&](std::string message) {
      return ConversionError{line_number, column + 1, std::move(message)};
    };
    const data::DecodedChar decoded = data::DecodeUtf8(line, at);
    if (decoded.length == 0) return fault("malformed UTF-8");
    at += decoded.length;
    // Tested before the character is stored, so with 80 columns the 81st is refused and reported
    // at column 81. This also keeps the padding count below from wrapping under zero.
    if (column == format.columns) {
      return fault("line longer than " + std::to_string(format.columns) + " characters");
    }
    if (IsControl(decoded.letter)) return fault(DescribeControl(decoded.letter));
    if (decoded.letter == 0xFEFF)
      return fault("byte order mark: save the file as UTF-8 without one");
    // Shows as a space but would go out as FFh in the export.
    if (decoded.letter == 0x00A0) return fault("no-break space: use a plain space");
    const std::optional<std::uint8_t> code = data::UnicodeToMazovia(decoded.letter);
    if (!code)
      return fault("'" + data::EncodeUtf8(decoded.letter) + "' (U+" + HexCode(decoded.letter, 4) +
                   ") has no Mazovia code");
    // A space skips the check because the padding puts spaces in the block anyway.
    if (format.allows && *code != ' ' && !format.allows(*code)) {
      return fault("'" + data::EncodeUtf8(decoded.letter) + "' (" + HexCode(*code, 2) +
                   "h) is not allowed here; allowed: " + format.allowed_set);
    }
    codes.push_back(*code);
  }
  // An empty line becomes a full row of spaces.
  codes.insert(codes.end(), format.columns - column, ' ');
  return std::nullopt;
}

// Of well-formed UTF-8: every byte but the continuation bytes starts one.
std::size_t CountCharacters(std::span<const char8_t> line) {
  std::size_t count = 0;
  for (const char8_t byte : line) count += (byte & 0xC0) != 0x80;
  return count;
}

}  // namespace

bool BannerAllows(std::uint8_t code) {
  switch (code) {
    case ' ':
    case 0xB3:
    case 0xB9:
    case 0xBB:
    case 0xBC:
    case 0xC4:
    case 0xC8:
    case 0xC9:
    case 0xCC:
    case 0xCD:
      return true;
    default:
      return (code >= 0xDB && code <= 0xDF) || (code >= 'a' && code <= 'z') ||
             (code >= '0' && code <= '9');
  }
}

Conversion ConvertText(std::string_view utf8, const BlockFormat& format) {
  const std::span<const char8_t> text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  Conversion result;
  std::size_t line_number = 0;
  // After a final LF `start` equals the size, so no extra empty line is counted.
  for (std::size_t start = 0; start < text.size();) {
    ++line_number;
    if (line_number > format.lines) {
      result.error = {line_number, 1, "more than " + std::to_string(format.lines) + " lines"};
      return result;
    }
    std::size_t end = start;
    while (end < text.size() && text[end] != u8'\n') ++end;
    result.error = ConvertLine(text.subspan(start, end - start), line_number, format, result.codes);
    if (result.error) return result;
    // ConvertLine has already accepted this line, so its UTF-8 is well formed as CountCharacters
    // needs; the error points one past its last character.
    if (end == text.size()) {
      result.error = {line_number, CountCharacters(text.subspan(start)) + 1,
                      "the last line has no line end"};
      return result;
    }
    start = end + 1;
  }
  if (line_number < format.fewest_lines) {
    result.error = {line_number + 1, 1,
                    "the text ends after " + std::to_string(line_number) + " lines; " +
                        std::to_string(format.fewest_lines) + " expected"};
  }
  return result;
}

std::string DescribeError(std::string_view file_name, const ConversionError& error) {
  return std::string(file_name) + ":" + std::to_string(error.line) + ":" +
         std::to_string(error.column) + ": " + error.message;
}

}  // namespace tools
