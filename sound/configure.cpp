#include "sound/configure.h"

#include "sound/music.h"

namespace sound {

// Lands with the music; for now only the stop that begins every pass.
void ConfigureSound(frame::Program& program) { MusicStop(program); }

}  // namespace sound
