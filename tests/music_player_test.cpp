#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "compose/module_writer.h"
#include "core/program.h"
#include "frame/startup.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"
#include "platform/music/player.h"
#include "platform/pc.h"
#include "sound/protracker.h"
#include "support/device_signal.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
namespace pc = platform::pc;
using platform::music::Device;
using platform::music::DeviceEmulation;
using platform::music::LoadedModule;
using platform::music::ModuleOptions;

constexpr int kOutputRateHz = 48000;
constexpr int kMixRateHz = pc::kMixingRateHz;
constexpr ModuleOptions kFullVolume{.volumes = {255, 255, 255, 255}};

std::vector<std::uint8_t> WithTrailer(const compose::Module& module,
                                      std::uint8_t device = pc::kNoDevice) {
  return compose::Serialise(module, compose::Trailer{.sound_device = device});
}

// Four channels of bright square waves, a chord that holds for the whole pattern.
compose::Module ChordModule() {
  compose::Module module = compose::MinimalModule();
  compose::Sample& square = module.samples[0];
  square.data.assign(32, 0);
  for (std::size_t i = 0; i < square.data.size(); ++i) square.data[i] = i < 16 ? 90 : -90;
  auto& row = module.patterns[0].rows[0];
  const int semitones[] = {12, 16, 19, 24};
  for (std::size_t channel = 0; channel < compose::kChannels; ++channel) {
    row[channel] = compose::Note{.period = compose::PeriodOf(semitones[channel]), .sample = 1};
  }
  return module;
}

// The MinimalModule's tone on one channel only.
compose::Module OneChannelModule(std::size_t channel) {
  compose::Module module = compose::MinimalModule();
  std::swap(module.patterns[0].rows[0][0], module.patterns[0].rows[0][channel]);
  return module;
}

std::vector<std::int8_t> Mix(platform::music::ModuleEngine& engine, std::size_t samples) {
  std::vector<std::int8_t> mixed(samples);
  engine.Render(mixed);
  return mixed;
}

int Peak(std::span<const std::int8_t> samples) {
  int peak = 0;
  for (std::int8_t sample : samples) peak = std::max(peak, std::abs(int{sample}));
  return peak;
}

double Rms(std::span<const float> samples) {
  double sum = 0;
  for (float sample : samples) sum += double{sample} * sample;
  return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1)));
}

// The amplitude of one frequency in the signal (a single DFT bin, Goertzel).
double AmplitudeAt(std::span<const float> samples, double frequency_hz, int rate_hz) {
  const double w = 2 * std::numbers::pi * frequency_hz / rate_hz;
  double re = 0, im = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i);
    re += samples[i] * std::cos(w * t);
    im -= samples[i] * std::sin(w * t);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(samples.size());
}

// --- The module check ---

struct FileCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint16_t status;
};

std::vector<FileCase> FileCases() {
  const compose::Module module = ChordModule();
  const std::vector<std::uint8_t> good = WithTrailer(module);
  const std::size_t samples_at = compose::SampleDataOffset(module);
  const std::size_t module_end = compose::ModuleSize(module);
  std::vector<std::uint8_t> text(3000, 'x');
  return {
      {"with_trailer", good, 0},
      {"without_trailer", compose::Serialise(module), 0},
      {"last_sample_byte_missing", compose::TruncatedAt(good, module_end - 1), 1},
      {"cut_in_the_samples", compose::TruncatedAt(good, samples_at + 4), 1},
      {"cut_in_the_patterns", compose::TruncatedAt(good, compose::kHeaderBytes + 512), 1},
      {"header_only", compose::HeaderOnly(good), 1},
      {"cut_in_the_header", compose::TruncatedAt(good, 600), 1},
      {"order_beyond_the_patterns", compose::WithOrderBeyondPatterns(good), 1},
      {"random_bytes", compose::RandomBytes(5000, 7), 1},
      {"plain_text", text, 1},
      {"empty", {}, 1},
  };
}

void PrintTo(const FileCase& file, std::ostream* out) { *out << file.name; }

class ModuleFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(ModuleFiles, GiveTheirStartStatus) {
  const FileCase& file = GetParam();
  const testing_support::ScratchDirectory directory("music");
  const fs::path path = directory.MusicFile();
  testing_support::WriteBytes(path, file.bytes);
  const LoadedModule loaded = platform::music::LoadModuleFile(path.string(), kFullVolume);
  EXPECT_EQ(loaded.status, file.status);
  EXPECT_EQ(loaded.engine != nullptr, file.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Statuses, ModuleFiles, ::testing::ValuesIn(FileCases()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ModuleFile, MissingOrNotAFileCannotBeOpened) {
  const testing_support::ScratchDirectory directory("music");
  EXPECT_EQ(
      platform::music::LoadModuleFile((directory.path() / "WP_INFO.MOD").string(), kFullVolume)
          .status,
      1);
  EXPECT_EQ(platform::music::LoadModuleFile(directory.path().string(), kFullVolume).status, 1);
}

// A FIFO would hold the open until some process wrote to it.
TEST(ModuleFile, AFifoIsNoModuleAndIsNotWaitedFor) {
  const testing_support::ScratchDirectory directory("music");
  const fs::path path = directory.path() / "WP_INFO.MOD";
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  EXPECT_EQ(platform::music::LoadModuleFile(path.string(), kFullVolume).status, 1);
}

TEST(ModuleFile, AHugeFileIsRefusedForWantOfMemoryAtOnce) {
  const testing_support::ScratchDirectory directory("music");
  const fs::path path = directory.path() / "WP_INFO.MOD";
  std::ofstream(path).put('x');
  fs::resize_file(path, 100u << 20);  // sparse: nothing to write, all to read
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::music::LoadModuleFile(path.string(), kFullVolume).status, 4);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ProTrackerLayout, CountsEveryOrderEntryAndTheSamples) {
  compose::Module module = ChordModule();
  module.patterns.resize(3);
  module.order[0] = 0;
  module.order[100] = 2;  // past the song's length: still stored in the file
  const std::vector<std::uint8_t> file = WithTrailer(module);
  const auto layout = module_layout::ReadProTrackerLayout(file);
  EXPECT_EQ(layout.kind, module_layout::ProTrackerLayout::Kind::kComplete);
  EXPECT_EQ(layout.pattern_count, 3u);
  EXPECT_EQ(layout.module_bytes, compose::ModuleSize(module));
  EXPECT_EQ(layout.module_bytes, file.size() - 3);
}

struct SignatureCase {
  const char* signature;
  std::size_t channels;  // 0: no layout of the family
};

class ProTrackerSignature : public testing::TestWithParam<SignatureCase> {};

// FLT8 keeps its eight channels in two patterns of four, a layout of its own.
TEST_P(ProTrackerSignature, NamesTheChannels) {
  std::vector<std::uint8_t> file = compose::Serialise(ChordModule());
  std::copy_n(GetParam().signature, 4, file.begin() + 1080);
  const auto layout = module_layout::ReadProTrackerLayout(file);
  if (GetParam().channels == 0) {
    EXPECT_EQ(layout.kind, module_layout::ProTrackerLayout::Kind::kOther);
  } else {
    EXPECT_NE(layout.kind, module_layout::ProTrackerLayout::Kind::kOther);
    EXPECT_EQ(layout.pattern_bytes, 64 * 4 * GetParam().channels);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ProTrackerSignature,
    testing::Values(SignatureCase{"M.K.", 4}, SignatureCase{"M!K!", 4}, SignatureCase{"M&K!", 4},
                    SignatureCase{"FLT4", 4}, SignatureCase{"4CHN", 4}, SignatureCase{"1CHN", 1},
                    SignatureCase{"6CHN", 6}, SignatureCase{"8CHN", 8}, SignatureCase{"CD81", 8},
                    SignatureCase{"OKTA", 8}, SignatureCase{"OCTA", 8}, SignatureCase{"12CH", 12},
                    SignatureCase{"32CH", 32}, SignatureCase{"0CHN", 0}, SignatureCase{"33CH", 0},
                    SignatureCase{"FLT8", 0}, SignatureCase{"xxxx", 0}),
    [](const auto& param_info) {
      std::string name = std::to_string(param_info.index) + "_";
      for (const char c : std::string_view(param_info.param.signature, 4))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The layouts of the family other than ProTracker's own: each known to the end of
// its last sample, and played from the module's bytes alone.
struct OtherLayoutCase {
  const char* name;
  std::vector<std::uint8_t> (*convert)(std::span<const std::uint8_t> file);
};

void PrintTo(const OtherLayoutCase& c, std::ostream* out) { *out << c.name; }

class OtherLayout : public testing::TestWithParam<OtherLayoutCase> {};

TEST_P(OtherLayout, EndsWhereItsSamplesEndAndPlays) {
  const std::vector<std::uint8_t> file = GetParam().convert(WithTrailer(ChordModule()));
  const auto layout = module_layout::ReadProTrackerLayout(file);
  EXPECT_EQ(layout.kind, module_layout::ProTrackerLayout::Kind::kComplete);
  EXPECT_EQ(layout.module_bytes, file.size() - 3);
  EXPECT_EQ(module_layout::ReadProTrackerLayout(std::span(file).first(file.size() - 4)).kind,
            module_layout::ProTrackerLayout::Kind::kTruncated);
  LoadedModule loaded = platform::music::LoadModuleBytes(file, kFullVolume);
  ASSERT_TRUE(loaded.engine) << "status " << loaded.status;
  EXPECT_GT(Peak(Mix(*loaded.engine, kMixRateHz / 4)), 20);
}

INSTANTIATE_TEST_SUITE_P(Layouts, OtherLayout,
                         testing::Values(OtherLayoutCase{"six_channels",
                                                         [](std::span<const std::uint8_t> f) {
                                                           return compose::WithChannels(f, 6);
                                                         }},
                                         OtherLayoutCase{"eight_channels",
                                                         [](std::span<const std::uint8_t> f) {
                                                           return compose::WithChannels(f, 8);
                                                         }},
                                         OtherLayoutCase{"twelve_channels",
                                                         [](std::span<const std::uint8_t> f) {
                                                           return compose::WithChannels(f, 12);
                                                         }},
                                         OtherLayoutCase{"fifteen_instruments",
                                                         &compose::WithFifteenInstruments}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- The mixer ---

std::vector<std::int8_t> MixFile(std::span<const std::uint8_t> file, const ModuleOptions& options,
                                 std::size_t samples) {
  LoadedModule loaded = platform::music::LoadModuleBytes(file, options);
  if (!loaded.engine) return {};
  return Mix(*loaded.engine, samples);
}

TEST(Mixer, TheTrailerAndWhatFollowsNeverReachTheMixer) {
  const compose::Module module = ChordModule();
  const auto reference = MixFile(compose::Serialise(module), kFullVolume, kMixRateHz);
  ASSERT_GT(Peak(reference), 20);
  std::vector<std::uint8_t> with_junk = WithTrailer(module, pc::kSoundBlaster);
  const auto junk = compose::RandomBytes(4000, 3);
  with_junk.insert(with_junk.end(), junk.begin(), junk.end());
  for (const auto& file :
       {WithTrailer(module, pc::kNoDevice), WithTrailer(module, pc::kPcSpeaker), with_junk}) {
    EXPECT_EQ(MixFile(file, kFullVolume, kMixRateHz), reference);
  }
}

TEST(Mixer, VolumesScaleEachChannelAndZeroIsSilence) {
  for (std::size_t channel = 0; channel < compose::kChannels; ++channel) {
    SCOPED_TRACE(channel);
    const auto file = WithTrailer(OneChannelModule(channel));
    ModuleOptions options;
    EXPECT_EQ(Peak(MixFile(file, options, 8192)), 0) << "volumes never set";
    options.volumes = {255, 255, 255, 255};
    const int full = Peak(MixFile(file, options, 8192));
    EXPECT_GT(full, 10);
    options.volumes[channel] = 128;
    const int half = Peak(MixFile(file, options, 8192));
    EXPECT_NEAR(half, full / 2.0, full * 0.15);
    options.volumes = {255, 255, 255, 255};
    options.volumes[channel] = 0;
    EXPECT_EQ(Peak(MixFile(file, options, 8192)), 0) << "only this channel plays";
  }
}

TEST(Mixer, VolumeSetWhilePlayingTakesEffect) {
  LoadedModule loaded = platform::music::LoadModuleBytes(WithTrailer(ChordModule()), kFullVolume);
  ASSERT_TRUE(loaded.engine);
  EXPECT_GT(Peak(Mix(*loaded.engine, 4096)), 20);
  loaded.engine->SetVolumes({0, 0, 0, 0});
  Mix(*loaded.engine, 512);  // what was already under way
  EXPECT_EQ(Peak(Mix(*loaded.engine, 4096)), 0);
}

TEST(Mixer, TheSongRepeatsInModeFourAndEndsOtherwise) {
  // 16 rows at speed 6 and 125 BPM: 1.92 s a time through.
  const auto file = WithTrailer(compose::MinimalModule());
  const std::size_t song = static_cast<std::size_t>(1.92 * kMixRateHz);
  for (bool repeat : {true, false}) {
    SCOPED_TRACE(repeat);
    ModuleOptions options = kFullVolume;
    options.repeat = repeat;
    LoadedModule loaded = platform::music::LoadModuleBytes(file, options);
    ASSERT_TRUE(loaded.engine);
    EXPECT_GT(Peak(Mix(*loaded.engine, song / 2)), 10);
    Mix(*loaded.engine, song);
    const auto later = Mix(*loaded.engine, 2 * song);
    EXPECT_EQ(Peak(later) > 10, repeat);
    if (repeat) {
      EXPECT_GE(loaded.engine->LoopCount(), 2);
    }
  }
}

// Position 0 plays the tone, position 1 stops it; the restart byte names position 1.
// Mode 4 goes on from the first position, so the tone comes back; a jump of the
// module's own is still played as written.
TEST(Mixer, ModeFourRepeatsFromTheFirstPositionWhateverTheRestartByte) {
  compose::Module module = compose::MinimalModule();
  compose::Pattern silent;
  silent.rows[0][0] = compose::Note{.effect = 0xC, .parameter = 0};  // volume 0
  silent.rows[15][0] = compose::Note{.effect = 0xD};
  module.patterns.push_back(silent);
  module.order[1] = 1;
  module.song_length = 2;
  module.restart = 1;
  const std::size_t pattern = static_cast<std::size_t>(1.92 * kMixRateHz);
  const std::size_t margin = pattern / 8;
  const auto heard_in_third_pattern = [&](const compose::Module& played) {
    LoadedModule loaded = platform::music::LoadModuleBytes(WithTrailer(played), kFullVolume);
    EXPECT_TRUE(loaded.engine);
    if (!loaded.engine) return 0;
    Mix(*loaded.engine, 2 * pattern + margin);
    return Peak(Mix(*loaded.engine, pattern - 2 * margin));
  };
  EXPECT_GT(heard_in_third_pattern(module), 10) << "the repeat started at the restart position";

  module.patterns[0].rows[15][0] = compose::Note{.effect = 0xB, .parameter = 1};  // jump to 1
  module.patterns[1].rows[15][0] = compose::Note{.effect = 0xB, .parameter = 1};  // and stay
  EXPECT_EQ(heard_in_third_pattern(module), 0) << "the module's own jump was not played";
}

TEST(Mixer, VolumeSlidesCanBeIgnored) {
  compose::Module module = compose::MinimalModule();
  for (std::size_t row = 1; row < 15; ++row) module.patterns[0].rows[row][0].effect = 0xA;
  for (std::size_t row = 1; row < 15; ++row) module.patterns[0].rows[row][0].parameter = 0x0F;
  const auto file = WithTrailer(module);
  ModuleOptions options = kFullVolume;
  const std::size_t row = static_cast<std::size_t>(0.12 * kMixRateHz);
  auto sliding = MixFile(file, options, 10 * row);
  options.ignore_volume_slides = true;
  auto steady = MixFile(file, options, 10 * row);
  const auto last_rows = [&](const std::vector<std::int8_t>& mixed) {
    return Peak(std::span(mixed).last(2 * row));
  };
  EXPECT_EQ(last_rows(sliding), 0) << "slid down to silence";
  EXPECT_GT(last_rows(steady), 10);
}

// --- The devices ---

using testing_support::Decibels;
using testing_support::Spectrum;

const Device kDevices[] = {Device::kPcSpeaker, Device::kCovox, Device::kSoundBlaster};

std::string DeviceName(Device device) {
  return device == Device::kPcSpeaker ? "pc_speaker"
         : device == Device::kCovox   ? "covox"
                                      : "sound_blaster";
}

using testing_support::Heard;
using testing_support::MixRateOf;
using testing_support::Sine;
using testing_support::Through;
using testing_support::Wave;

Wave Constant(int level) {
  return [level](std::size_t) { return static_cast<std::int8_t>(level); };
}

// A full-scale square wave, `half_period` mixed samples up and as many down.
Wave Square(std::size_t half_period) {
  return [half_period](std::size_t i) {
    return static_cast<std::int8_t>(i / half_period % 2 == 0 ? 127 : -128);
  };
}

struct ToneCase {
  Device device;
  int cycles;  // per 16 mixed samples: 1 is about 1 kHz, 3 about 3 kHz
  int output_rate_hz;
};

void PrintTo(const ToneCase& tone, std::ostream* out) {
  *out << DeviceName(tone.device) << " " << tone.cycles << "/16 at " << tone.output_rate_hz
       << " Hz";
}

class PureTone : public ::testing::TestWithParam<ToneCase> {};

// A hold shown at 48 kHz without band-limiting folds its images at 3 x 16,384
// +- f back to 1,152 -+ f Hz, 30 dB or less under the tone. The band-limited
// steps keep what folds back about 90 dB down over the whole audible band: a
// window or a kernel any weaker lets it through. So they do at every output
// rate the emulation runs at: at 32 kHz the hold's first image would fold back
// from the steps' transition band, 52 dB under the tone.
TEST_P(PureTone, EverySpurToTwentyKilohertzIsAtLeast88dBUnderTheTone) {
  const auto [device, cycles, output_rate_hz] = GetParam();
  const testing_support::ToneAndSpur heard =
      testing_support::PureToneThrough(device, cycles, output_rate_hz);
  EXPECT_LE(heard.SpurDbc(), -88) << "spur at " << heard.spur_hz << " Hz";
}

std::vector<ToneCase> ToneCases() {
  std::vector<ToneCase> cases;
  for (int rate_hz : {platform::music::kLowestOutputRateHz, platform::music::kPreferredOutputRateHz,
                      platform::music::kHighestOutputRateHz}) {
    for (Device device : kDevices) {
      for (int cycles : {1, 3}) cases.push_back({device, cycles, rate_hz});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Devices, PureTone, ::testing::ValuesIn(ToneCases()),
                         [](const ::testing::TestParamInfo<ToneCase>& param_info) {
                           return DeviceName(param_info.param.device) + "_" +
                                  std::to_string(param_info.param.cycles) + "_in_16_at_" +
                                  std::to_string(param_info.param.output_rate_hz) + "hz";
                         });

// Silence is a train of half-width pulses: on a line of -1 and +1 its
// fundamental is 4/pi, and the cone's fourth order takes it down by
// (16,572 / 4,300)^4, 47 dB: about -62 dB under full scale at the output.
TEST(PcSpeaker, ItsCarrierWhinesAtThePulseRateAtTheConesLevel) {
  const double carrier_hz = MixRateOf(Device::kPcSpeaker);
  const Spectrum spectrum = Heard(Device::kPcSpeaker, Constant(0));
  const double cone = 1 / std::sqrt(1 + std::pow(carrier_hz / 4300, 8));
  const double expected =
      DeviceEmulation::OutputLevel(Device::kPcSpeaker) * 4 / std::numbers::pi * cone;
  const double carrier = spectrum.AmplitudeNear(carrier_hz, spectrum.LobeHz());
  EXPECT_NEAR(Decibels(carrier / expected), 0, 1);
  EXPECT_LT(Decibels(carrier), -55);
  for (Device card : {Device::kCovox, Device::kSoundBlaster}) {
    EXPECT_LT(Heard(card, Constant(0)).AmplitudeNear(carrier_hz, 100), 1e-6) << DeviceName(card);
  }
}

// The speaker's line rests low; when the pulses begin, their mean rises to the
// middle: a start is a step up from rest, nothing heard before the first pulse.
TEST(PcSpeaker, AStartIsAStepUpFromRest) {
  const auto output = Through(Device::kPcSpeaker, Constant(0), kOutputRateHz / 100);
  const std::size_t before_first_pulse = platform::music::BandLimitedSteps::kLatency - 2;
  for (std::size_t i = 0; i < before_first_pulse; ++i) EXPECT_LT(std::abs(output[i]), 1e-3f) << i;
  const auto first_heard = std::find_if(output.begin(), output.end(),
                                        [](float sample) { return std::abs(sample) > 0.01f; });
  ASSERT_NE(first_heard, output.end());
  EXPECT_GT(*first_heard, 0) << "at sample " << first_heard - output.begin();
}

TEST(Devices, TheSpeakerIsClearlyQuieterThanTheCardsWhichPlayAlike) {
  std::map<Device, double> tone;
  for (Device device : kDevices) {
    tone[device] = Heard(device, Sine(1)).AmplitudeNear(MixRateOf(device) / 16.0, 5);
  }
  EXPECT_NEAR(Decibels(tone[Device::kSoundBlaster] / tone[Device::kCovox]), 0, 1);
  for (Device card : {Device::kCovox, Device::kSoundBlaster}) {
    const double speaker = Decibels(tone[Device::kPcSpeaker] / tone[card]);
    EXPECT_LE(speaker, -9) << DeviceName(card);
    EXPECT_GE(speaker, -18) << DeviceName(card);
  }
}

// The speaker's high-pass lets each edge of a slow square through whole: it
// swings to nearly twice the square's own level.
TEST(Devices, AFullScaleSquareIsNotClippedOnAnyDevice) {
  for (Device device : kDevices) {
    for (std::size_t half_period : {1u, 8u, 200u}) {
      const auto output = Through(device, Square(half_period), kOutputRateHz / 2);
      float peak = 0;
      for (float sample : output) peak = std::max(peak, std::abs(sample));
      EXPECT_LT(peak, 0.95f) << DeviceName(device) << ", half period " << half_period;
    }
  }
}

struct LevelsCase {
  Device device;
  std::size_t levels;
  double lowest, highest;
};

// The mixer and the device take one rate: the one asked for where libxmp can mix
// at it, else 16,384 Hz; the speaker's as its timer divides its clock.
TEST(Devices, TakeTheRateTheMixerCanMixAt) {
  struct Case {
    Device device;
    int requested_hz;
    int expected_hz;
  };
  for (const Case& rate :
       {Case{Device::kCovox, 22050, 22050}, Case{Device::kCovox, 0, 16384},
        Case{Device::kSoundBlaster, 96000, 16384}, Case{Device::kPcSpeaker, 16384, 16572},
        Case{Device::kPcSpeaker, 0, 16572}, Case{Device::kPcSpeaker, 100000, 16572}}) {
    EXPECT_EQ(platform::music::DeviceMixingRateHz(rate.device, rate.requested_hz), rate.expected_hz)
        << rate.requested_hz;
  }
}

// The host's output rate where the emulation holds at it; elsewhere (a 22,050 Hz
// card would fold the hold's first image back, 768 kHz would outrun the
// speaker's steps) the preferred rate, which the host converts.
TEST(Devices, RunAtTheHostsRateOnlyWhereTheyHoldAtIt) {
  for (const auto& [host_hz, expected_hz] :
       {std::pair{22050, 48000}, std::pair{8000, 48000}, std::pair{0, 48000},
        std::pair{32000, 48000}, std::pair{44099, 48000}, std::pair{44100, 44100},
        std::pair{48000, 48000}, std::pair{88200, 88200}, std::pair{96000, 96000},
        std::pair{96001, 48000}, std::pair{192000, 48000}, std::pair{768000, 48000}}) {
    EXPECT_EQ(platform::music::EmulatedOutputRateHz(host_hz), expected_hz) << host_hz;
  }
}

// Each of the 256 port values held long enough to read its level off the
// device's own output, before the analogue filter.
TEST(Devices, ThePortGivesTheConvertersAllLevelsAndTheSpeakerItsPulseWidths) {
  const double widths = platform::music::PulseWidths(MixRateOf(Device::kPcSpeaker));
  EXPECT_EQ(widths, 72);
  const LevelsCase cases[] = {{Device::kCovox, 256, -1, 127 / 128.0},
                              {Device::kSoundBlaster, 256, -1, 127 / 128.0},
                              {Device::kPcSpeaker, 72, -1, 2 * 71 / widths - 1}};
  for (const LevelsCase& expected : cases) {
    std::set<long> steps;
    double lowest = 1, highest = -1;
    for (int value = -128; value < 128; ++value) {
      const auto held =
          Through(expected.device, Constant(value), 8192 + 64, DeviceEmulation::Stage::kHeld);
      double sum = 0;
      for (float sample : std::span(held).last(8192)) sum += sample;
      const double level = sum / 8192;
      steps.insert(std::lround(level * 512));  // finer than 1/128 and 2/72 apart
      lowest = std::min(lowest, level);
      highest = std::max(highest, level);
    }
    EXPECT_EQ(steps.size(), expected.levels) << DeviceName(expected.device);
    EXPECT_NEAR(lowest, expected.lowest, 2e-3) << DeviceName(expected.device);
    EXPECT_NEAR(highest, expected.highest, 2e-3) << DeviceName(expected.device);
  }
}

constexpr double kResponseAmplitude = 100;

// The analogue filters as the hardware had them, each after its hold's own
// droop: sin(x)/x towards the mixing rate on the converters; on the speaker,
// whose pulses end where the sample says, the droop of pulse-width modulation,
// 2 J1(x m) / (x m) at modulation depth m.
double ExpectedGain(Device device, double hz) {
  const double x = std::numbers::pi * hz / MixRateOf(device);
  switch (device) {
    case Device::kPcSpeaker: {
      const double xm = x * kResponseAmplitude / 128;
      const double widths = 2 * std::cyl_bessel_j(1.0, xm) / xm;
      const double low = std::pow(hz / 120, 4), high = std::pow(hz / 4300, 4);
      return widths * low / std::sqrt(1 + low * low) / std::sqrt(1 + high * high);
    }
    case Device::kCovox:
      return std::sin(x) / x / (1 + (hz / 9000) * (hz / 9000));  // two RC stages
    case Device::kSoundBlaster:
      return std::sin(x) / x / std::sqrt(1 + std::pow(hz / 4000, 4));
  }
  return 0;
}

struct ResponseCase {
  Device device;
  double frequency_hz;
};

void PrintTo(const ResponseCase& response, std::ostream* out) {
  *out << DeviceName(response.device) << " at " << response.frequency_hz << " Hz";
}

class DeviceResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(DeviceResponse, FollowsTheDevicesAnalogueFilter) {
  const auto [device, frequency_hz] = GetParam();
  const int mix_rate_hz = MixRateOf(device);
  auto sine = [&](std::size_t i) {
    return static_cast<std::int8_t>(
        std::lround(kResponseAmplitude * std::sin(2 * std::numbers::pi * frequency_hz *
                                                  static_cast<double>(i) / mix_rate_hz)));
  };
  const auto output = Through(device, sine, kOutputRateHz);
  const auto settled = std::span(output).last(kOutputRateHz / 2);
  const double gain = AmplitudeAt(settled, frequency_hz, kOutputRateHz) /
                      (kResponseAmplitude / 128 * DeviceEmulation::OutputLevel(device));
  EXPECT_NEAR(Decibels(gain / ExpectedGain(device, frequency_hz)), 0, 0.5);
}

std::string ResponseName(const ::testing::TestParamInfo<ResponseCase>& param_info) {
  return DeviceName(param_info.param.device) + "_" +
         std::to_string(static_cast<int>(param_info.param.frequency_hz)) + "hz";
}

INSTANTIATE_TEST_SUITE_P(
    Filters, DeviceResponse,
    ::testing::Values(
        ResponseCase{Device::kPcSpeaker, 40}, ResponseCase{Device::kPcSpeaker, 80},
        ResponseCase{Device::kPcSpeaker, 1000}, ResponseCase{Device::kPcSpeaker, 6000},
        ResponseCase{Device::kPcSpeaker, 7500}, ResponseCase{Device::kSoundBlaster, 40},
        ResponseCase{Device::kSoundBlaster, 1000}, ResponseCase{Device::kSoundBlaster, 4000},
        ResponseCase{Device::kSoundBlaster, 7500}, ResponseCase{Device::kCovox, 40},
        ResponseCase{Device::kCovox, 1000}, ResponseCase{Device::kCovox, 4000},
        ResponseCase{Device::kCovox, 7500}),
    ResponseName);

// The hold's first image, at the mixing rate - f, is part of the converters'
// sound: only the hold's own droop and the analogue filter take it down.
TEST(Devices, TheConvertersKeepTheirHoldsFirstImage) {
  for (Device card : {Device::kCovox, Device::kSoundBlaster}) {
    const double tone_hz = MixRateOf(card) / 16.0, image_hz = MixRateOf(card) - tone_hz;
    const Spectrum spectrum = Heard(card, Sine(1));
    const double heard = spectrum.AmplitudeNear(image_hz, spectrum.LobeHz()) /
                         spectrum.AmplitudeNear(tone_hz, spectrum.LobeHz());
    const double expected = ExpectedGain(card, image_hz) / ExpectedGain(card, tone_hz);
    EXPECT_NEAR(Decibels(heard / expected), 0, 1) << DeviceName(card);
  }
}

// The mean power above `cutoff_hz`, split off by an eighth-order high-pass.
double PowerAbove(std::span<const float> samples, double cutoff_hz) {
  std::vector<platform::music::Biquad> high_pass;
  for (double q : {0.51, 0.60, 0.90, 2.56}) {
    high_pass.push_back(platform::music::Biquad::HighPass(cutoff_hz, q, kOutputRateHz));
  }
  double power = 0;
  for (float sample : samples) {
    for (auto& section : high_pass) sample = section.Process(sample);
    power += double{sample} * sample;
  }
  return power / static_cast<double>(samples.size());
}

TEST(Devices, MusicThroughEachDeviceIsAudibleAndTheCovoxIsBrightest) {
  std::map<Device, std::vector<float>> heard;
  for (Device device : kDevices) {
    ModuleOptions options = kFullVolume;
    options.mixing_rate_hz = MixRateOf(device);
    LoadedModule loaded = platform::music::LoadModuleBytes(WithTrailer(ChordModule()), options);
    ASSERT_TRUE(loaded.engine);
    DeviceEmulation emulation(device, options.mixing_rate_hz, kOutputRateHz,
                              [&](std::span<std::int8_t> s) { loaded.engine->Render(s); });
    heard[device].resize(kOutputRateHz);
    emulation.Render(heard[device]);
    EXPECT_GT(Rms(heard[device]), 0.1 * DeviceEmulation::OutputLevel(device)) << DeviceName(device);
  }
  const double covox = PowerAbove(heard[Device::kCovox], 5000);
  EXPECT_GT(covox, 2 * PowerAbove(heard[Device::kSoundBlaster], 5000));
  EXPECT_GT(covox, 2 * PowerAbove(heard[Device::kPcSpeaker], 5000));
  EXPECT_NE(heard[Device::kSoundBlaster], heard[Device::kPcSpeaker]);
}

// --- The player, on SDL's disk or dummy output ---

class Player : public ::testing::Test {
 protected:
  void SetUp() override {
    module_path_ = directory_.MusicFile();
    testing_support::WriteBytes(module_path_, WithTrailer(ChordModule()));
    audio_path_ = directory_.path() / "audio.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", audio_path_.c_str(), 1);
    player_ = platform::music::MakeMusicPlayer();
  }
  void TearDown() override {
    player_.reset();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
  std::uint16_t Start(std::uint16_t device = pc::kCovox) {
    std::uint16_t status = 99;
    player_->Start(status, device, pc::kMixingRateHz, pc::kVolumeSlidesPlay,
                   pc::kRepeatFromFirstPosition, module_path_.string());
    return status;
  }
  std::vector<float> Heard() const { return testing_support::DiskAudioSamples(audio_path_); }
  // For checks that nothing comes: only a span of time can show that.
  static void Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // Waits until the output holds `count` samples; false when it stops short.
  bool HeardAtLeast(std::size_t count) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Heard().size() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // A tenth of a second of output, and more than the device's buffers can still hold
  // from before a pause.
  static constexpr std::size_t kSomeAudio = 48000 / 10;
  // More than the buffer that may have been filled, not yet written, when the music stopped.
  static constexpr std::size_t kOnItsWayOut = kSomeAudio / 2;

  testing_support::ScratchDirectory directory_{"music"};
  fs::path module_path_, audio_path_;
  std::unique_ptr<platform::MusicPlayer> player_;
};

// The stop silences the music at once; the output is closed behind it.
TEST_F(Player, PlaysOnTheHostsOutputUntilStopped) {
  player_->DetectDevices();
  player_->SetVolume(255, 255, 255, 255);
  ASSERT_EQ(Start(pc::kSoundBlaster), pc::kStartPlays);
  ASSERT_TRUE(HeardAtLeast(kSomeAudio));
  player_->Stop();
  const std::size_t stopped_at = Heard().size();
  player_.reset();
  const auto heard = Heard();
  EXPECT_GT(Rms(std::span(heard).first(stopped_at)), 0.05);
  const std::size_t on_its_way_out = std::min(stopped_at + kOnItsWayOut, heard.size());
  EXPECT_EQ(Rms(std::span(heard).subspan(on_its_way_out)), 0.0) << "silent after Stop returned";
  Wait(100);
  EXPECT_EQ(Heard().size(), heard.size()) << "nothing written once the player is gone";
}

TEST_F(Player, PausedItIsSilentAndGoesOnAfterwards) {
  player_->Pause(true);  // nothing plays: nothing happens
  player_->SetVolume(255, 255, 255, 255);
  ASSERT_EQ(Start(), pc::kStartPlays);
  ASSERT_TRUE(HeardAtLeast(kSomeAudio));
  player_->Pause(true);
  ASSERT_TRUE(HeardAtLeast(Heard().size() + kSomeAudio));  // what was on its way out
  const std::size_t paused_at = Heard().size();
  ASSERT_TRUE(HeardAtLeast(paused_at + kSomeAudio));
  const auto heard = Heard();
  EXPECT_EQ(Rms(std::span(heard).subspan(paused_at)), 0.0);
  player_->Pause(false);
  ASSERT_TRUE(HeardAtLeast(heard.size() + kSomeAudio));
  const auto resumed = Heard();
  EXPECT_GT(Rms(std::span(resumed).subspan(heard.size())), 0.05);
  player_->Stop();
}

TEST_F(Player, WithoutVolumesItPlaysSilently) {
  player_->DetectDevices();
  ASSERT_EQ(Start(), pc::kStartPlays);
  ASSERT_TRUE(HeardAtLeast(kSomeAudio));
  player_->Stop();
  const auto heard = Heard();
  EXPECT_EQ(Rms(heard), 0.0);
}

TEST_F(Player, SaysWhenAModulePlaysAlreadyAndStartsAfterAStop) {
  player_->Stop();  // nothing plays: nothing happens
  player_->SetVolume(255, 255, 255, 255);
  EXPECT_EQ(Start(), pc::kStartPlays);  // never detected: tries the host's output anyway
  EXPECT_EQ(Start(), pc::kStartAlreadyPlaying);
  player_->Stop();
  player_->Stop();
  EXPECT_EQ(Start(pc::kPcSpeaker), pc::kStartPlays);
}

TEST_F(Player, LeavesTheBreakSignalsToTheProgram) {
  player_.reset();
  struct sigaction interrupt_before, terminate_before, interrupt_after, terminate_after;
  ::sigaction(SIGINT, nullptr, &interrupt_before);
  ::sigaction(SIGTERM, nullptr, &terminate_before);
  player_ = platform::music::MakeMusicPlayer();
  player_->DetectDevices();
  player_->SetVolume(255, 255, 255, 255);
  ASSERT_EQ(Start(), pc::kStartPlays);
  ASSERT_TRUE(HeardAtLeast(kSomeAudio));  // the output is open
  ::sigaction(SIGINT, nullptr, &interrupt_after);
  ::sigaction(SIGTERM, nullptr, &terminate_after);
  EXPECT_EQ(interrupt_after.sa_handler, interrupt_before.sa_handler);
  EXPECT_EQ(terminate_after.sa_handler, terminate_before.sa_handler);
}

// Where there is no sound card, ALSA complains on standard error: the user's terminal;
// SDL's disk output announces itself there. Neither shows, and standard error stays the
// program's all the while: the main thread may be writing its last words to it.
TEST_F(Player, WritesNothingToStandardErrorAndLeavesItAlone) {
  // alsa: no volume is set, so silent even where a card is.
  for (const char* driver : {"alsa", "disk"}) {
    SCOPED_TRACE(driver);
    player_.reset();
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    const fs::path captured = directory_.path() / "stderr.txt";
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    struct stat own {};
    ::fstat(file, &own);
    std::atomic<bool> done = false, moved = false;
    std::thread watch([&] {
      while (!done) {
        struct stat now {};
        if (::fstat(STDERR_FILENO, &now) != 0 || now.st_ino != own.st_ino ||
            now.st_dev != own.st_dev)
          moved = true;
      }
    });
    player_ = platform::music::MakeMusicPlayer();
    player_->DetectDevices();
    const std::uint16_t status = Start();
    player_->Stop();
    player_.reset();
    done = true;
    watch.join();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(moved) << "standard error was pointed elsewhere";
    std::ifstream written(captured);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "");
  }
}

TEST_F(Player, ABadFileStartsNothing) {
  testing_support::WriteBytes(directory_.MusicFile(),
                              compose::HeaderOnly(WithTrailer(ChordModule())));
  EXPECT_EQ(Start(), pc::kStartBadFile);
  EXPECT_EQ(Start(), pc::kStartBadFile) << "nothing was left playing";
  fs::remove(module_path_);
  EXPECT_EQ(Start(), pc::kStartBadFile);
}

TEST_F(Player, WithoutAnyAudioOutputTheSongStillStarts) {
  player_.reset();
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  player_ = platform::music::MakeMusicPlayer();
  player_->DetectDevices();
  player_->SetVolume(255, 255, 255, 255);
  EXPECT_EQ(Start(), pc::kStartPlays);
  EXPECT_EQ(Start(), pc::kStartAlreadyPlaying);
  Wait(50);
  player_->Stop();
  EXPECT_EQ(Start(), pc::kStartPlays);
}

}  // namespace

// --- The player under the program, on SDL's disk output ---

// The whole program on a headless machine, with the real player in place of the
// recording one, run in the machine's directory, where the player looks for the module.
class ProgramWithPlayer : public Player {
 protected:
  void SetUp() override {
    Player::SetUp();
    run_ = std::make_unique<testing_support::HeadlessProgram>();
    auto& machine = run_->machine;
    real_platform_ = std::make_unique<platform::Platform>(
        platform::Platform{machine.processor, machine.video, machine.keyboard, machine.files,
                           machine.console, *player_, machine.heap, machine.clock});
    program_ = std::make_unique<core::Program>(*real_platform_, *data::BuiltInSheet());
    previous_directory_ = fs::current_path();
    fs::current_path(machine.PathOf(""));
  }
  void TearDown() override {
    fs::current_path(previous_directory_);
    Player::TearDown();
  }
  void WriteModule(std::uint8_t device) {
    const auto bytes = WithTrailer(ChordModule(), device);
    std::ofstream(run_->machine.PathOf("WP_INFO.MOD"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Calls `at_wait[k]` at the k-th key wait, then gives it the k-th key batch.
  void RunWithWaits(std::vector<std::function<void()>> at_wait,
                    std::vector<std::vector<std::uint8_t>> batches) {
    std::size_t wait = 0;
    auto& keyboard = run_->machine.keyboard;
    keyboard.on_key_wait = [&] {
      if (!keyboard.keys.empty() || wait >= batches.size()) return;
      if (at_wait[wait]) at_wait[wait]();
      keyboard.keys.assign(batches[wait].begin(), batches[wait].end());
      ++wait;
    };
    frame::RunProgram(*program_);
    EXPECT_EQ(wait, batches.size());
  }
  // The audio written during the next `ms`: for what must stay silent or not come at all.
  std::vector<float> HeardDuring(int ms) const {
    const std::size_t before = Heard().size();
    Wait(ms);
    return HeardSince(before);
  }
  // The next `count` samples of audio, once they are written; fewer if they do not come.
  std::vector<float> NextAudio(std::size_t count) const {
    const std::size_t before = Heard().size();
    HeardAtLeast(before + count);
    return HeardSince(before);
  }
  void ExpectNothingOnceThePlayerIsGone() {
    player_.reset();
    const std::size_t closed_at = Heard().size();
    Wait(100);
    EXPECT_EQ(Heard().size(), closed_at);
  }
  std::vector<float> HeardSince(std::size_t before) const {
    const auto heard = Heard();
    return {heard.begin() + static_cast<std::ptrdiff_t>(std::min(before, heard.size())),
            heard.end()};
  }

  std::unique_ptr<testing_support::HeadlessProgram> run_;
  std::unique_ptr<platform::Platform> real_platform_;
  std::unique_ptr<core::Program> program_;
  fs::path previous_directory_;
};

TEST_F(ProgramWithPlayer, MusicPlaysAfterTheChoiceAndStopsOnF3AndAtTheEnd) {
  WriteModule(pc::kNoDevice);
  std::vector<float> under_dialog, after_choice, under_second_dialog, after_silence;
  std::size_t heard_at_end = 0;
  RunWithWaits({
                   [&] { under_dialog = HeardDuring(100); },         // the dialog at start-up
                   [&] { after_choice = NextAudio(kSomeAudio); },    // the view, music playing
                   [&] { under_second_dialog = HeardDuring(100); },  // F3's dialog
                   [&] {                                             // the view, silence chosen
                     after_silence = HeardDuring(100);
                     heard_at_end = Heard().size();
                   },
               },
               {{pc::kExtendedKey, pc::kDown, pc::kEnter},
                {pc::kExtendedKey, pc::kF3},
                {pc::kEsc},
                {pc::kEsc}});
  EXPECT_EQ(Rms(under_dialog), 0.0);
  EXPECT_GE(after_choice.size(), kSomeAudio);
  EXPECT_GT(Rms(after_choice), 0.2 * DeviceEmulation::OutputLevel(Device::kPcSpeaker));
  // The output is closed behind the stop: until then it may write silence.
  EXPECT_EQ(Rms(under_second_dialog), 0.0) << "F3 stops the music before the dialog";
  EXPECT_EQ(Rms(after_silence), 0.0);
  EXPECT_EQ(Rms(HeardSince(heard_at_end)), 0.0);
  ExpectNothingOnceThePlayerIsGone();
}

TEST_F(ProgramWithPlayer, EscAtTheKeyWaitStopsTheStoredDevicesMusic) {
  WriteModule(pc::kSoundBlaster);
  std::vector<float> playing;
  RunWithWaits({[&] { playing = NextAudio(kSomeAudio); }}, {{pc::kEsc}});
  EXPECT_GT(Rms(playing), 0.2 * DeviceEmulation::OutputLevel(Device::kSoundBlaster));
  const std::size_t at_end = Heard().size();
  EXPECT_EQ(Rms(HeardSince(at_end + kOnItsWayOut)), 0.0) << "silent after the program has ended";
  ExpectNothingOnceThePlayerIsGone();
}
