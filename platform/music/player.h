#pragma once
// The music player of the real targets.

#include <memory>

#include "platform/platform.h"

namespace platform::music {

std::unique_ptr<MusicPlayer> MakeMusicPlayer();

}  // namespace platform::music
