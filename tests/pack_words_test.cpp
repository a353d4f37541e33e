// The words --help and the manual page give for what a pack decides: its code page and
// letters, its venue pace and device, its language.

#include "platform/options/pack_words.h"

#include <gtest/gtest.h>

#include "platform/pc.h"

namespace {

namespace words = platform::options;

// Each test hands one kind of pack value to the functions of platform::options and compares the
// exact words that come back. WordsFor turns a code page table, a pace and a device into a
// PackWords, and WithPackWords then puts such a set into a text with @KEY@ marks. LanguageName
// works from a language tag alone. The tests share no state and can run in any order.
TEST(PackWords, NameEachCodePageAndItsLetters) {
  struct Case {
    const data::CodePageTable* table;
    const char* code_page;
    const char* letters;
  };
  const Case cases[] = {
      {&data::kMazovia, "the Mazovia code page (the Polish DOS code page)", "Polish letters"},
      {&data::kCp437, "code page 437 (the first DOS code page)", "accented letters"},
      {&data::kCp852, "code page 852 (the Central European DOS code page)",
       "Central European letters"},
  };
  for (const Case& c : cases) {
    const words::PackWords found = words::WordsFor(*c.table, {1000, platform::pc::kCovox});
    EXPECT_EQ(found.export_code_page, c.code_page);
    EXPECT_EQ(found.letters, c.letters);
  }
  data::CodePageTable own = data::kCp437;
  // One changed entry in a copy of code page 437 is enough: the table no longer counts as 437, and
  // both strings fall back to general words.
  own[0x80] = U'ż';
  const words::PackWords found = words::WordsFor(own, {1000, platform::pc::kCovox});
  EXPECT_EQ(found.export_code_page, "its own code page");
  EXPECT_EQ(found.letters, "the sheet's letters");
}

TEST(PackWords, GiveThePaceInSeconds) {
  // Milliseconds become seconds without trailing zeros: 250 gives 0.25, 1500 gives 1.5, and 2000
  // gives 2 with no decimal point left.
  const std::pair<std::uint16_t, const char*> cases[] = {
      {1, "0.001"}, {250, "0.25"}, {1500, "1.5"}, {2000, "2"}, {60000, "60"}};
  for (const auto& [pace_ms, seconds] : cases) {
    EXPECT_EQ(words::WordsFor(data::kCp437, {pace_ms, platform::pc::kCovox}).venue_pace, seconds)
        << pace_ms;
  }
}

TEST(PackWords, NameEachDevice) {
  const std::pair<std::uint8_t, const char*> cases[] = {
      {platform::pc::kPcSpeaker, "the PC speaker"},
      {platform::pc::kCovox, "the Covox on LPT1"},
      {platform::pc::kSoundBlaster, "the Sound Blaster"},
      {platform::pc::kNoDevice, "silence"},
  };
  for (const auto& [device, name] : cases) {
    // The int makes a failure print the device's number, since a std::uint8_t would be streamed as
    // a character.
    EXPECT_EQ(words::WordsFor(data::kCp437, {1000, device}).venue_device, name) << int{device};
  }
}

TEST(PackWords, NameTheLanguageOfATag) {
  // The region after the hyphen does not count, so de-AT is German just as de is, while an unknown
  // tag such as xx appears in the words itself.
  const std::pair<const char*, const char*> cases[] = {
      {"de", "German"},    {"pl", "Polish"},          {"en-GB", "English"},  {"cs", "Czech"},
      {"de-AT", "German"}, {"xx", "the language xx"}, {"", "the language "},
  };
  for (const auto& [tag, name] : cases) EXPECT_EQ(words::LanguageName(tag), name) << tag;
}

TEST(PackWords, AreFilledIntoAText) {
  const words::PackWords pack{"code page 437", "accented letters", "0.25", "the Covox"};
  // A mark may occur twice, and @NAME@, which is no pack word, stays as written.
  EXPECT_EQ(words::WithPackWords("@EXPORT_CODE_PAGE@; @LETTERS@, @LETTERS@; @VENUE_PACE@ s, "
                                 "@VENUE_DEVICE@; @NAME@",
                                 pack),
            "code page 437; accented letters, accented letters; 0.25 s, the Covox; @NAME@");
}

TEST(PackWords, OfTheDefaultPackAreItsOwn) {
  const words::PackWords own = words::DefaultPackWords();
  EXPECT_EQ(own.export_code_page, "the Mazovia code page (the Polish DOS code page)");
  EXPECT_EQ(own.letters, "Polish letters");
  EXPECT_EQ(own.venue_pace, "2");
  EXPECT_EQ(own.venue_device, "the Sound Blaster");
}

}  // namespace
