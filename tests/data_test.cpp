// The built-in blocks as the program carries them: the text's format and
// structure, the banner's character set, the fonts and the code page.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "platform/pc.h"
#include "support/default_sheet.h"

namespace {

namespace pc = platform::pc;
using Glyph = std::array<std::uint8_t, pc::kGlyphLines>;

// The default pack's text: the sheet of 606 lines that the fresh trailer counts.
const std::size_t kTextLines = testing_support::BuiltInText().size() / data::kTextColumns;

TEST(InfoText, TheDefaultPackHoldsTheSheetsSixHundredAndSixLines) {
  EXPECT_EQ(kTextLines, 606u);
  // The line count is a rounded-down division, so it can't show a cut last line: with 80 columns,
  // 48,500 bytes also give 606 lines, and only the remainder of 20 tells.
  EXPECT_EQ(testing_support::BuiltInText().size() % data::kTextColumns, 0u);
}

// Lines count from 0 here, and `line` must be below kTextLines, since subspan does not check its
// range. The codes come back as plain char, which may be signed, so callers cast to uint8_t before
// comparing values above 0x7F.
std::string TextLine(std::size_t line) {
  const auto text =
      testing_support::BuiltInText().subspan(line * data::kTextColumns, data::kTextColumns);
  return std::string(text.begin(), text.end());
}

// Glyphs lie one after another in code order, one byte for each pixel line: with 16 lines to a
// glyph, 'A' (65) starts at byte 1040.
Glyph GlyphOf(std::span<const std::uint8_t, pc::kFontBytes> font, std::uint8_t code) {
  Glyph glyph;
  std::copy_n(font.begin() + pc::kGlyphLines * code, pc::kGlyphLines, glyph.begin());
  return glyph;
}

TEST(InfoText, EveryLineHoldsOnlyPrintableCodes) {
  for (std::size_t line = 0; line < kTextLines; ++line) {
    const std::string codes = TextLine(line);
    ASSERT_EQ(codes.size(), 80u);
    for (std::size_t column = 0; column < codes.size(); ++column) {
      // Without the cast a Polish letter such as 0x86 would be negative where char is signed and
      // would fail the comparison. The message counts lines and columns from 1, the loops from 0.
      ASSERT_GE(static_cast<std::uint8_t>(codes[column]), 0x20)
          << "line " << line + 1 << ", column " << column + 1;
    }
  }
}

TEST(InfoText, HoldsEveryPolishLetter) {
  const auto text = testing_support::BuiltInText();
  for (const data::PolishLetter& polish : data::kPolishLetters) {
    // One occurrence anywhere in the text is enough; the test does not look at the word around it.
    EXPECT_NE(std::find(text.begin(), text.end(), polish.code), text.end())
        << "code " << std::hex << int{polish.code};
  }
}

// Lower case for the letters of a title, Polish ones included, and one space
// for any run of other characters, so that a title compares with its heading.
std::string Normalised(const std::string& codes) {
  // The two lists must name the letters in the same order, because a capital is turned into the
  // small letter at the same index: Ą and ą both stand at 0.
  static const auto upper = data::Mazovia(u8"ĄĆĘŁŃÓŚŹŻ");
  static const auto lower = data::Mazovia(u8"ąćęłńóśźż");
  std::string out;
  for (const char c : codes) {
    auto code = static_cast<std::uint8_t>(c);
    const auto polish = std::find(upper.view().begin(), upper.view().end(), code);
    if (polish != upper.view().end())
      code = lower.view()[static_cast<std::size_t>(polish - upper.view().begin())];
    // The Polish codes all lie above 'Z', so a letter already replaced above is not shifted a
    // second time.
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    const bool letter =
        (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
        std::find(lower.view().begin(), lower.view().end(), code) != lower.view().end();
    if (letter) {
      out += static_cast<char>(code);
    } else if (!out.empty() && out.back() != ' ') {
      // A separator is written only after a letter or digit, so leading ones vanish and a run
      // becomes one space; the loop below drops the last. "║ 3. GRAJ! ║" becomes "3 graj".
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Code page 437 keeps its line-drawing characters in this range and the solid and half blocks
// right behind it; the shades 0xB0 to 0xB2 count as neither. Both tests share one signature so
// that either can be handed to NearbyLinesHold.
bool IsFrameCode(std::uint8_t code) { return code >= 0xB3 && code <= 0xDA; }
bool IsBlockCode(std::uint8_t code) { return code >= 0xDB && code <= 0xDF; }

// A table-of-contents entry "12. Title" (or "12)" / "12:") anywhere in a line:
// the title runs to a dot leader, two spaces or a frame character.
std::optional<std::string> EntryTitle(const std::string& line, int number) {
  // Both "1" and "01" are tried. A rejected match does not end the search, which goes on one
  // character further along the same line.
  for (const std::string& mark : {std::to_string(number), "0" + std::to_string(number)}) {
    for (std::size_t at = line.find(mark); at != std::string::npos; at = line.find(mark, at + 1)) {
      // The number must begin a word. In "11. Title" a search for 1 fails at the first digit,
      // which no punctuation follows, and at the second, which has a digit before it.
      const bool starts =
          at == 0 || line[at - 1] == ' ' || IsFrameCode(static_cast<std::uint8_t>(line[at - 1]));
      const std::size_t after = at + mark.size();
      // Two more characters must exist, as the punctuation and the space after it are read next.
      if (!starts || after + 2 > line.size()) continue;
      if (std::string(".):").find(line[after]) == std::string::npos || line[after + 1] != ' ')
        continue;
      std::size_t start = line.find_first_not_of(' ', after + 1);
      if (start == std::string::npos) continue;
      std::size_t end = start;
      // A single dot or space stays in the title; only a pair ends it. At the last character
      // compare sees one character against two, finds them unequal, and the scan runs to the end
      // of the line.
      while (end < line.size() && !IsFrameCode(static_cast<std::uint8_t>(line[end])) &&
             line.compare(end, 2, "..") != 0 && line.compare(end, 2, "  ") != 0) {
        ++end;
      }
      const std::string title = Normalised(line.substr(start, end - start));
      // A title that starts with a digit is passed over, so "1. 10 kHz" is no entry for section 1.
      // The cast is needed because isdigit must not be given a negative char.
      if (!title.empty() && !std::isdigit(static_cast<unsigned char>(title[0]))) return title;
    }
  }
  return std::nullopt;
}

bool NearbyLinesHold(std::size_t line, std::size_t reach, bool (*wanted)(std::uint8_t)) {
  const std::size_t first = line >= reach ? line - reach : 0;
  const std::size_t last = std::min(line + reach, kTextLines - 1);
  for (std::size_t near = first; near <= last; ++near) {
    const std::string codes = TextLine(near);
    if (std::any_of(codes.begin(), codes.end(),
                    [&](char c) { return wanted(static_cast<std::uint8_t>(c)); }))
      return true;
  }
  return false;
}

// Works in two passes: it collects the titles from the table of contents, then walks down the rest
// of the text looking for them as headings in the same order.
TEST(InfoText, ListsTwelveSectionsAndOpensEachWithAFramedHeadingAndABlockNumeral) {
  constexpr int kSections = 12;
  constexpr std::size_t kContentsLines = 40;
  std::size_t contents = 0;
  while (contents < kTextLines && !EntryTitle(TextLine(contents), 1)) ++contents;
  ASSERT_LT(contents, kTextLines) << "no table of contents: no entry \"1. ...\"";

  std::vector<std::string> titles;
  std::size_t contents_end = contents;
  for (int number = 1; number <= kSections; ++number) {
    std::optional<std::string> title;
    // Each number is searched from the top of the contents again, so the entries may stand side by
    // side in columns or out of order.
    for (std::size_t line = contents; line < contents + kContentsLines && !title; ++line) {
      title = EntryTitle(TextLine(line), number);
      // The maximum is kept because a later number may be found on a higher line than an earlier
      // one.
      contents_end = std::max(contents_end, line);
    }
    // This must stop the test, since the title is dereferenced on the next line.
    ASSERT_TRUE(title) << "the table of contents has no section " << number;
    titles.push_back(*title);
  }

  // Starting below the last entry keeps the contents' own lines from being taken for headings.
  std::size_t line = contents_end + 1;
  for (int number = 1; number <= kSections; ++number) {
    const std::string& title = titles[static_cast<std::size_t>(number - 1)];
    // The title may be just a part of the line, so a number or a frame around the heading does no
    // harm. `line` is not reset between sections, so a heading out of order is reported as absent.
    while (line < kTextLines && Normalised(TextLine(line)).find(title) == std::string::npos) {
      ++line;
    }
    ASSERT_LT(line, kTextLines) << "no heading for section " << number << ", \"" << title
                                << "\", after the previous one";
    EXPECT_TRUE(NearbyLinesHold(line, 2, IsFrameCode))
        << "the heading of section " << number << " has no frame";
    EXPECT_TRUE(NearbyLinesHold(line, 4, IsBlockCode))
        << "the heading of section " << number << " has no block numeral";
    // Moves past this heading so that the next title can't be matched on the same line.
    ++line;
  }
}

TEST(BannerBlock, UsesOnlyTheBannerCharacters) {
  // This list is narrower than IsFrameCode: 0xBA passes there but fails here. Capitals and Polish
  // letters fail too.
  const std::set<std::uint8_t> frame = {' ', 0xB3, 0xB9, 0xBB, 0xBC, 0xC4, 0xC8, 0xC9, 0xCC, 0xCD};
  const auto banner = testing_support::BuiltIn().banner;
  for (std::size_t cell = 0; cell < banner.size(); ++cell) {
    const std::uint8_t code = banner[cell];
    const bool allowed = frame.count(code) || (code >= 0xDB && code <= 0xDF) ||
                         (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9');
    // Row and column count from 0: with 80 columns, cell 85 is row 1, column 5.
    EXPECT_TRUE(allowed) << "row " << cell / pc::kColumns << ", column " << cell % pc::kColumns
                         << ": code " << std::hex << int{code};
  }
}

// The Polish letters as drawn on the classic VGA letters, with the lines their
// diacritic takes; Ń also moves its body one line down, one line shorter.
struct PolishGlyph {
  std::uint8_t code;
  // The plain letter whose glyph in the ROM font forms the body.
  std::uint8_t base;
  // Glyph lines counted from 0 at the top, both ends included; a one-line dot has the same number
  // twice, as 0xA1 with 0 and 0.
  std::size_t first_line, last_line;
  bool moves_down;
  // The whole drawn glyph, body included, so that the body can be compared with the ROM font's
  // letter.
  Glyph table;
};

constexpr PolishGlyph kPolishGlyphs[] = {
    {0x86,
     'a',
     12,
     13,
     false,
     {0, 0, 0, 0, 0, 0x78, 0x0C, 0x7C, 0xCC, 0xCC, 0xCC, 0x76, 0x0C, 0x06, 0, 0}},
    {0x8D,
     'c',
     3,
     4,
     false,
     {0, 0, 0, 0x0C, 0x18, 0x7C, 0xC6, 0xC0, 0xC0, 0xC0, 0xC6, 0x7C, 0, 0, 0, 0}},
    {0x8F,
     'A',
     12,
     13,
     false,
     {0, 0, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x06, 0x03, 0, 0}},
    {0x90,
     'E',
     12,
     13,
     false,
     {0, 0, 0xFE, 0x66, 0x62, 0x68, 0x78, 0x68, 0x60, 0x62, 0x66, 0xFE, 0x0C, 0x06, 0, 0}},
    {0x91,
     'e',
     12,
     13,
     false,
     {0, 0, 0, 0, 0, 0x7C, 0xC6, 0xFE, 0xC0, 0xC0, 0xC6, 0x7C, 0x0C, 0x06, 0, 0}},
    {0x92,
     'l',
     6,
     7,
     false,
     {0, 0, 0x38, 0x18, 0x18, 0x18, 0x1C, 0x38, 0x18, 0x18, 0x18, 0x3C, 0, 0, 0, 0}},
    {0x95,
     'C',
     0,
     1,
     false,
     {0x06, 0x0C, 0x3C, 0x66, 0xC2, 0xC0, 0xC0, 0xC0, 0xC0, 0xC2, 0x66, 0x3C, 0, 0, 0, 0}},
    {0x98,
     'S',
     0,
     1,
     false,
     {0x0C, 0x18, 0x7C, 0xC6, 0xC6, 0x60, 0x38, 0x0C, 0x06, 0xC6, 0xC6, 0x7C, 0, 0, 0, 0}},
    {0x9C,
     'L',
     5,
     8,
     false,
     {0, 0, 0xF0, 0x60, 0x60, 0x70, 0x70, 0xE0, 0xE0, 0x62, 0x66, 0xFE, 0, 0, 0, 0}},
    {0x9E,
     's',
     3,
     4,
     false,
     {0, 0, 0, 0x0C, 0x18, 0x7C, 0xC6, 0x60, 0x38, 0x0C, 0xC6, 0x7C, 0, 0, 0, 0}},
    {0xA0,
     'Z',
     0,
     1,
     false,
     {0x0C, 0x18, 0xFE, 0xC6, 0x86, 0x0C, 0x18, 0x30, 0x60, 0xC2, 0xC6, 0xFE, 0, 0, 0, 0}},
    {0xA1,
     'Z',
     0,
     0,
     false,
     {0x1C, 0, 0xFE, 0xC6, 0x86, 0x0C, 0x18, 0x30, 0x60, 0xC2, 0xC6, 0xFE, 0, 0, 0, 0}},
    {0xA2,
     'o',
     3,
     4,
     false,
     {0, 0, 0, 0x0C, 0x18, 0x7C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x7C, 0, 0, 0, 0}},
    {0xA3,
     'O',
     1,
     2,
     false,
     {0, 0x06, 0x3C, 0x6C, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0xC6, 0x6C, 0x38, 0, 0, 0, 0}},
    {0xA4,
     'n',
     3,
     4,
     false,
     {0, 0, 0, 0x0C, 0x18, 0xDC, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0, 0, 0, 0}},
    {0xA5,
     'N',
     1,
     2,
     true,
     {0, 0x0C, 0x18, 0xC6, 0xE6, 0xF6, 0xFE, 0xDE, 0xCE, 0xC6, 0xC6, 0xC6, 0, 0, 0, 0}},
    {0xA6,
     'z',
     3,
     4,
     false,
     {0, 0, 0, 0x0C, 0x18, 0xFE, 0xCC, 0x18, 0x30, 0x60, 0xC6, 0xFE, 0, 0, 0, 0}},
    {0xA7,
     'z',
     3,
     3,
     false,
     {0, 0, 0, 0x38, 0, 0xFE, 0xCC, 0x18, 0x30, 0x60, 0xC6, 0xFE, 0, 0, 0, 0}},
};

// This font's base letter where the Polish glyph draws it.
Glyph PlacedLetter(const PolishGlyph& polish) {
  const Glyph base = GlyphOf(data::RomFont(), polish.base);
  if (!polish.moves_down) return base;
  // Finds the lowest drawn line; the check for 0 ends the search on a blank glyph.
  std::size_t last = base.size() - 1;
  while (last > 0 && base[last] == 0) --last;
  Glyph moved{};
  for (std::size_t line = 1; line < last + 1; ++line) moved[line] = base[line - 1];
  return moved;
}

TEST(ScreenFont, DrawsEachPolishLetterOnThisFontsLetterWithTheTablesDiacritic) {
  for (const PolishGlyph& polish : kPolishGlyphs) {
    const Glyph letter = PlacedLetter(polish);
    const Glyph glyph = GlyphOf(testing_support::BuiltInFont(), polish.code);
    bool same_letter = true;
    for (std::size_t line = 0; line < glyph.size(); ++line) {
      const bool diacritic = line >= polish.first_line && line <= polish.last_line;
      if (!diacritic) same_letter &= letter[line] == polish.table[line];
      // On the diacritic's lines the letter's pixels stay and the table's are added: 0x18 with
      // 0x1C gives 0x1C. On the other lines the table has no say, so a ROM font with a different
      // letter shape can still pass.
      const std::uint8_t expected = diacritic ? letter[line] | polish.table[line] : letter[line];
      EXPECT_EQ(glyph[line], expected)
          << "code " << std::hex << int{polish.code} << std::dec << ", line " << line;
    }
    // When the ROM letter matches the table outside the diacritic, the two fonts share the body,
    // and the glyph must then equal the table on every line.
    if (same_letter) {
      EXPECT_EQ(glyph, polish.table) << "code " << std::hex << int{polish.code};
    }
  }
}

TEST(ScreenFont, IsTheRomFontWithBlanksAndThePolishLetters) {
  std::set<int> changed = {0x00, 0x20, 0xFF};
  for (const data::PolishLetter& polish : data::kPolishLetters) changed.insert(polish.code);
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int code = 0; code < 256; ++code) {
    const Glyph screen = GlyphOf(testing_support::BuiltInFont(), static_cast<std::uint8_t>(code));
    const Glyph rom = GlyphOf(data::RomFont(), static_cast<std::uint8_t>(code));
    if (code == 0x00 || code == 0x20 || code == 0xFF) {
      EXPECT_EQ(screen, Glyph{}) << "code " << code;
    } else if (changed.count(code)) {
      // Only a difference from the ROM glyph is asked for here; the exact shape is compared in the
      // test above.
      EXPECT_NE(screen, rom) << "code " << code;
    } else {
      EXPECT_EQ(screen, rom) << "code " << code;
    }
  }
}

TEST(RomFont, KeepsTheCodePage437LettersAtThePolishPositions) {
  // Accented letters of code page 437: the base letter below an accent.
  const struct {
    std::uint8_t code;
    std::uint8_t base;
  } accented[] = {{0x86, 'a'}, {0x8D, 'i'}, {0x95, 'o'}, {0xA0, 'a'},
                  {0xA1, 'i'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}};
  constexpr int kXHeight = 5;
  for (const auto& letter : accented) {
    const Glyph glyph = GlyphOf(data::RomFont(), letter.code);
    const Glyph base = GlyphOf(data::RomFont(), letter.base);
    EXPECT_TRUE(std::equal(glyph.begin() + kXHeight, glyph.end(), base.begin() + kXHeight))
        << "code " << std::hex << int{letter.code};
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.begin() + kXHeight, [](auto b) { return b; }))
        << "code " << std::hex << int{letter.code} << " has no accent";
  }
}

TEST(RomFont, DrawsLinesAndBlocksToTheCellEdges) {
  const Glyph full = GlyphOf(data::RomFont(), 0xDB);
  EXPECT_TRUE(std::all_of(full.begin(), full.end(), [](auto b) { return b == 0xFF; }));
  const Glyph vertical = GlyphOf(data::RomFont(), 0xB3);
  // Equal, non-zero bytes on all lines mean that stacked cells join into an unbroken line,
  // wherever in the cell it stands.
  EXPECT_TRUE(
      std::all_of(vertical.begin(), vertical.end(), [&](auto b) { return b == vertical[0] && b; }));
  const Glyph horizontal = GlyphOf(data::RomFont(), 0xC4);
  // One line with all eight pixels set is enough to join cells side by side.
  EXPECT_TRUE(std::any_of(horizontal.begin(), horizontal.end(), [](auto b) { return b == 0xFF; }));
}

TEST(CodePage, RoundTripsEveryCode) {
  for (std::size_t code = 0; code < data::kMazovia.size(); ++code) {
    // This also proves that no character stands twice in the table: the way back could return only
    // one of its codes, and the other would fail.
    EXPECT_EQ(data::UnicodeToMazovia(data::kMazovia[code]), code) << "code " << code;
  }
}

TEST(Utf8, EncodesEachLengthAsDecodingReadsItBack) {
  // The cases sit at the edges of the encoded lengths: 0x7F is the last of one byte, 0x7FF of two,
  // 0x800 the first of three, 0x10000 the first of four and 0x10FFFF the last code point.
  const struct {
    char32_t letter;
    std::u8string utf8;
  } cases[] = {
      {U'A', u8"A"},
      {U'\x7F', u8"\x7F"},
      {U'ó', u8"ó"},
      {U'\u07FF', u8"\u07FF"},
      {U'\u0800', u8"\u0800"},
      {U'█', u8"█"},
      {U'\uFFFD', u8"\uFFFD"},
      {U'\U00010000', u8"\U00010000"},
      {U'\U0010FFFF', u8"\U0010FFFF"},
  };
  for (const auto& [letter, utf8] : cases) {
    // The bytes are copied into a std::string because u8string holds char8_t and does not compare
    // with it.
    EXPECT_EQ(data::EncodeUtf8(letter), std::string(utf8.begin(), utf8.end()))
        << std::uint32_t{letter};
    const data::DecodedChar decoded = data::DecodeUtf8(utf8, 0);
    EXPECT_EQ(decoded.letter, letter);
    // The length is in bytes, so a caller can step to the next character: 3 for █.
    EXPECT_EQ(decoded.length, utf8.size());
  }
}

TEST(CodePage, HoldsCodePage437WhereThePolishLettersAreNot) {
  const struct {
    std::uint8_t code;
    char32_t letter;
  } known[] = {{0x01, U'☺'}, {0x1F, U'▼'}, {0x41, U'A'}, {0x7F, U'⌂'}, {0x80, U'Ç'},
               {0x87, U'ç'}, {0x9B, U'¢'}, {0x9F, U'ƒ'}, {0xA8, U'¿'}, {0xAF, U'»'},
               {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xC4, U'─'}, {0xC9, U'╔'},
               {0xCE, U'╬'}, {0xD9, U'┘'}, {0xDB, U'█'}, {0xDF, U'▀'}, {0xE0, U'α'},
               {0xE1, U'ß'}, {0xEC, U'∞'}, {0xF8, U'°'}, {0xFB, U'√'}, {0xFE, U'■'}};
  for (const auto& [code, letter] : known) {
    // The plus turns the uint8_t into an int, which prints as a number and not as a character.
    EXPECT_EQ(data::kMazovia[code], letter) << "code " << +code;
    EXPECT_EQ(data::kCp437[code], letter) << "code " << +code;
  }
  // Where Mazovia keeps the Polish letters, the ROM's code page has its own.
  EXPECT_EQ(data::kCp437[0x86], U'å');
  EXPECT_EQ(data::kCp437[0xA4], U'ñ');
}

TEST(CodePage, IsCodePage437WithThePolishLettersAtTheirPositions) {
  std::array<char32_t, 256> expected = data::kCp437;
  const std::u32string polish = U"ąćĄĘęłĆŚŁśŹŻóÓńŃźż";
  const std::uint8_t codes[] = {0x86, 0x8D, 0x8F, 0x90, 0x91, 0x92, 0x95, 0x98, 0x9C,
                                0x9E, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
  // Letters and codes pair by index, so both lists must keep the same order and length: index 14
  // puts ń at 0xA4. UTF-32 makes each letter one element.
  for (std::size_t i = 0; i < polish.size(); ++i) expected[codes[i]] = polish[i];
  for (std::size_t code = 0; code < expected.size(); ++code) {
    // Comparing the full table also finds a change at a position that holds no Polish letter.
    EXPECT_EQ(data::kMazovia[code], expected[code]) << "code " << code;
  }
}

}  // namespace
