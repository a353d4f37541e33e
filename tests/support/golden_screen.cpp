/*
 * Turns text screens into golden files' text and back, and explains how a screen differs from its
 * golden file. MatchesGolden reads the file through ParseGolden, compares bytes, and on a mismatch
 * builds a report from the same row texts that GoldenText writes. With an update requested it
 * writes the file instead of reading it. A terminal's screen goes through ScreenBytesOf first,
 * which recovers codes and attributes from what is displayed, so that both kinds of screen meet in
 * one comparison.
 */
#include "support/golden_screen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/pty_terminal.h"

namespace testing_support {
namespace {

using platform::pc::CellOffset;
using platform::pc::kColumns;
using platform::pc::kRows;
// Code 00h has no glyph of its own in the table; this one keeps it apart from the space.
constexpr char32_t kNullCode = U'\u2400';
// Hex indexes this by value and HexValue searches it, so a digit's place must be its value.
// Lower-case digits are not in it, so a golden file that has them is refused.
constexpr char kHexDigits[] = "0123456789ABCDEF";

struct Cell {
  std::uint8_t character, attribute;
  bool operator==(const Cell&) const = default;
};

Cell CellOf(ScreenView screen, int column, int row) {
  const std::size_t offset = CellOffset(column, row);
  return {screen[offset], screen[offset + 1]};
}

// In the code page of the pack shown.
char32_t Letter(std::uint8_t code, const data::CodePageTable& page) {
  return code == 0 ? kNullCode : page[code];
}

// The way back from Letter. U+0000 is refused because code 0 is written as kNullCode, which leaves
// that code one spelling in a file.
std::optional<std::uint8_t> Code(char32_t letter, const data::CodePageTable& page) {
  if (letter == kNullCode) return 0;
  if (letter == 0) return std::nullopt;
  return data::UnicodeToCode(page, letter);
}

std::string Hex(std::uint8_t value) { return {kHexDigits[value >> 4], kHexDigits[value & 0xF]}; }

std::optional<std::uint8_t> HexValue(char digit) {
  // The search stops at 16, before the string's closing NUL, so a NUL in a file is no digit.
  for (std::uint8_t value = 0; value < 16; ++value) {
    if (kHexDigits[value] == digit) return value;
  }
  return std::nullopt;
}

// The lines are views into `text`, which must outlive them. A final newline adds no empty line,
// while an empty line in the middle is kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Letters differ in their UTF-8 length, so `at` counts bytes while `column` counts cells. The line
// must end exactly after the last cell: a letter too few, a letter too many or a carriage return
// at the end fails it. `screen` may be partly filled on failure, and ParseGolden then drops it.
bool ParseCharacters(std::string_view line, int row, ScreenBytes& screen,
                     const data::CodePageTable& page) {
  const std::span<const char8_t> utf8(reinterpret_cast<const char8_t*>(line.data()), line.size());
  std::size_t at = 0;
  for (int column = 0; column < kColumns; ++column) {
    if (at >= utf8.size()) return false;
    const data::DecodedChar decoded = data::DecodeUtf8(utf8, at);
    const std::optional<std::uint8_t> code = Code(decoded.letter, page);
    if (decoded.length == 0 || !code) return false;
    screen[CellOffset(column, row)] = *code;
    at += decoded.length;
  }
  return at == utf8.size();
}

bool ParseAttributes(std::string_view line, int row, ScreenBytes& screen) {
  // Checked first, so that both indexes below stay inside the line. Column 3, for example, reads
  // characters 6 and 7, and "1F" there becomes attribute 0x1F.
  if (line.size() != 2 * kColumns) return false;
  for (int column = 0; column < kColumns; ++column) {
    const auto high = HexValue(line[static_cast<std::size_t>(2 * column)]);
    const auto low = HexValue(line[static_cast<std::size_t>(2 * column + 1)]);
    if (!high || !low) return false;
    screen[CellOffset(column, row) + 1] = static_cast<std::uint8_t>(*high << 4 | *low);
  }
  return true;
}

std::string RowCharacters(ScreenView screen, int row, const data::CodePageTable& page) {
  std::string text;
  for (int column = 0; column < kColumns; ++column)
    text += data::EncodeUtf8(Letter(CellOf(screen, column, row).character, page));
  return text;
}

std::string RowAttributes(ScreenView screen, int row) {
  std::string text;
  for (int column = 0; column < kColumns; ++column)
    text += Hex(CellOf(screen, column, row).attribute);
  return text;
}

// A line with `mark` under each cell where `differs` holds, `width` characters a cell.
template <typename Differs>
std::string Markers(Differs differs, int width) {
  // Trailing spaces are cut, so the line is empty exactly when no cell differs; Difference relies
  // on that to leave out a block. Attribute rows need a width of 2, since each cell takes two hex
  // digits there.
  std::string line;
  for (int column = 0; column < kColumns; ++column)
    line.append(static_cast<std::size_t>(width), differs(column) ? '^' : ' ');
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// "3, 19-60, 62": the columns as runs.
std::string Ranges(const std::vector<int>& columns) {
  // `columns` must be ascending without repeats. For 3, 19, 20, 21, 62 the inner loop moves `last`
  // from 19 on to 21, giving "3, 19-21, 62"; a run of one column gets no dash.
  std::string text;
  for (std::size_t first = 0; first < columns.size();) {
    std::size_t last = first;
    while (last + 1 < columns.size() && columns[last + 1] == columns[last] + 1) ++last;
    if (!text.empty()) text += ", ";
    text += std::to_string(columns[first]);
    if (last > first) text += "-" + std::to_string(columns[last]);
    first = last + 1;
  }
  return text;
}

// A blank in white on blue reads as ' ' 1F: the quotes make the space visible.
std::string Shown(Cell cell, const data::CodePageTable& page) {
  std::string text = "'";
  text += data::EncodeUtf8(Letter(cell.character, page));
  return text + "' " + Hex(cell.attribute);
}

// The first few differing cells of a row, each as character and attribute.
std::string CellList(ScreenView expected, ScreenView actual, int row,
                     const std::vector<int>& columns, const data::CodePageTable& page) {
  constexpr std::size_t kListed = 6;
  std::string text;
  for (std::size_t i = 0; i < columns.size() && i < kListed; ++i) {
    text += " " + std::to_string(columns[i]) + ": " +
            Shown(CellOf(expected, columns[i], row), page) + " -> " +
            Shown(CellOf(actual, columns[i], row), page) + ";";
  }
  if (columns.size() > kListed) text += " ...";
  return text;
}

// Every differing row: its characters and, where they differ, its attributes, expected
// above actual with a marker under each differing cell.
std::string Difference(ScreenView expected, ScreenView actual, const data::CodePageTable& page) {
  // The rows are collected here first, because the cell count that opens the report is known only
  // after the last row.
  std::ostringstream out;
  int cells = 0;
  for (int row = 0; row < kRows; ++row) {
    auto character_differs = [&](int column) {
      return CellOf(expected, column, row).character != CellOf(actual, column, row).character;
    };
    auto attribute_differs = [&](int column) {
      return CellOf(expected, column, row).attribute != CellOf(actual, column, row).attribute;
    };
    std::vector<int> columns;
    for (int column = 0; column < kColumns; ++column) {
      if (character_differs(column) || attribute_differs(column)) columns.push_back(column);
    }
    if (columns.empty()) continue;
    cells += static_cast<int>(columns.size());
    out << "row " << row << ", columns " << Ranges(columns) << ":\n";
    // Differing characters and differing attributes are shown apart, so a row that changed only in
    // colour prints no character lines. The 12 spaces before the markers match the width of "
    // expected |", which puts each marker under its cell.
    const std::string characters = Markers(character_differs, 1);
    if (!characters.empty()) {
      out << "  expected |" << RowCharacters(expected, row, page) << "|\n"
          << "  actual   |" << RowCharacters(actual, row, page) << "|\n"
          << "            " << characters << "\n";
    }
    const std::string attributes = Markers(attribute_differs, 2);
    if (!attributes.empty()) {
      out << "  expected |" << RowAttributes(expected, row) << "|\n"
          << "  actual   |" << RowAttributes(actual, row) << "|\n"
          << "            " << attributes << "\n";
    }
    out << "  cells (expected -> actual):" << CellList(expected, actual, row, columns, page)
        << "\n";
  }
  return std::to_string(cells) + " cells differ\n" + out.str();
}

std::filesystem::path GoldenPath(std::string_view name) {
  return std::filesystem::path(WPINFO_SOURCE_DIR) / "tests" / "golden" /
         (std::string(name) + ".txt");
}

// A file that cannot be opened gives empty text, which has no lines and so parses to nullopt, just
// like a malformed one. That is why the failure message in MatchesGolden names both causes.
std::optional<ScreenBytes> ReadGolden(std::string_view name, const data::CodePageTable& page) {
  std::ifstream file(GoldenPath(name), std::ios::binary);
  return ParseGolden(std::string{std::istreambuf_iterator<char>(file), {}}, page);
}

// Just the value "1" counts; unset, empty or "0" leaves the files to be compared.
bool UpdateRequested() {
  const char* update = std::getenv("WPINFO_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

int DistanceSquared(std::uint32_t a, std::uint32_t b) {
  int sum = 0;
  for (const int shift : {0, 8, 16}) {
    // Each byte is made an int before the subtraction, as an unsigned difference would wrap below
    // zero. 0xFF0000 against 0xAA0000 gives 85 * 85 = 7225; the top byte is ignored.
    const int step = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += step * step;
  }
  return sum;
}

// The VGA colour that looks nearest to what the terminal shows: by the sight of it, not
// by the index the program chose, so that a wrong mapping of colours shows too.
std::uint8_t VgaColour(const CellColour& colour) {
  // The search starts with colour 0 as the best so far, and a later colour must be strictly nearer
  // to replace it, so a tie goes to the lower index.
  std::uint8_t nearest = 0;
  for (std::uint8_t vga = 1; vga < 16; ++vga) {
    if (DistanceSquared(platform::pc::kVgaPalette[vga], colour.rgb) <
        DistanceSquared(platform::pc::kVgaPalette[nearest], colour.rgb))
      nearest = vga;
  }
  return nearest;
}

std::uint8_t CodeShownAs(const std::string& text) {
  const std::span<const char8_t> utf8(reinterpret_cast<const char8_t*>(text.data()), text.size());
  const data::DecodedChar decoded = data::DecodeUtf8(utf8, 0);
  // Text longer than its first code point, such as a letter with a combining mark, stands for no
  // single code. The 0 given for it appears as kNullCode in a report, so it is not mistaken for a
  // space.
  if (decoded.length != text.size()) return 0;
  return data::UnicodeToCode(testing_support::BuiltIn().code_page, decoded.letter).value_or(0);
}

}  // namespace

// All character rows come before all attribute rows: the attributes of row 3 are on the 29th line,
// 25 lines below its characters.
std::string GoldenText(ScreenView screen, const data::CodePageTable& page) {
  std::string text;
  for (int row = 0; row < kRows; ++row) text += RowCharacters(screen, row, page) + "\n";
  for (int row = 0; row < kRows; ++row) text += RowAttributes(screen, row) + "\n";
  return text;
}

std::optional<ScreenBytes> ParseGolden(std::string_view text, const data::CodePageTable& page) {
  const std::vector<std::string_view> lines = Lines(text);
  // With exactly 50 lines, the index kRows + row below cannot run past the end.
  if (lines.size() != 2 * kRows) return std::nullopt;
  ScreenBytes screen{};
  for (int row = 0; row < kRows; ++row) {
    if (!ParseCharacters(lines[static_cast<std::size_t>(row)], row, screen, page) ||
        !ParseAttributes(lines[static_cast<std::size_t>(kRows + row)], row, screen))
      return std::nullopt;
  }
  return screen;
}

::testing::AssertionResult MatchesGolden(ScreenView screen, std::string_view name,
                                         const data::CodePageTable& page) {
  const std::filesystem::path path = GoldenPath(name);
  // Comes before the file is read, so that a new golden file can be made where there was none.
  if (UpdateRequested()) {
    std::ofstream(path, std::ios::binary) << GoldenText(screen, page);
    return ::testing::AssertionSuccess() << "rewrote " << path;
  }
  const std::optional<ScreenBytes> expected = ReadGolden(name, page);
  const std::string rewrite = "(WPINFO_UPDATE_GOLDEN=1 rewrites it from this run)";
  if (!expected) {
    return ::testing::AssertionFailure()
           << path << " is missing or not 25 lines of 80 characters and 25 of 160 hex digits "
           << rewrite << "; the screen is:\n"
           << GoldenText(screen, page);
  }
  if (std::equal(screen.begin(), screen.end(), expected->begin()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen differs from " << path << " " << rewrite
                                       << ": " << Difference(*expected, screen, page);
}

::testing::AssertionResult TerminalShowsGolden(PtyTerminal& terminal, std::string_view name) {
  // An update has no expected screen to wait for, so quiet output must do. Otherwise the wait ends
  // as soon as the screen matches, and its result is not needed: MatchesGolden compares again and
  // reports the differences. With no readable golden file there is no wait at all.
  if (UpdateRequested()) {
    terminal.WaitForQuiet();
  } else if (const std::optional<ScreenBytes> expected = ReadGolden(name, BuiltIn().code_page)) {
    terminal.WaitUntil([&] { return ScreenBytesOf(terminal.screen()) == *expected; });
  }
  return MatchesGolden(ScreenBytesOf(terminal.screen()), name);
}

ScreenBytes ScreenBytesOf(const VtScreen& terminal) {
  ScreenBytes screen{};
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const ScreenCell cell = terminal.CellAt(column, row);
      const std::size_t offset = CellOffset(column, row);
      screen[offset] = CodeShownAs(cell.text);
      // The background takes the high four bits: background 1 and foreground 15 make 0x1F.
      screen[offset + 1] =
          static_cast<std::uint8_t>(VgaColour(cell.background) << 4 | VgaColour(cell.foreground));
    }
  }
  return screen;
}

}  // namespace testing_support
