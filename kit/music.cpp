/*
 * Makes the pack's music file and makes sure that it can be played. A score is first composed into
 * module bytes; from there a module takes one path: its layout is read, the file with its trailer
 * is built and measured, the format is compared with those of the web page, and libxmp plays a
 * little of it. The cheap checks come before the playing, and the first refusal ends the work with
 * an empty result, save for the last check, which adds its fault and still returns the file.
 */
#include "kit/music.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <exception>

#include "compose/score.h"
#include "platform/pc.h"
#include "sound/protracker.h"

namespace kit {
namespace {

constexpr int kFramesPlayed = 50;  // a second of the song: its first rows and their effects

// The loaders of the page's libxmp (cmake/libxmp-lite-loaders.patch keeps only these), named
// as libxmp's format test names them. The full libxmp tries its loaders in the same order, so
// a module that it gives to one of these is the page's too.
constexpr std::array<std::string_view, 4> kLoadersEverywhere = {
    "Fast Tracker II", "Amiga Protracker/Compatible", "Impulse Tracker", "Scream Tracker 3"};
constexpr std::string_view kFormatsEverywhere =
    "the formats that play everywhere are XM, IT, S3M and MOD with 31 instruments";

// The reason that the page's player could not load `module`, which libxmp's test knows.
std::optional<std::string> NotEverywhere(std::span<const std::uint8_t> module) {
  xmp_test_info info;
  // Only the header test runs here, no full load. A module that the test does not know is left to
  // LibxmpRefuses, so that it gets one fault and not two.
  if (xmp_test_module_from_memory(module.data(), static_cast<long>(module.size()), &info) != 0)
    return std::nullopt;  // the load says why
  const std::string_view loader = info.type;
  if (std::find(kLoadersEverywhere.begin(), kLoadersEverywhere.end(), loader) !=
      kLoadersEverywhere.end())
    return std::nullopt;
  return "a module of the " + std::string(loader) +
         " kind plays on the desktop but not on the web page; " + std::string(kFormatsEverywhere);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ComposeScore(std::string_view score, Faults& faults) {
  try {
    return compose::Serialise(compose::ComposeModule(score));
  } catch (const compose::ScoreError& error) {
    const std::string what = error.what();
    // The error's text is cut after its first ": ", as the line goes into the fault's own field.
    faults.Add(kScoreFile, static_cast<std::size_t>(error.line()), 1,
               what.substr(what.find(": ") + 2));
  } catch (const std::exception& error) {
    faults.Add(kScoreFile, 1, 1, error.what());
  }
  return std::nullopt;
}

std::vector<std::uint8_t> ConvertMusic(std::span<const std::uint8_t> module,
                                       std::string_view source, std::uint16_t line_count,
                                       Faults& faults) {
  if (module_layout::ReadProTrackerLayout(module).kind ==
      module_layout::ProTrackerLayout::Kind::kTruncated) {
    faults.Add(source, 1, 1, "the ProTracker module ends before its last sample");
    return {};
  }
  std::vector<std::uint8_t> file = MusicFileFor(module, line_count);
  // Measured with signature and trailer, so a module that just fits the limit by itself can still
  // be refused here.
  if (file.size() > platform::pc::kMostModuleFileBytes) {
    faults.Add(source, 1, 1,
               "the music file would be " + std::to_string(file.size()) +
                   " bytes, over the viewer's load limit of " +
                   std::to_string(platform::pc::kMostModuleFileBytes));
    return {};
  }
  if (const auto refusal = NotEverywhere(module)) {
    faults.Add(source, 1, 1, *refusal);
    return {};
  }
  if (const auto refusal = LibxmpRefuses(module)) {
    faults.Add(source, 1, 1, "libxmp cannot play it: " + *refusal);
    return {};
  }
  // The viewer gives libxmp the module alone, but other players get the whole file.
  if (const auto refusal = LibxmpRefuses(file)) {
    faults.Add(source, 1, 1, "libxmp cannot play it with the trailer after it: " + *refusal);
  }
  return file;
}

std::vector<std::uint8_t> MusicFileFor(std::span<const std::uint8_t> module,
                                       std::uint16_t line_count) {
  const module_layout::ProTrackerLayout layout = module_layout::ReadProTrackerLayout(module);
  std::vector<std::uint8_t> file;
  if (layout.kind == module_layout::ProTrackerLayout::Kind::kComplete) {
    // Bytes after the module's own end are dropped, so the trailer follows directly on the last
    // sample.
    file.assign(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(layout.module_bytes));
  } else {
    file.assign(module.begin(), module.end());
    // The module's length, lowest byte first, then the signature: they mark where a module ends
    // whose layout gives no such answer.
    for (std::size_t byte = 0; byte < module_layout::kKitLengthBytes; ++byte)
      file.push_back(static_cast<std::uint8_t>(module.size() >> (8 * byte)));
    file.insert(file.end(), module_layout::kKitSignature.begin(),
                module_layout::kKitSignature.end());
  }
  // The line count, low byte first: 300 lines (012Ch) are written as 2Ch, 01h.
  file.push_back(static_cast<std::uint8_t>(line_count & 0xFF));
  file.push_back(static_cast<std::uint8_t>(line_count >> 8));
  file.push_back(platform::pc::kNoDevice);
  return file;
}

std::optional<std::string> LibxmpRefuses(std::span<const std::uint8_t> module) {
  const xmp_context context = xmp_create_context();
  std::optional<std::string> refusal;
  const int loaded =
      xmp_load_module_from_memory(context, module.data(), static_cast<long>(module.size()));
  if (loaded != 0) {
    // libxmp returns its error codes negated, hence the minus signs here and in the message.
    refusal = loaded == -XMP_ERROR_FORMAT
                  ? "not a module format that libxmp knows"
                  : "the module is damaged (libxmp error " + std::to_string(-loaded) + ")";
  } else {
    if (xmp_start_player(context, 44100, 0) != 0) {
      refusal = "the player does not start";
    } else {
      for (int frame = 0; frame < kFramesPlayed && !refusal; ++frame) {
        // Stops at the first frame that fails; a song that ends within these frames counts as
        // refused.
        if (xmp_play_frame(context) != 0) refusal = "the song ends at once";
      }
      // Undone in reverse order, each step only if its counterpart succeeded: end the player,
      // release the module, free the context.
      xmp_end_player(context);
    }
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return refusal;
}

}  // namespace kit
