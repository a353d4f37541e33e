/*
 * Checks the byte layout of ProTracker module files that the writer produces, and the helpers that
 * damage such files on purpose. The layout, trailer and refusal tests build on TwoPositionModule,
 * serialise it and compare bytes at fixed offsets, so a change to that fixture shifts the numbers
 * expected in several tests. The offsets and sizes are mostly written out as literals, which keeps
 * them independent of the writer's own arithmetic. The last two tests use the writer's
 * MinimalModule instead.
 */
#include "tools/module_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads two bytes high byte first: 0x00, 0x32 gives 50. Indexing is unchecked, so offset + 1 must
// lie inside the file.
unsigned WordAt(const Bytes& bytes, std::size_t offset) {
  return bytes[offset] << 8 | bytes[offset + 1];
}

// Offsets of the header's fields, counted by hand from the ProTracker layout.
constexpr std::size_t kFirstSampleHeader = 20;
// The title's 20 bytes and 31 sample headers of 30 bytes come first: 20 + 930 = 950.
constexpr std::size_t kSongLength = 950;
constexpr std::size_t kOrderList = 952;
// The order list takes 128 bytes whatever the song's length: 952 + 128 = 1080.
constexpr std::size_t kSignature = 1080;

// Takes all sizes in bytes, while the file stores words. The data is filled with 1 so that a zero
// padding byte stands out.
tools::Sample SampleOf(std::size_t bytes, std::size_t loop_start, std::size_t loop) {
  tools::Sample sample;
  sample.name = "s";
  sample.data.assign(bytes, 1);
  sample.loop_start_bytes = loop_start;
  sample.loop_bytes = loop;
  return sample;
}

// Two patterns named out of order (3 then 1): four are written, 0 and 2 empty.
tools::Module TwoPositionModule() {
  tools::Module module;
  module.title = "layout";
  module.song_length = 2;
  module.order[0] = 3;
  module.order[1] = 1;
  module.patterns.resize(4);
  // Sample 0x1F needs more than four bits, so both halves of the split number are non-zero and can
  // be checked.
  module.patterns[3].rows[0][2] = {.period = 0x1AC, .sample = 0x1F, .effect = 0xC, .parameter = 0x40};
  // The loop covers bytes 20 to 79 of 100, with even values that halve exactly into words.
  module.samples[0] = SampleOf(100, 20, 60);
  module.samples[0].finetune = -1;
  module.samples[0].volume = 48;
  module.samples[4] = SampleOf(7, 0, 0);  // odd length, padded
  return module;
}

TEST(ModuleWriterLayout, HeaderPatternsAndSamplesLieWherePlayersLookForThem) {
  const tools::Module module = TwoPositionModule();
  const Bytes file = tools::Serialise(module);

  EXPECT_EQ(tools::kHeaderBytes, 1084u);
  EXPECT_EQ(tools::PatternsWritten(module), 4u);
  EXPECT_EQ(tools::SampleDataOffset(module), 1084u + 4 * 1024);
  // Sample 4 has 7 bytes but takes 8 in the file, so the total is 5180 + 108 = 5288.
  EXPECT_EQ(file.size(), 1084u + 4 * 1024 + 100 + 8);
  EXPECT_EQ(file.size(), tools::ModuleSize(module));

  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), Bytes({'l', 'a', 'y', 'o', 'u', 't', 0}));
  EXPECT_EQ(Bytes(file.begin() + kSignature, file.begin() + kSignature + 4),
            Bytes({'M', '.', 'K', '.'}));
  EXPECT_EQ(file[kSongLength], 2);
  // The fixture leaves the restart byte unset, so 127 is the writer's default.
  EXPECT_EQ(file[kSongLength + 1], 127);
  EXPECT_EQ(file[kOrderList], 3);
  EXPECT_EQ(file[kOrderList + 1], 1);
  EXPECT_EQ(file[kOrderList + 2], 0);
}

TEST(ModuleWriterLayout, SampleHeadersGiveWordsBigEndian) {
  const Bytes file = tools::Serialise(TwoPositionModule());
  const std::size_t first = kFirstSampleHeader;
  EXPECT_EQ(file[first], 's');
  EXPECT_EQ(WordAt(file, first + 22), 50u);  // length
  // A negative finetune is stored as a four-bit two's complement number, so -1 becomes 15.
  EXPECT_EQ(file[first + 24], 0x0F);         // finetune -1
  EXPECT_EQ(file[first + 25], 48);           // volume
  EXPECT_EQ(WordAt(file, first + 26), 10u);  // loop start
  EXPECT_EQ(WordAt(file, first + 28), 30u);  // loop length

  const std::size_t unlooped = kFirstSampleHeader + 4 * 30;
  EXPECT_EQ(WordAt(file, unlooped + 22), 4u);
  EXPECT_EQ(WordAt(file, unlooped + 26), 0u);
  // A loop length of one word, not zero, marks a sample that does not loop; the unused slot below
  // gets it too.
  EXPECT_EQ(WordAt(file, unlooped + 28), 1u);  // no loop

  const std::size_t unused = kFirstSampleHeader + 30;
  EXPECT_EQ(WordAt(file, unused + 22), 0u);
  EXPECT_EQ(WordAt(file, unused + 28), 1u);
}

TEST(ModuleWriterLayout, NoteSplitsSampleNumberAroundThePeriod) {
  const Bytes file = tools::Serialise(TwoPositionModule());
  const std::size_t cell = tools::PatternOffset(3) + 2 * 4;  // row 0, channel 2
  // Sample 0x1F splits into 1 and F: the 1 shares the first byte with the period's top digit, the
  // F shares the third with effect C.
  EXPECT_EQ(Bytes(file.begin() + cell, file.begin() + cell + 4), Bytes({0x11, 0xAC, 0xFC, 0x40}));
}

TEST(ModuleWriterLayout, SampleDataFollowsThePatternsInSampleOrder) {
  const tools::Module module = TwoPositionModule();
  const Bytes file = tools::Serialise(module);
  const std::size_t data = tools::SampleDataOffset(module);
  // Samples 1 to 3 are empty and take no room, so sample 4 follows sample 0 directly.
  EXPECT_EQ(file[data], 1);
  EXPECT_EQ(file[data + 99], 1);
  EXPECT_EQ(file[data + 100], 1);  // second sample starts
  EXPECT_EQ(file[data + 106], 1);
  EXPECT_EQ(file[data + 107], 0);  // padding to a whole word
}

TEST(ModuleWriterTrailer, ThreeBytesAfterTheLastSample) {
  const tools::Module module = TwoPositionModule();
  const Bytes plain = tools::Serialise(module);
  const Bytes with_default = tools::Serialise(module, tools::Trailer{});
  const Bytes with_device = tools::Serialise(module, tools::Trailer{.line_count = 0x1234, .sound_device = 7});

  ASSERT_EQ(with_default.size(), plain.size() + 3);
  // The size check above must stop the test first, since std::equal reads as many bytes from the
  // second file as the first one has.
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), with_default.begin()));
  // The line count is stored low byte first, unlike the header's words: 0x5E, 0x02 is 606.
  EXPECT_EQ(Bytes(with_default.end() - 3, with_default.end()), Bytes({0x5E, 0x02, 0xFF}));
  EXPECT_EQ(Bytes(with_device.end() - 3, with_device.end()), Bytes({0x34, 0x12, 0x07}));
}

TEST(ModuleWriterChecks, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* what;
    void (*spoil)(tools::Module&);
  };
  // Most cases step just past one limit. Order entry 5 lies beyond the song's two positions and
  // must still name one of patterns 0 to 3. Loop length 82 is even, so only the end check can
  // refuse it: 20 + 82 = 102, past 100.
  const Case cases[] = {
      {"order names a missing pattern", [](tools::Module& m) { m.order[5] = 4; }},
      {"title too long", [](tools::Module& m) { m.title = std::string(21, 'x'); }},
      {"song length 0", [](tools::Module& m) { m.song_length = 0; }},
      {"odd loop start", [](tools::Module& m) { m.samples[0].loop_start_bytes = 21; }},
      {"loop past the end", [](tools::Module& m) { m.samples[0].loop_bytes = 82; }},
      {"volume above 64", [](tools::Module& m) { m.samples[0].volume = 65; }},
      {"finetune above 7", [](tools::Module& m) { m.samples[0].finetune = 8; }},
      {"sample number above 31",
       [](tools::Module& m) { m.patterns[0].rows[1][0].sample = 32; }},
  };
  for (const Case& c : cases) {
    // A fresh module for each case keeps one case's damage from causing the next one's exception.
    tools::Module module = TwoPositionModule();
    c.spoil(module);
    EXPECT_THROW(tools::Serialise(module), std::invalid_argument) << c.what;
  }
}

TEST(ModuleWriterDamage, EachHelperBreaksWhatItSays) {
  const tools::Module module = tools::MinimalModule();
  const Bytes good = tools::Serialise(module, tools::Trailer{});

  const Bytes truncated = tools::TruncatedAt(good, 2000);
  EXPECT_EQ(truncated, Bytes(good.begin(), good.begin() + 2000));
  // A cut beyond the end returns the file unchanged, without padding.
  EXPECT_EQ(tools::TruncatedAt(good, good.size() + 10), good);

  EXPECT_EQ(tools::HeaderOnly(good), Bytes(good.begin(), good.begin() + 1084));

  Bytes beyond = tools::WithOrderBeyondPatterns(good);
  ASSERT_EQ(beyond.size(), good.size());
  EXPECT_EQ(beyond[kOrderList], 1);  // song of one position: its only entry now names pattern 1
  // A file that held pattern 1 would need 1024 bytes more than this one has, trailer and all.
  EXPECT_LT(beyond.size(), tools::ModuleSize(module) + tools::kPatternBytes);
  // Putting the one entry back must restore the whole file, which proves that no other byte was
  // touched.
  beyond[kOrderList] = good[kOrderList];
  EXPECT_EQ(beyond, good);

  EXPECT_EQ(tools::RandomBytes(500, 1), tools::RandomBytes(500, 1));
  EXPECT_NE(tools::RandomBytes(500, 1), tools::RandomBytes(500, 2));
  EXPECT_EQ(tools::RandomBytes(500, 1).size(), 500u);
}

TEST(ModuleWriterMinimal, OneShortPatternAndOneLoopedTone) {
  const tools::Module module = tools::MinimalModule();
  const Bytes file = tools::Serialise(module);
  EXPECT_EQ(file.size(), 1084u + 1024 + 32);
  const tools::Sample& tone = module.samples[0];
  EXPECT_EQ(tone.loop_start_bytes, 0u);
  EXPECT_EQ(tone.loop_bytes, tone.data.size());
  EXPECT_EQ(module.patterns[0].rows[0][0].period, 428);
  // Effect D in row 15 breaks off the pattern after 16 rows, though all 64 rows are still stored
  // in its 1024 bytes.
  EXPECT_EQ(module.patterns[0].rows[15][0].effect, 0xD);
}

}  // namespace
