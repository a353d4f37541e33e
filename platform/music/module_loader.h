#pragma once
// From a module file to a playing mixer: the file read whole into memory of
// the player's own, its ProTracker layout checked, only the module's own bytes
// handed to the mixer, and the reason when any of it fails.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/music/module_engine.h"

namespace platform::music {

// Start statuses.
inline constexpr std::uint16_t kStatusPlaying = 0;
inline constexpr std::uint16_t kStatusBadFile = 1;
inline constexpr std::uint16_t kStatusAlreadyPlaying = 2;
inline constexpr std::uint16_t kStatusNoMemory = 4;

// The largest file read: four times the largest four-channel module (about
// 4.1 MB), so that any module of another format that a demo would carry fits,
// while a stray huge file is refused at once instead of filling memory.
inline constexpr std::size_t kMostModuleFileBytes = 16 * 1024 * 1024;

struct ModuleOptions {
  int mixing_rate_hz = kMixingRateHz;
  bool ignore_volume_slides = false;
  bool repeat = true;
  ChannelVolumes volumes{};
};

struct LoadedModule {
  std::unique_ptr<ModuleEngine> engine;  // set when status is kStatusPlaying
  std::uint16_t status = kStatusBadFile;
};

// Reads the file `name` whole, closes it and loads the module in it.
LoadedModule LoadModuleFile(std::string_view name, const ModuleOptions& options);
// Loads the module from the bytes of a whole file (trailer included).
LoadedModule LoadModuleBytes(std::span<const std::uint8_t> file, const ModuleOptions& options);

}  // namespace platform::music
