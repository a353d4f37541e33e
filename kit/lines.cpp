/*
 * Turns UTF-8 text into one-byte codes of a code page, line by line, and reports what cannot be
 * turned with its line and column. Whole files and single parts of a line both end in the same
 * per-line conversion, which differs only in its starting place and its width limit. A fault never
 * stops it, so one pass finds many.
 */
#include "kit/lines.h"

#include <cstdio>
#include <optional>
#include <span>

#include "data/pack_rules.h"

namespace kit {
namespace {

constexpr std::size_t kTabStop = 8;

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string Utf8(char32_t letter) {
  std::string text;
  if (letter < 0x80) return text += static_cast<char>(letter), text;
  // Counts the continuation bytes, which also picks the lead byte's mark. U+0142 has one: 0xC0 | 5
  // gives C5h, then 0x80 | 2 gives 82h.
  const int tail = letter < 0x800 ? 1 : letter < 0x10000 ? 2 : 3;
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(kLead[tail] | (letter >> (6 * tail)));
  for (int i = tail - 1; i >= 0; --i)
    text += static_cast<char>(0x80 | ((letter >> (6 * i)) & 0x3F));
  return text;
}

// One line (without its line end), or the part of it from `first_column`, into codes; each
// fault is kept and the line goes on.
Line ConvertLine(std::span<const char8_t> line, std::size_t line_number, std::size_t first_column,
                 std::string_view file, const data::CodePageTable& table, std::size_t columns,
                 Faults& faults) {
  Line codes;
  bool too_long = false;
  std::size_t column = 0;  // characters so far, tabs expanded
  for (std::size_t at = 0; at < line.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(line, at);
    const std::size_t shown_column = first_column + column;
    if (decoded.length == 0) {
      faults.Add(file, line_number, shown_column, "malformed UTF-8");
      // Skips a single byte and counts it as one column, so decoding picks up again at the next
      // byte.
      ++at;
      ++column;
      continue;
    }
    at += decoded.length;
    // A tab fills up to the next stop and is a full stop wide when it stands on one: at column 3
    // it is 5 wide, at column 8 it is 8.
    std::size_t width = decoded.letter == U'\t' ? kTabStop - column % kTabStop : 1;
    if (column + width > columns && !too_long) {
      faults.Add(file, line_number, first_column + columns,
                 "line longer than " + std::to_string(columns) + " columns");
      too_long = true;
    }
    column += width;
    // Past the limit no code is kept, but decoding goes on: malformed bytes further along are
    // still reported, characters without a code are not.
    if (too_long) continue;
    if (decoded.letter == U'\t') {
      codes.insert(codes.end(), width, ' ');
      continue;
    }
    // A code page's FFh may be a no-break space; it shows as one but exports as FFh.
    const std::optional<std::uint8_t> code =
        data::IsControl(decoded.letter) || decoded.letter == 0x00A0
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

}  // namespace

std::string Unshown(char32_t letter) {
  if (letter == U'\r') return "carriage return inside a line";
  if (data::IsControl(letter)) return "control character U+" + Hex(letter, 4);
  return "'" + Utf8(letter) + "' (U+" + Hex(letter, 4) + ") is not in the font's code page";
}

std::vector<Line> ConvertLines(std::string_view utf8, std::string_view file,
                               const data::CodePageTable& table, std::size_t columns,
                               Faults& faults) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // Taken off before the lines are split, so that column 1 is the first real character.
  if (utf8.starts_with(kByteOrderMark)) utf8.remove_prefix(kByteOrderMark.size());
  std::vector<Line> lines;
  ForEachLine(utf8, [&](std::string_view line, std::size_t number) {
    const std::span<const char8_t> characters(reinterpret_cast<const char8_t*>(line.data()),
                                              line.size());
    lines.push_back(ConvertLine(characters, number, 1, file, table, columns, faults));
  });
  return lines;
}

Line ConvertPart(std::string_view utf8, std::string_view file, Place place,
                 const data::CodePageTable& table, Faults& faults) {
  const std::span<const char8_t> characters(reinterpret_cast<const char8_t*>(utf8.data()),
                                            utf8.size());
  // A byte makes at most one tab's 8 columns, so this limit can never be passed.
  return ConvertLine(characters, place.line, place.column, file, table, utf8.size() * kTabStop,
                     faults);
}

}  // namespace kit
