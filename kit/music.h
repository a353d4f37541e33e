#pragma once
// music.* or score.txt: the pack's module, checked as the viewer will play it, and the
// music file that WP_INFO.MOD becomes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/faults.h"

namespace kit {

inline constexpr std::string_view kScoreFile = "score.txt";

// A score for the project's composer, as a ProTracker module.
std::optional<std::vector<std::uint8_t>> ComposeScore(std::string_view score, Faults& faults);

// The music file for `module` (read from the pack's file `source`) and a text of
// `line_count` lines; a fault when the viewer could not play it.
std::vector<std::uint8_t> ConvertMusic(std::span<const std::uint8_t> module,
                                       std::string_view source, std::uint16_t line_count,
                                       Faults& faults);

// The module's bytes as WP_INFO.MOD holds them: a ProTracker module whose layout the
// viewer reads as it is, any other format with the kit's signature, then the trailer
// with the pack's line count and no device chosen.
std::vector<std::uint8_t> MusicFileFor(std::span<const std::uint8_t> module,
                                       std::uint16_t line_count);

// Whether libxmp loads `module` and plays its first frames; the reason when not.
std::optional<std::string> LibxmpRefuses(std::span<const std::uint8_t> module);

}  // namespace kit
