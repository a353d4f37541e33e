// The golden-file form of a screen, which the screen tests compare with.

#include "support/golden_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc.h"

namespace {

namespace pc = platform::pc;
using testing_support::GoldenText;
using testing_support::MatchesGolden;
using testing_support::ParseGolden;
using testing_support::ScreenBytes;

// Every character code and every attribute, each in many cells.
ScreenBytes EveryCode() {
  ScreenBytes screen{};
  for (std::size_t cell = 0; cell < screen.size() / 2; ++cell) {
    // The cast wraps the cell number, so codes repeat after 256 cells. 7 shares no factor with
    // 256, so the attributes too take all 256 values in that run: cell 250 gets code FA and 250 *
    // 7 + 3 = 1753, kept as D9.
    screen[2 * cell] = static_cast<std::uint8_t>(cell);
    screen[2 * cell + 1] = static_cast<std::uint8_t>(cell * 7 + 3);
  }
  return screen;
}

TEST(GoldenText, GivesBackEveryCharacterAndAttribute) {
  const ScreenBytes screen = EveryCode();
  const std::string text = GoldenText(screen);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 50);
  EXPECT_EQ(ParseGolden(text), screen);
}

TEST(GoldenText, ShowsTheScreenFontsLettersAndAttributesInHex) {
  ScreenBytes screen{};
  for (std::size_t cell = 0; cell < screen.size() / 2; ++cell) {
    screen[2 * cell] = ' ';
    screen[2 * cell + 1] = 0x1F;
  }
  screen[0] = 0xDA;  // ┌
  screen[2] = 0x86;  // ą
  screen[4] = 0x00;
  screen[1] = 0x30;
  const std::string text = GoldenText(screen);
  EXPECT_EQ(text.substr(0, text.find('\n')), "┌ą␀" + std::string(77, ' '));
  // Attributes are two hex digits a cell, 30 for the first and 1F after it; the newline just
  // before shows that they start a row.
  const std::size_t attributes = text.find("301F1F");
  ASSERT_NE(attributes, std::string::npos);
  EXPECT_EQ(text[attributes - 1], '\n');
}

TEST(ParseGolden, RefusesWhatIsNotAScreen) {
  const std::string good = GoldenText(EveryCode());
  EXPECT_FALSE(ParseGolden(""));
  // Searching from before the final newline finds the end of the last line but one, so the cut
  // drops exactly one line.
  EXPECT_FALSE(ParseGolden(good.substr(0, good.rfind('\n', good.size() - 2) + 1)))
      << "a line short";
  std::string short_row = good;
  // Column 79 holds code 4F, the letter O, one byte in UTF-8, so erasing one byte removes one
  // whole character.
  short_row.erase(short_row.find('\n') - 1, 1);
  EXPECT_FALSE(ParseGolden(short_row)) << "79 characters";
  std::string bad_hex = good;
  bad_hex[bad_hex.size() - 2] = 'g';
  EXPECT_FALSE(ParseGolden(bad_hex));
  std::string unknown_letter = good;
  unknown_letter.replace(0, 1, "€");
  EXPECT_FALSE(ParseGolden(unknown_letter));
}

TEST(MatchesGolden, NamesTheRowsAndColumnsThatDiffer) {
  ScreenBytes screen = EveryCode();
  screen[pc::CellOffset(10, 3)] = 'X';
  screen[pc::CellOffset(40, 7) + 1] = 0x4E;
  ASSERT_TRUE(MatchesGolden(EveryCode(), "every_code"));
  // In update mode the golden files are rewritten, so the altered screen must not be passed on
  // under the same name.
  if (std::getenv("WPINFO_UPDATE_GOLDEN") != nullptr) GTEST_SKIP() << "golden files rewritten";
  const ::testing::AssertionResult result = MatchesGolden(screen, "every_code");
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("2 cells differ"), std::string::npos) << message;
  EXPECT_NE(message.find("row 3, columns 10:"), std::string::npos) << message;
  EXPECT_NE(message.find("row 7, columns 40:"), std::string::npos) << message;
  // Marks follow a margin of 12. A letter takes one place, so column 10 is at 12 + 10; an
  // attribute takes two, so column 40 is at 12 + 80, with two marks because 6B and 4E differ in
  // both digits.
  EXPECT_NE(message.find(std::string(12 + 10, ' ') + "^\n"), std::string::npos) << message;
  EXPECT_NE(message.find(std::string(12 + 80, ' ') + "^^\n"), std::string::npos) << message;
  EXPECT_NE(message.find("10: '·' D9 -> 'X' D9;"), std::string::npos) << message;
}

}  // namespace
