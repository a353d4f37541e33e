#include "sound/settings.h"

namespace sound {

// Lands with the settings trailer.
void LoadSettings(frame::Program&) {}
void SaveSettings(frame::Program&) {}

}  // namespace sound
