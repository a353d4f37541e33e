/*
 * Free functions through which a caller holding just a core::Program reaches the platform's
 * player, without touching the platform itself.
 */
#pragma once
// The program's four calls into the music player.

#include <cstdint>
#include <string_view>

#include "core/program.h"

namespace sound {

void MusicStop(core::Program& program);
void MusicDetectDevices(core::Program& program);
void MusicSetVolume(core::Program& program, std::uint16_t volume1, std::uint16_t volume2,
                    std::uint16_t volume3, std::uint16_t volume4);
// file_name is a view, so its characters must stay alive during the call.
void MusicStart(core::Program& program, std::uint16_t& status, std::uint16_t device,
                std::uint16_t mixing_rate_hz, std::uint16_t volume_slide_switch,
                std::uint16_t end_of_song_mode, std::string_view file_name);

}  // namespace sound
