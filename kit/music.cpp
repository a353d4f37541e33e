#include "kit/music.h"

#include <xmp.h>

#include <exception>

#include "compose/score.h"
#include "platform/pc.h"
#include "sound/protracker.h"

namespace kit {
namespace {

constexpr int kFramesPlayed = 50;  // a second of the song: its first rows and their effects

}  // namespace

std::optional<std::vector<std::uint8_t>> ComposeScore(std::string_view score, Faults& faults) {
  try {
    return compose::Serialise(compose::ComposeModule(score));
  } catch (const compose::ScoreError& error) {
    const std::string what = error.what();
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
  if (const auto refusal = LibxmpRefuses(module)) {
    faults.Add(source, 1, 1, "libxmp cannot play it: " + *refusal);
    return {};
  }
  std::vector<std::uint8_t> file = MusicFileFor(module, line_count);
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
    file.assign(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(layout.module_bytes));
  } else {
    file.assign(module.begin(), module.end());
    for (std::size_t byte = 0; byte < module_layout::kKitLengthBytes; ++byte)
      file.push_back(static_cast<std::uint8_t>(module.size() >> (8 * byte)));
    file.insert(file.end(), module_layout::kKitSignature.begin(),
                module_layout::kKitSignature.end());
  }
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
    refusal = loaded == -XMP_ERROR_FORMAT
                  ? "not a module format that libxmp knows"
                  : "the module is damaged (libxmp error " + std::to_string(-loaded) + ")";
  } else {
    if (xmp_start_player(context, 44100, 0) != 0) {
      refusal = "the player does not start";
    } else {
      for (int frame = 0; frame < kFramesPlayed && !refusal; ++frame) {
        if (xmp_play_frame(context) != 0) refusal = "the song ends at once";
      }
      xmp_end_player(context);
    }
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return refusal;
}

}  // namespace kit
