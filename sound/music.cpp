/*
 * Hands each music request straight to the player that the program's platform owns, with no
 * checks, conversions or state of its own, so the order of calls is up to the caller.
 */
#include "sound/music.h"

namespace sound {

void MusicStop(core::Program& program) { program.platform.music.Stop(); }

void MusicDetectDevices(core::Program& program) { program.platform.music.DetectDevices(); }

void MusicSetVolume(core::Program& program, std::uint16_t volume1, std::uint16_t volume2,
                    std::uint16_t volume3, std::uint16_t volume4) {
  program.platform.music.SetVolume(volume1, volume2, volume3, volume4);
}

// The player gets the caller's own status variable by reference.
void MusicStart(core::Program& program, std::uint16_t& status, std::uint16_t device,
                std::uint16_t mixing_rate_hz, std::uint16_t volume_slide_switch,
                std::uint16_t end_of_song_mode, std::string_view file_name) {
  program.platform.music.Start(status, device, mixing_rate_hz, volume_slide_switch,
                               end_of_song_mode, file_name);
}

}  // namespace sound
