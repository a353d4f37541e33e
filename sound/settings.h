#pragma once
// The settings trailer: the last three bytes of WP_INFO.MOD hold the line
// count (16-bit little-endian) and the sound device.

#include <cstdint>

#include "core/program.h"

namespace sound {

inline constexpr char kMusicFileName[] = "WP_INFO.MOD";

// A device the trailer may hold: one of the player's, or none.
bool IsValidDevice(std::uint8_t device);

void LoadSettings(core::Program& program);
void SaveSettings(core::Program& program);

}  // namespace sound
