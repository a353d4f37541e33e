#include "platform/music/player.h"

#include <mutex>
#include <optional>

#include "platform/music/audio_output.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"

namespace platform::music {
namespace {

// A module that plays: the mixer, the device after it and the output that pulls
// from both on its own thread. The output is the last member, so it is closed
// first and nothing pulls any more when the rest is freed.
struct Playback {
  std::mutex mutex;  // the mixer is shared between the output's thread and SetVolume
  std::unique_ptr<ModuleEngine> engine;
  std::unique_ptr<DeviceEmulation> device;
  std::unique_ptr<AudioOutput> output;
};

class ModulePlayer : public MusicPlayer {
 public:
  void Stop() override { playback_.reset(); }

  void Pause(bool paused) override {
    if (playback_) playback_->output->Pause(paused);
  }

  void DetectDevices() override { host_output_found_ = Host().CanOpen(); }

  void SetVolume(std::uint16_t volume1, std::uint16_t volume2, std::uint16_t volume3,
                 std::uint16_t volume4) override {
    volumes_ = {static_cast<std::uint8_t>(volume1), static_cast<std::uint8_t>(volume2),
                static_cast<std::uint8_t>(volume3), static_cast<std::uint8_t>(volume4)};
    if (!playback_) return;
    std::lock_guard lock(playback_->mutex);
    playback_->engine->SetVolumes(volumes_);
  }

  void Start(std::uint16_t& status, std::uint16_t device, std::uint16_t mixing_rate_hz,
             std::uint16_t volume_slide_switch, std::uint16_t end_of_song_mode,
             std::string_view file_name) override {
    if (playback_) {
      status = pc::kStartAlreadyPlaying;
      return;
    }
    const Device playing_device = DeviceForNumber(device);
    const ModuleOptions options{
        .mixing_rate_hz = DeviceMixingRateHz(playing_device, mixing_rate_hz),
        .ignore_volume_slides = volume_slide_switch == pc::kVolumeSlidesIgnored,
        .repeat = end_of_song_mode == pc::kRepeatFromFirstPosition,
        .volumes = volumes_};
    LoadedModule loaded = LoadModuleFile(file_name, options);
    status = loaded.status;
    if (status != pc::kStartPlays) return;
    try {
      Play(std::move(loaded.engine), playing_device, options.mixing_rate_hz);
    } catch (const std::exception&) {  // no memory, or no thread for the silent output
      playback_.reset();
      status = pc::kStartNoMemory;
    }
  }

 private:
  HostAudio& Host() {
    if (!host_audio_) host_audio_ = std::make_unique<HostAudio>();
    return *host_audio_;
  }

  // The host's output when one was found (or never looked for), else a silent one.
  std::unique_ptr<AudioOutput> OpenOutput() {
    std::unique_ptr<AudioOutput> output;
    if (host_output_found_.value_or(true)) output = Host().Open();
    return output ? std::move(output) : OpenSilentOutput();
  }

  void Play(std::unique_ptr<ModuleEngine> engine, Device device, int mixing_rate_hz) {
    auto playback = std::make_unique<Playback>();
    playback->engine = std::move(engine);
    playback->output = OpenOutput();
    ModuleEngine& mixer = *playback->engine;
    playback->device = std::make_unique<DeviceEmulation>(
        device, mixing_rate_hz, playback->output->rate_hz(),
        [&mixer](std::span<std::int8_t> samples) { mixer.Render(samples); });
    Playback& playing = *playback;
    playback_ = std::move(playback);
    playing.output->Start([&playing](std::span<float> samples) {
      std::lock_guard lock(playing.mutex);
      playing.device->Render(samples);
    });
  }

  ChannelVolumes volumes_{};  // a player never given volumes plays silently
  std::optional<bool> host_output_found_;
  std::unique_ptr<HostAudio> host_audio_;  // before playback_: outlives every output
  std::unique_ptr<Playback> playback_;
};

}  // namespace

std::unique_ptr<MusicPlayer> MakeMusicPlayer() { return std::make_unique<ModulePlayer>(); }

}  // namespace platform::music
