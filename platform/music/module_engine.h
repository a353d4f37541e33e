#pragma once
// The module mixer: libxmp renders a loaded module into 8-bit mono samples.
// The only file of the player that sees libxmp.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>

namespace platform::music {

// Per-channel volumes 0-255 for the module's first four channels.
using ChannelVolumes = std::array<std::uint8_t, 4>;

class ModuleEngine {
 public:
  enum class LoadError { kNotAModule, kNoMemory };
  // Loads the module from `module`, which may be freed afterwards, and starts it at the
  // mixing rate from its first position; `repeat` plays the song again after its end, without end.
  static std::variant<std::unique_ptr<ModuleEngine>, LoadError> Load(
      std::span<const std::uint8_t> module, int mixing_rate_hz, bool repeat,
      const ChannelVolumes& volumes);
  // Whether libxmp's format test knows `module`, as a format of the loaders built in.
  static bool RecognisesFormat(std::span<const std::uint8_t> module);
  ~ModuleEngine();
  ModuleEngine(const ModuleEngine&) = delete;
  ModuleEngine& operator=(const ModuleEngine&) = delete;

  // Signed 8-bit samples at the mixing rate; silence once a song that does not repeat has ended.
  void Render(std::span<std::int8_t> samples);
  void SetVolumes(const ChannelVolumes& volumes);
  // How often the song has reached its end and started again.
  int LoopCount() const;

 private:
  struct Context;
  ModuleEngine(std::unique_ptr<Context> context, bool repeat);
  std::unique_ptr<Context> context_;
  bool repeat_;
  bool ended_ = false;
};

}  // namespace platform::music
