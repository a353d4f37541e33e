// The build-time conversion of the editable data files: what it accepts, and
// where it stops the build.

#include "tools/text_convert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "data/blocks.h"
#include "support/default_sheet.h"

namespace {

// Three lines of ten characters with no limit on which characters may appear, small enough to
// write the whole expected block out in a test.
constexpr tools::BlockFormat kSmall{3, 3, 10, nullptr, nullptr};
constexpr tools::BlockFormat kSmallBanner{1, 1, 10, tools::BannerAllows, "banner characters"};

TEST(TextConvert, PadsLinesAndConvertsPolishLetters) {
  // Łódź takes seven bytes of UTF-8 but is four characters, so six spaces fill it to ten: padding
  // counts characters, not bytes. The empty line becomes ten spaces, and the third line, already
  // ten wide, gets none.
  const tools::Conversion conversion = tools::ConvertText("Łódź\n\n0123456789\n", kSmall);
  ASSERT_FALSE(conversion.error) << conversion.error->message;
  const std::string codes(conversion.codes.begin(), conversion.codes.end());
  // The literal is split before the d because a hex escape takes in every hex digit that follows,
  // so \xA2d would be read as one number.
  EXPECT_EQ(codes,
            "\x9C\xA2"
            "d\xA6      "
            "          "
            "0123456789");
}

TEST(TextConvert, AcceptsTheBannerCharacters) {
  const tools::Conversion conversion = tools::ConvertText("╔═╗│█▄▀ a9\n", kSmallBanner);
  ASSERT_FALSE(conversion.error) << conversion.error->message;
  const std::string codes(conversion.codes.begin(), conversion.codes.end());
  EXPECT_EQ(codes, "\xC9\xCD\xBB\xB3\xDB\xDC\xDF a9");
}

struct BadInput {
  // Also used as the test's name, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  const char* text;
  const tools::BlockFormat* format;
  // Both count from one, and the column counts characters: the € after ż is at column 2 although
  // it begins at the third byte.
  std::size_t line, column;
  const char* message;  // a part of it
};

// A line that is too long is reported at its first extra character, column 11 for a width of ten;
// a missing line at column 1 of the line that should follow; a missing line end just past the last
// character. The first refused character is the one named, so zażółć fails at ż, column 3.
const BadInput kBadInputs[] = {
    {"LongLine", "a\n0123456789X\nb\n", &kSmall, 2, 11, "longer than 10 characters"},
    {"LongPolishLine", "ąąąąąąąąąąą\nb\nc\n", &kSmall, 1, 11, "longer than 10"},
    {"Tab", "a\nab\tc\nd\n", &kSmall, 2, 3, "tab"},
    {"CarriageReturn", "ab\r\nc\nd\n", &kSmall, 1, 3, "LF line ends"},
    {"ControlCharacter", "a\nb\nc\x01\n", &kSmall, 3, 2, "control character U+0001"},
    {"Delete", "\x7f\nb\nc\n", &kSmall, 1, 1, "control character U+007F"},
    {"NoMazoviaCode", "a\nb\nż€\n", &kSmall, 3, 2, "'€' (U+20AC) has no Mazovia code"},
    {"ByteOrderMark",
     "\xEF\xBB\xBF"
     "a\nb\nc\n",
     &kSmall, 1, 1, "byte order mark"},
    {"NoBreakSpace",
     "a\xC2\xA0"
     "b\nb\nc\n",
     &kSmall, 1, 2, "no-break space"},
    {"CutShortSequence", "a\nb\xC5\nc\n", &kSmall, 2, 2, "malformed UTF-8"},
    {"OverlongSpace", "ab\xC0\xA0\nb\nc\n", &kSmall, 1, 3, "malformed UTF-8"},
    {"StrayContinuation", "\x80\nb\nc\n", &kSmall, 1, 1, "malformed UTF-8"},
    {"TooFewLines", "a\nb\n", &kSmall, 3, 1, "ends after 2 lines; 3 expected"},
    {"NoLines", "", &kSmall, 1, 1, "ends after 0 lines"},
    {"TooManyLines", "a\nb\nc\nd\n", &kSmall, 4, 1, "more than 3 lines"},
    {"NoFinalLineEnd", "a\nb\ncd", &kSmall, 3, 3, "no line end"},
    {"CapitalInBanner", "ab C\n", &kSmallBanner, 1, 4, "'C' (43h) is not allowed"},
    {"DoubleVerticalInBanner", "\xE2\x95\x91\n", &kSmallBanner, 1, 1, "'║' (BAh) is not allowed"},
    {"PolishLetterInBanner", "zażółć\n", &kSmallBanner, 1, 3, "(A7h) is not allowed"},
};

// GoogleTest finds this by argument lookup and prints the name in a failure, where it would
// otherwise dump the struct's bytes.
void PrintTo(const BadInput& input, std::ostream* out) { *out << input.name; }

class TextConvertRejects : public testing::TestWithParam<BadInput> {};

TEST_P(TextConvertRejects, NamingLineAndColumn) {
  const BadInput& input = GetParam();
  const tools::Conversion conversion = tools::ConvertText(input.text, *input.format);
  // An ASSERT, because the checks below dereference the error and must not run without one.
  ASSERT_TRUE(conversion.error);
  EXPECT_EQ(conversion.error->line, input.line);
  EXPECT_EQ(conversion.error->column, input.column);
  EXPECT_NE(conversion.error->message.find(input.message), std::string::npos)
      << conversion.error->message;
}

INSTANTIATE_TEST_SUITE_P(BadInputs, TextConvertRejects, testing::ValuesIn(kBadInputs),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(TextConvert, DescribesAnErrorAsFileLineAndColumn) {
  EXPECT_EQ(tools::DescribeError("data/info_text.txt", {12, 81, "line longer than 80 characters"}),
            "data/info_text.txt:12:81: line longer than 80 characters");
}

// Binary mode leaves line ends as they are in the file, so a carriage return reaches the
// converter. A file that cannot be opened reads as an empty string.
std::string SourceFile(const char* name) {
  std::ifstream in(std::string(WPINFO_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The program carries what the editable files say, not a stale or stand-in block.
TEST(TextConvert, BuiltBlocksAreTheConvertedDataFiles) {
  const tools::Conversion text =
      tools::ConvertText(SourceFile("info_text.txt"), tools::kInfoTextFormat);
  ASSERT_FALSE(text.error) << text.error->message;
  // With both ends of both ranges given, a difference in length fails as well as a difference in
  // content.
  EXPECT_TRUE(std::equal(text.codes.begin(), text.codes.end(),
                         testing_support::BuiltInText().begin(),
                         testing_support::BuiltInText().end()));
  const tools::Conversion banner =
      tools::ConvertText(SourceFile("banner.txt"), tools::kBannerFormat);
  ASSERT_FALSE(banner.error) << banner.error->message;
  EXPECT_TRUE(std::equal(banner.codes.begin(), banner.codes.end(),
                         testing_support::BuiltIn().banner.begin(),
                         testing_support::BuiltIn().banner.end()));
}

}  // namespace
