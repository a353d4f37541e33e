/*
 * Wraps one libxmp context from load to playback. Load fills and starts the context step by step
 * and makes an engine of it once it is playing; Render then pulls samples from it, while
 * SetVolumes and LoopCount act on the same context. No method takes a lock, so callers on
 * different threads must keep their calls apart.
 */
#include "platform/music/module_engine.h"

#include <xmp.h>

#include <algorithm>
#include <new>

namespace platform::music {

struct ModuleEngine::Context {
  Context() : xmp(xmp_create_context()) {
    if (xmp == nullptr) throw std::bad_alloc();
  }
  ~Context() {
    // Undoes the steps of Load in reverse; the flags tell which were reached, so an early return
    // from Load releases just what it had set up.
    if (started) xmp_end_player(xmp);
    if (loaded) xmp_release_module(xmp);
    xmp_free_context(xmp);
  }
  xmp_context xmp;
  bool loaded = false;
  bool started = false;
};

std::variant<std::unique_ptr<ModuleEngine>, ModuleEngine::LoadError> ModuleEngine::Load(
    std::span<const std::uint8_t> module, int mixing_rate_hz, bool repeat,
    const ChannelVolumes& volumes) {
  auto context = std::make_unique<Context>();
  const int loaded =
      xmp_load_module_from_memory(context->xmp, module.data(), static_cast<long>(module.size()));
  if (loaded == -XMP_ERROR_SYSTEM) return LoadError::kNoMemory;
  if (loaded != 0) return LoadError::kNotAModule;
  context->loaded = true;
  if (repeat) {
    // End-of-song mode 4 goes on from the first position, whatever restart the module names.
    xmp_module_info info;
    // info.mod points into the context's own module, so the write below changes what the player
    // started next will play.
    xmp_get_module_info(context->xmp, &info);
    info.mod->rst = 0;
  }
  if (xmp_start_player(context->xmp, mixing_rate_hz, XMP_FORMAT_8BIT | XMP_FORMAT_MONO) != 0)
    return LoadError::kNoMemory;
  context->started = true;
  // The old software mixers took the nearest sample, without interpolation.
  xmp_set_player(context->xmp, XMP_PLAYER_INTERP, XMP_INTERP_NEAREST);
  std::unique_ptr<ModuleEngine> engine(new ModuleEngine(std::move(context), repeat));
  engine->SetVolumes(volumes);
  return engine;
}

bool ModuleEngine::RecognisesFormat(std::span<const std::uint8_t> module) {
  xmp_test_info info;
  return xmp_test_module_from_memory(module.data(), static_cast<long>(module.size()), &info) == 0;
}

ModuleEngine::ModuleEngine(std::unique_ptr<Context> context, bool repeat)
    : context_(std::move(context)), repeat_(repeat) {}

ModuleEngine::~ModuleEngine() = default;

void ModuleEngine::Render(std::span<std::int8_t> samples) {
  // Once set, ended_ stays set: libxmp is not called again and each later buffer is zeros.
  if (!ended_) {
    // Loop count 0 plays on for ever; 1 ends after the first time through.
    ended_ = xmp_play_buffer(context_->xmp, samples.data(), static_cast<int>(samples.size()),
                             repeat_ ? 0 : 1) != 0;
  }
  if (ended_) std::fill(samples.begin(), samples.end(), 0);
}

void ModuleEngine::SetVolumes(const ChannelVolumes& volumes) {
  // Adding 128 rounds to the nearest step: 255 gives 25628 / 256 = 100, 128 gives 50, and 1 gives
  // 0.
  for (std::size_t channel = 0; channel < volumes.size(); ++channel) {
    // libxmp counts channel volume in percent; 255 is full volume.
    const int percent = (volumes[channel] * 100 + 128) / 256;
    xmp_channel_vol(context_->xmp, static_cast<int>(channel), percent);
  }
}

int ModuleEngine::LoopCount() const {
  xmp_frame_info info;
  xmp_get_frame_info(context_->xmp, &info);
  return info.loop_count;
}

}  // namespace platform::music
