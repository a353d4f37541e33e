/*
 * Checks ProTracker module files from their bytes up to their sound. A small hand-built module is
 * serialised and compared with offsets worked out by hand, then spoiled in single places to see it
 * refused. For listening tests, libxmp renders a file into a plain record of times, counts and
 * audio. The composer program runs once for a whole fixture, whose tests read the shared bytes and
 * copy them before changing anything.
 */
#include "compose/module_writer.h"

#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

unsigned WordAt(const Bytes& bytes, std::size_t offset) {
  // Joins two bytes with the high one first: 0x01 and 0xAC give 0x1AC. There is no bounds check,
  // so offset + 1 must lie inside the file.
  return static_cast<unsigned>(bytes[offset] << 8 | bytes[offset + 1]);
}

// Offsets of the header's fields, counted by hand from the ProTracker layout.
constexpr std::size_t kFirstSampleHeader = 20;
// The title takes 20 bytes and 31 sample headers take 30 each: 20 + 31 * 30 = 950.
constexpr std::size_t kSongLength = 950;
constexpr std::size_t kOrderList = 952;
// The order list has 128 one-byte entries, so it ends at 952 + 128 = 1080. The four signature
// bytes then complete the 1084-byte header.
constexpr std::size_t kSignature = 1080;

compose::Sample SampleOf(std::size_t bytes, std::size_t loop_start, std::size_t loop) {
  compose::Sample sample;
  sample.name = "s";
  // Filling with 1 makes sample data distinguishable from the zero byte that pads an odd length.
  sample.data.assign(bytes, 1);
  sample.loop_start_bytes = loop_start;
  sample.loop_bytes = loop;
  return sample;
}

// Two patterns named out of order (3 then 1): four are written, 0 and 2 empty.
compose::Module TwoPositionModule() {
  compose::Module module;
  module.title = "layout";
  module.song_length = 2;
  module.order[0] = 3;
  module.order[1] = 1;
  // The order list names pattern 3, so patterns 0 to 3 must exist even though two of them are not
  // played.
  module.patterns.resize(4);
  // Sample 0x1F has bits in both nibbles, so the test can see each half land in its own byte of
  // the cell.
  module.patterns[3].rows[0][2] = {
      .period = 0x1AC, .sample = 0x1F, .effect = 0xC, .parameter = 0x40};
  module.samples[0] = SampleOf(100, 20, 60);
  module.samples[0].finetune = -1;
  module.samples[0].volume = 48;
  module.samples[4] = SampleOf(7, 0, 0);  // odd length, padded
  return module;
}

TEST(ModuleWriterLayout, HeaderPatternsAndSamplesLieWherePlayersLookForThem) {
  const compose::Module module = TwoPositionModule();
  const Bytes file = compose::Serialise(module);

  EXPECT_EQ(compose::kHeaderBytes, 1084u);
  // The count comes from the highest pattern named, not from how many are played: 3 + 1 = 4,
  // although the song has two positions.
  EXPECT_EQ(compose::PatternsWritten(module), 4u);
  EXPECT_EQ(compose::SampleDataOffset(module), 1084u + 4 * 1024);
  EXPECT_EQ(file.size(), 1084u + 4 * 1024 + 100 + 8);
  EXPECT_EQ(file.size(), compose::ModuleSize(module));

  EXPECT_EQ(Bytes(file.begin(), file.begin() + 7), Bytes({'l', 'a', 'y', 'o', 'u', 't', 0}));
  EXPECT_EQ(Bytes(file.begin() + kSignature, file.begin() + kSignature + 4),
            Bytes({'M', '.', 'K', '.'}));
  EXPECT_EQ(file[kSongLength], 2);
  EXPECT_EQ(file[kSongLength + 1], 127);
  EXPECT_EQ(file[kOrderList], 3);
  EXPECT_EQ(file[kOrderList + 1], 1);
  EXPECT_EQ(file[kOrderList + 2], 0);
}

TEST(ModuleWriterLayout, SampleHeadersGiveWordsBigEndian) {
  const Bytes file = compose::Serialise(TwoPositionModule());
  const std::size_t first = kFirstSampleHeader;
  EXPECT_EQ(file[first], 's');
  // Lengths and loop points are stored in 16-bit words, so 100, 20 and 60 bytes become 50, 10 and
  // 30.
  EXPECT_EQ(WordAt(file, first + 22), 50u);  // length
  // The finetune is a signed four-bit value, so -1 becomes 0xF in the low nibble and the high
  // nibble stays clear.
  EXPECT_EQ(file[first + 24], 0x0F);         // finetune -1
  EXPECT_EQ(file[first + 25], 48);           // volume
  EXPECT_EQ(WordAt(file, first + 26), 10u);  // loop start
  EXPECT_EQ(WordAt(file, first + 28), 30u);  // loop length

  const std::size_t unlooped = kFirstSampleHeader + 4 * 30;
  // Seven bytes are rounded up to eight, which makes four words.
  EXPECT_EQ(WordAt(file, unlooped + 22), 4u);
  EXPECT_EQ(WordAt(file, unlooped + 26), 0u);
  // A loop length of one word is how the format says that a sample does not loop, so the field
  // holds 1 and not 0.
  EXPECT_EQ(WordAt(file, unlooped + 28), 1u);  // no loop

  const std::size_t unused = kFirstSampleHeader + 30;
  EXPECT_EQ(WordAt(file, unused + 22), 0u);
  EXPECT_EQ(WordAt(file, unused + 28), 1u);
}

TEST(ModuleWriterLayout, NoteSplitsSampleNumberAroundThePeriod) {
  const Bytes file = compose::Serialise(TwoPositionModule());
  // A cell takes four bytes, so channel 2 of row 0 starts eight bytes into the pattern. The signed
  // cast suits iterator arithmetic.
  const auto cell =
      static_cast<std::ptrdiff_t>(compose::PatternOffset(3) + 2 * 4);  // row 0, channel 2
  // Byte 0 joins the sample's high nibble to the period's top bits: 0x10 | 0x1 = 0x11. Byte 1 is
  // the rest of the period, 0xAC. Byte 2 joins the sample's low nibble to the effect: 0xF0 | 0xC =
  // 0xFC. The parameter comes last.
  EXPECT_EQ(Bytes(file.begin() + cell, file.begin() + cell + 4), Bytes({0x11, 0xAC, 0xFC, 0x40}));
}

TEST(ModuleWriterLayout, SampleDataFollowsThePatternsInSampleOrder) {
  const compose::Module module = TwoPositionModule();
  const Bytes file = compose::Serialise(module);
  const std::size_t data = compose::SampleDataOffset(module);
  EXPECT_EQ(file[data], 1);
  EXPECT_EQ(file[data + 99], 1);
  // The empty slots between samples[0] and samples[4] take no space, so the second block follows
  // the first at once.
  EXPECT_EQ(file[data + 100], 1);  // second sample starts
  EXPECT_EQ(file[data + 106], 1);
  EXPECT_EQ(file[data + 107], 0);  // padding to a whole word
}

TEST(ModuleWriterTrailer, ThreeBytesAfterTheLastSample) {
  const compose::Module module = TwoPositionModule();
  const Bytes plain = compose::Serialise(module);
  const Bytes with_default = compose::Serialise(module, compose::Trailer{});
  const Bytes with_device =
      compose::Serialise(module, compose::Trailer{.line_count = 0x1234, .sound_device = 7});

  ASSERT_EQ(with_default.size(), plain.size() + 3);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), with_default.begin()));
  // The trailer's line count is stored low byte first, unlike the module's own words: 0x5E, 0x02
  // is 0x025E, or 606. The device byte follows it.
  EXPECT_EQ(Bytes(with_default.end() - 3, with_default.end()), Bytes({0x5E, 0x02, 0xFF}));
  EXPECT_EQ(Bytes(with_device.end() - 3, with_device.end()), Bytes({0x34, 0x12, 0x07}));
}

TEST(ModuleWriterChecks, RefusesWhatCannotBeWritten) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*spoil)(compose::Module&);
  };
  // Each entry breaks one rule. Order entry 5 lies past the two-position song, so unplayed entries
  // are checked too. A loop of 82 bytes from byte 20 ends at 102, beyond the 100 bytes of data. An
  // odd start cannot be expressed in words.
  const Case cases[] = {
      {"order names a missing pattern", [](compose::Module& m) { m.order[5] = 4; }},
      {"title too long", [](compose::Module& m) { m.title = std::string(21, 'x'); }},
      {"song length 0", [](compose::Module& m) { m.song_length = 0; }},
      {"odd loop start", [](compose::Module& m) { m.samples[0].loop_start_bytes = 21; }},
      {"loop past the end", [](compose::Module& m) { m.samples[0].loop_bytes = 82; }},
      {"volume above 64", [](compose::Module& m) { m.samples[0].volume = 65; }},
      {"finetune above 7", [](compose::Module& m) { m.samples[0].finetune = 8; }},
      {"sample number above 31", [](compose::Module& m) { m.patterns[0].rows[1][0].sample = 32; }},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh valid module, so an earlier fault cannot cause a later throw.
    compose::Module module = TwoPositionModule();
    c.spoil(module);
    EXPECT_THROW(compose::Serialise(module), std::invalid_argument) << c.what;
  }
}

TEST(ModuleWriterDamage, EachHelperBreaksWhatItSays) {
  const compose::Module module = compose::MinimalModule();
  const Bytes good = compose::Serialise(module, compose::Trailer{});

  const Bytes truncated = compose::TruncatedAt(good, 2000);
  EXPECT_EQ(truncated, Bytes(good.begin(), good.begin() + 2000));
  // A cut beyond the end leaves the file whole instead of extending it.
  EXPECT_EQ(compose::TruncatedAt(good, good.size() + 10), good);

  EXPECT_EQ(compose::HeaderOnly(good), Bytes(good.begin(), good.begin() + 1084));

  Bytes beyond = compose::WithOrderBeyondPatterns(good);
  ASSERT_EQ(beyond.size(), good.size());
  EXPECT_EQ(beyond[kOrderList], 1);  // song of one position: its only entry now names pattern 1
  // A file that held pattern 1 would need 1024 bytes more than this one has, trailer and all.
  EXPECT_LT(beyond.size(), compose::ModuleSize(module) + compose::kPatternBytes);
  // Putting back this one byte must restore the file exactly, which proves that the helper changed
  // nothing else.
  beyond[kOrderList] = good[kOrderList];
  EXPECT_EQ(beyond, good);

  // Equal seeds must give equal bytes, so that a failure on random input can be repeated.
  EXPECT_EQ(compose::RandomBytes(500, 1), compose::RandomBytes(500, 1));
  EXPECT_NE(compose::RandomBytes(500, 1), compose::RandomBytes(500, 2));
  EXPECT_EQ(compose::RandomBytes(500, 1).size(), 500u);
}

TEST(ModuleWriterMinimal, OneShortPatternAndOneLoopedTone) {
  const compose::Module module = compose::MinimalModule();
  const Bytes file = compose::Serialise(module);
  EXPECT_EQ(file.size(), 1084u + 1024 + 32);
  const compose::Sample& tone = module.samples[0];
  EXPECT_EQ(tone.loop_start_bytes, 0u);
  EXPECT_EQ(tone.loop_bytes, tone.data.size());
  EXPECT_EQ(module.patterns[0].rows[0][0].period, 428);
  // Effect 0xD breaks off the pattern at row 15, so 16 rows are played out of the 64 stored.
  EXPECT_EQ(module.patterns[0].rows[15][0].effect, 0xD);
}

// --- Played by libxmp --------------------------------------------------------------------

constexpr int kRenderRate_hz = 8000;

// A module as libxmp plays it: mono 16-bit at kRenderRate_hz, from the start to the first loop.
struct Playback {
  int load_status = 0;
  int total_time_ms = 0;
  int patterns = 0;
  // Counts the samples whose length is above zero, since a module lists its empty slots as well.
  int samples_with_data = 0;
  std::vector<std::int16_t> audio;
  // Stays false when the time limit ends the rendering before the song comes round.
  bool looped = false;
};

// Loads the file from memory and renders it frame by frame until libxmp reports a loop, stops, or
// max_seconds of audio are gathered. A file that fails to load leaves the other fields at their
// defaults, so callers check load_status first.
Playback Play(const Bytes& file, int max_seconds) {
  Playback playback;
  xmp_context context = xmp_create_context();
  playback.load_status =
      xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size()));
  if (playback.load_status == 0) {
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    playback.patterns = info.mod->pat;
    for (int i = 0; i < info.mod->smp; ++i) playback.samples_with_data += info.mod->xxs[i].len > 0;
    xmp_start_player(context, kRenderRate_hz, XMP_FORMAT_MONO);
    xmp_frame_info frame;
    // The limit is tested between frames, so the audio can run over it by part of a frame.
    while (playback.audio.size() < static_cast<std::size_t>(max_seconds * kRenderRate_hz) &&
           xmp_play_frame(context) == 0) {
      xmp_get_frame_info(context, &frame);
      playback.total_time_ms = frame.total_time;
      // The check comes before the append, so the frame that begins the second pass is left out
      // and the audio covers a single pass.
      if (frame.loop_count > 0) {
        playback.looped = true;
        break;
      }
      const auto* samples = static_cast<const std::int16_t*>(frame.buffer);
      // buffer_size counts bytes, and a mono 16-bit sample takes two, hence the halving.
      playback.audio.insert(playback.audio.end(), samples, samples + frame.buffer_size / 2);
    }
    // The player ends before its module is released, and the context goes last. After a failed
    // load there is neither player nor module, so just the context is freed.
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return playback;
}

double Rms(std::span<const std::int16_t> audio) {
  double sum = 0.0;
  for (std::int16_t value : audio) sum += static_cast<double>(value) * value;
  // An empty recording counts as silence instead of dividing by zero.
  return audio.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(audio.size()));
}

TEST(ModuleWriterMinimal, PlaysASteadyToneNearC4) {
  const Playback playback =
      Play(compose::Serialise(compose::MinimalModule(), compose::Trailer{}), 5);
  ASSERT_EQ(playback.load_status, 0);
  EXPECT_TRUE(playback.looped);
  // At the default speed of 6 ticks and tempo of 125, a tick lasts 20 ms and a row 120 ms.
  EXPECT_EQ(playback.total_time_ms, 16 * 120);
  const std::span<const std::int16_t> audio(playback.audio);
  ASSERT_GT(audio.size(), static_cast<std::size_t>(kRenderRate_hz));
  // 8287 bytes a second over a 32-byte wave: about 259 Hz, counted by rising zero crossings.
  const std::span<const std::int16_t> second = audio.subspan(1000, kRenderRate_hz);
  int rising = 0;
  for (std::size_t i = 1; i < second.size(); ++i) rising += second[i - 1] < 0 && second[i] >= 0;
  // A rising crossing happens once per cycle, so the count over one second is the frequency
  // itself.
  EXPECT_NEAR(rising, 259, 5);
  EXPECT_GT(Rms(second), 1000.0);
  // Compares the level from 0.125 s with that from 0.75 s, so a tone that fades or swells fails.
  EXPECT_NEAR(Rms(audio.subspan(1000, 2000)), Rms(audio.subspan(6000, 2000)), 200.0);
}

// --- The default music file, as the composer writes it -------------------------------------

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream-buffer iterators take the bytes as they are, without skipping whitespace. A file that
  // cannot be opened gives an empty result.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunComposer(const std::string& options, const std::filesystem::path& output) {
  // The quotes keep paths with spaces in one piece. The options stay unquoted, so an empty string
  // adds no argument.
  const std::string command = std::string("'") + WPINFO_COMPOSER + "' " + options + " '" +
                              WPINFO_SOURCE_DIR "/data/music/score.txt' '" + output.string() + "'";
  return std::system(command.c_str());
}

class ComposedModule : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const testing_support::ScratchDirectory scratch("composer");
    const std::filesystem::path path = scratch.path() / "composed.mod";
    ASSERT_EQ(RunComposer("", path), 0);
    // The bytes are read while the scratch directory is still in scope, so the tests need no file
    // on disk.
    file_ = new Bytes(ReadFile(path));
  }
  static void TearDownTestSuite() { delete file_; }
  static const Bytes& File() { return *file_; }

 private:
  static inline Bytes* file_ = nullptr;
};

TEST_F(ComposedModule, EndsWithTheTrailerOfAFreshFile) {
  ASSERT_GT(File().size(), compose::kHeaderBytes);
  EXPECT_EQ(Bytes(File().end() - 3, File().end()), Bytes({0x5E, 0x02, 0xFF}));
}

// The size that the header itself gives, read the way a player reads it.
TEST_F(ComposedModule, HeaderAccountsForEveryByteBeforeTheTrailer) {
  const Bytes& file = File();
  ASSERT_EQ(Bytes(file.begin() + kSignature, file.begin() + kSignature + 4),
            Bytes({'M', '.', 'K', '.'}));
  // The order list holds pattern numbers counted from 0, so the highest one plus 1 is the number
  // of stored patterns.
  const std::size_t patterns =
      *std::max_element(file.begin() + kOrderList, file.begin() + kSignature) + 1u;
  std::size_t sample_bytes = 0;
  for (std::size_t s = 0; s < std::size_t{compose::kSamples}; ++s)
    sample_bytes += 2 * WordAt(file, kFirstSampleHeader + 30 * s + 22);
  EXPECT_EQ(file.size(), 1084 + patterns * 1024 + sample_bytes + 3);
  EXPECT_LT(file.size(), 300'000u);
}

TEST_F(ComposedModule, UsesTheEffectsOfItsStyle) {
  const Bytes& file = File();
  const std::size_t patterns =
      *std::max_element(file.begin() + kOrderList, file.begin() + kSignature) + 1u;
  std::set<int> effects;
  for (std::size_t cell = compose::PatternOffset(0); cell < compose::PatternOffset(patterns);
       cell += 4) {
    // The high nibble of this byte belongs to the sample number and must be masked off.
    const int effect = file[cell + 2] & 0x0F;
    // Effect 0 with parameter 0 means no effect, while effect 0 with another parameter is an
    // arpeggio and counts.
    if (effect != 0 || file[cell + 3] != 0) effects.insert(effect);
  }
  const struct {
    const char* what;
    std::set<int> any_of;
  } wanted[] = {
      {"arpeggio", {0x0}}, {"portamento", {0x1, 0x2, 0x3}},
      {"vibrato", {0x4}},  {"volume slide", {0xA}},
      {"speed", {0xF}},    {"pattern break or position jump", {0xB, 0xD}},
  };
  for (const auto& effect : wanted) {
    EXPECT_TRUE(std::any_of(effect.any_of.begin(), effect.any_of.end(), [&](int e) {
      return effects.contains(e);
    })) << effect.what;
  }
}

TEST_F(ComposedModule, PlaysForTwoAndAHalfMinutesBeforeItLoops) {
  const Playback playback = Play(File(), 300);
  ASSERT_EQ(playback.load_status, 0);
  EXPECT_GE(playback.total_time_ms, 150'000);
  EXPECT_EQ(playback.samples_with_data, 7);
  ASSERT_TRUE(playback.looped);
  // Each sample stands for 1/8000 s, so 1,200,000 of them make 150,000 ms.
  const double played_ms = 1000.0 * static_cast<double>(playback.audio.size()) / kRenderRate_hz;
  EXPECT_NEAR(played_ms, playback.total_time_ms, 100.0);
  // No silent stretch anywhere: each second has sound in it.
  const std::span<const std::int16_t> audio(playback.audio);
  // Whole seconds are tested; a shorter remainder at the end is left out.
  for (std::size_t start = 0; start + kRenderRate_hz <= audio.size(); start += kRenderRate_hz) {
    EXPECT_GT(Rms(audio.subspan(start, kRenderRate_hz)), 300.0)
        << "second " << start / kRenderRate_hz;
  }
}

// After the intro the song drops to a quiet part somewhere past its first
// minute and builds back up to full strength after it.
TEST_F(ComposedModule, HasAQuietPartAndBuildsBackUpAfterIt) {
  const Playback playback = Play(File(), 300);
  ASSERT_EQ(playback.load_status, 0);
  const std::span<const std::int16_t> audio(playback.audio);
  // 3.84 s is 32 rows of 120 ms, or 30720 samples.
  const auto half_pattern = static_cast<std::size_t>(3.84 * kRenderRate_hz);
  std::vector<double> levels;  // from the end of the intro, half a pattern each
  for (std::size_t start = 2 * half_pattern; start + half_pattern <= audio.size();
       start += half_pattern) {
    levels.push_back(Rms(audio.subspan(start, half_pattern)));
  }
  ASSERT_GT(levels.size(), 20u);
  // Level 14 begins 16 half patterns into the song, at 16 * 3.84 = 61.44 s, so the search starts
  // past the first minute. The size check above keeps begin() + 14 in range.
  const auto quietest = std::min_element(levels.begin() + 14, levels.end());
  const double loudest_before = *std::max_element(levels.begin(), quietest);
  const double loudest_after = *std::max_element(quietest, levels.end());
  EXPECT_LT(*quietest, loudest_before / 2) << "pattern " << quietest - levels.begin() + 1;
  EXPECT_GT(loudest_after, 0.8 * loudest_before);
}

TEST_F(ComposedModule, TrailerChangesNothingThatIsPlayed) {
  const Bytes& file = File();
  const Bytes without_trailer(file.begin(), file.end() - 3);
  Bytes with_device = file;
  with_device.back() = 7;
  const Playback reference = Play(without_trailer, 20);
  ASSERT_EQ(reference.load_status, 0);
  // The cast gives both pointers the same type, without which the list's element type could not be
  // deduced.
  for (const Bytes* variant : {&file, static_cast<const Bytes*>(&with_device)}) {
    const Playback playback = Play(*variant, 20);
    ASSERT_EQ(playback.load_status, 0);
    EXPECT_EQ(playback.total_time_ms, reference.total_time_ms);
    EXPECT_EQ(playback.patterns, reference.patterns);
    EXPECT_EQ(playback.audio, reference.audio);
  }
}

TEST(ComposerIfMissing, KeepsAnExistingFileAndMakesAMissingOne) {
  const testing_support::ScratchDirectory scratch("composer");
  const std::filesystem::path path = scratch.path() / "if_missing.mod";
  ASSERT_EQ(RunComposer("--if-missing", path), 0);
  Bytes made = ReadFile(path);
  ASSERT_GT(made.size(), compose::kHeaderBytes);
  EXPECT_EQ(made.back(), 0xFF);

  made.back() = 1;  // a device the user chose
  // The temporary stream is flushed and closed at the end of this statement, before the composer
  // looks at the file.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(made.data()), static_cast<std::streamsize>(made.size()));
  ASSERT_EQ(RunComposer("--if-missing", path), 0);
  EXPECT_EQ(ReadFile(path), made);

  // Without the option the file is written anew, so the device byte of 1 gives way to 0xFF.
  ASSERT_EQ(RunComposer("", path), 0);
  EXPECT_EQ(ReadFile(path).back(), 0xFF);
}

}  // namespace
