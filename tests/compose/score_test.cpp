/*
 * Checks how a text score becomes a module, and how mistakes in one are reported. One small valid
 * score serves several tests, which read single cells of the composed result. Faulty scores are
 * composed in a loop, and each must raise an error carrying the expected line number and wording.
 */
#include "compose/score.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const compose::Note& Cell(const compose::Module& module, int pattern, int row, int channel) {
  // Patterns and rows count from 0 but channels from 1, as in the score text. at() throws on a bad
  // index instead of reading outside the module.
  return module.patterns.at(static_cast<std::size_t>(pattern))
      .rows.at(static_cast<std::size_t>(row))
      .at(static_cast<std::size_t>(channel - 1));
}

bool IsEmpty(const compose::Note& note) {
  return note.period == 0 && note.sample == 0 && note.effect == 0 && note.parameter == 0;
}

// Sample 2 leaves slot 1 unused, and the order list plays pattern 1 alone, so gaps in both
// numberings are covered. Channel 1 chains two eight-row tracks to fill rows 0 to 15, while
// channel 2 plays the second track from row 0.
constexpr const char* kScore = R"(# a comment line
title  two tracks   # a comment after the title
speed 5
tempo 140
sample 2 chip tone 40
track held 8
0-3   A-2 2 037
track repeated 8
0-6/3 C#2 2 C20
7     --- - 4A6
pattern 1
1 held repeated
2 repeated
order 1 1
)";

TEST(Score, EventsLandOnTheirRowsAndTracksFollowEachOther) {
  const compose::Module module = compose::ComposeModule(kScore);
  EXPECT_EQ(module.title, "two tracks");
  EXPECT_EQ(module.song_length, 2);
  EXPECT_EQ(module.order[0], 1);
  EXPECT_EQ(module.order[1], 1);
  ASSERT_EQ(module.patterns.size(), 2u);  // pattern 0 is an empty filler

  // "a-b": the note once, the effect held.
  EXPECT_EQ(Cell(module, 1, 0, 1).period, 254);
  EXPECT_EQ(Cell(module, 1, 0, 1).sample, 2);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(Cell(module, 1, row, 1).period, 0) << row;
    EXPECT_EQ(Cell(module, 1, row, 1).effect, 0);
    // The arpeggio 037 is effect 0 with parameter 0x37, so the parameter alone shows that it is
    // held.
    EXPECT_EQ(Cell(module, 1, row, 1).parameter, 0x37);
  }
  EXPECT_TRUE(IsEmpty(Cell(module, 1, 4, 1)));

  // "a-b/s": the whole event on every step, the second track from row 8.
  for (int row : {8, 11, 14}) {
    EXPECT_EQ(Cell(module, 1, row, 1).period, 404) << row;
    EXPECT_EQ(Cell(module, 1, row, 1).effect, 0xC);
    EXPECT_EQ(Cell(module, 1, row, 1).parameter, 0x20);
  }
  EXPECT_TRUE(IsEmpty(Cell(module, 1, 9, 1)));
  EXPECT_EQ(Cell(module, 1, 15, 1).effect, 0x4);
  EXPECT_EQ(Cell(module, 1, 15, 1).parameter, 0xA6);
  EXPECT_TRUE(IsEmpty(Cell(module, 1, 16, 1)));

  EXPECT_EQ(Cell(module, 1, 3, 2).period, 404);
  EXPECT_TRUE(IsEmpty(Cell(module, 1, 8, 2)));
}

TEST(Score, SpeedAndTempoGoWhereTheFirstRowHasRoom) {
  const compose::Module module = compose::ComposeModule(kScore);
  // Channel 1 holds an arpeggio and channel 2 a volume: speed and tempo take channels 3 and 4.
  EXPECT_EQ(Cell(module, 1, 0, 3).effect, 0xF);
  // Both settings use effect 0xF, where a parameter below 32 is a speed and a higher one a tempo.
  // That is also why a score's tempo of 31 is refused.
  EXPECT_EQ(Cell(module, 1, 0, 3).parameter, 5);
  EXPECT_EQ(Cell(module, 1, 0, 4).effect, 0xF);
  EXPECT_EQ(Cell(module, 1, 0, 4).parameter, 140);
}

TEST(Score, InstrumentsAreSynthesisedIntoTheirSlots) {
  const compose::Module module = compose::ComposeModule(kScore);
  EXPECT_TRUE(module.samples[0].data.empty());
  EXPECT_EQ(module.samples[1].name, "tone");
  EXPECT_EQ(module.samples[1].volume, 40);
  EXPECT_FALSE(module.samples[1].data.empty());
}

TEST(Score, MistakesAreReportedWithTheirLine) {
  // Five valid lines, so a line appended to them is number 6. Alone they lack an order, which is
  // reported at the last line, 5.
  const std::string head = "sample 1 bass b\ntrack t 4\n0 C-2 1 -\npattern 0\n1 t\n";
  const struct {
    std::string score;
    // Line numbers count from 1.
    int line;
    const char* says;
  } cases[] = {
      {"sample 1 bass b\nfrobnicate\n", 2, "unknown keyword"},
      {"sample 1 organ b\n", 1, "unknown instrument"},
      {"sample 32 bass b\n", 1, "sample number"},
      {"sample 1 bass b\nsample 1 kick k\n", 2, "twice"},
      {"track t 4\n4 C-2 - -\n", 2, "row"},
      {"track t 4\n0 H-2 - -\n", 2, "not a note"},
      {"track t 4\n0 E#2 - -\n", 2, "not a note"},
      {"track t 4\n0 C-4 - -\n", 2, "not a note"},
      {"track t 4\n0 C-2 1 -\n", 2, "sample 1 is not given"},
      {"track t 4\n0 C-2 - 3G0\n", 2, "not an effect"},
      {"track t 4\n0 C-2 - -1F\n", 2, "not an effect"},
      {"track t 4\n0-3 C-2 - -\n2 D-2 - -\n", 3, "given twice"},
      {"track t 4\n0/2 C-2 - -\n", 2, "range"},
      {head + "1 t\n", 6, "channel given twice"},
      {head + "2 nothing\n", 6, "no such track"},
      {head + "track u 64\n0 C-2 1 -\npattern 1\n1 u t\n", 9, "longer than 64"},
      {head, 5, "no order"},
      {head + "order 0\norder 3\n", 7, "pattern 3 is not given"},
      {head + "pattern 5\n1 t\norder 0\n", 8, "above those the order list plays"},
      {"title twenty-one letters long\n", 1, "longer than 20"},
      {"speed 0\n", 1, "speed"},
      {"tempo 31\n", 1, "tempo"},
      {"pattern 0\n2\n", 2, "needs its tracks"},
  };
  for (const auto& c : cases) {
    try {
      compose::ComposeModule(c.score);
      // Composing without an exception is a failure too. An exception of another type is not
      // caught here and fails the test as well.
      ADD_FAILURE() << "accepted: " << c.score;
    } catch (const compose::ScoreError& error) {
      EXPECT_EQ(error.line(), c.line) << c.score;
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  }
}

TEST(Score, FirstRowWithoutRoomForSpeedIsAMistake) {
  // All four channels start with effect C40 on row 0, so no cell is left for the speed command.
  const std::string score =
      "speed 6\nsample 1 bass b\ntrack t 1\n0 C-2 1 C40\npattern 0\n1 t\n2 t\n3 t\n4 t\norder 0\n";
  EXPECT_THROW(compose::ComposeModule(score), compose::ScoreError);
}

}  // namespace
