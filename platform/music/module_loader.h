#pragma once
// From a module file to a playing mixer: the file read whole into memory of
// the player's own, its ProTracker layout checked, only the module's own bytes
// handed to the mixer, and the reason when any of it fails.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/music/module_engine.h"
#include "platform/pc.h"

namespace platform::music {

struct ModuleOptions {
  int mixing_rate_hz = pc::kMixingRateHz;
  bool ignore_volume_slides = false;
  bool repeat = true;
  ChannelVolumes volumes{};
};

struct LoadedModule {
  std::unique_ptr<ModuleEngine> engine;  // set when status is pc::kStartPlays
  std::uint16_t status = pc::kStartBadFile;
};

// Reads the file `name` whole, closes it and loads the module in it.
LoadedModule LoadModuleFile(std::string_view name, const ModuleOptions& options);
// Loads the module from the bytes of a whole file (trailer included).
LoadedModule LoadModuleBytes(std::span<const std::uint8_t> file, const ModuleOptions& options);

}  // namespace platform::music
