#include "platform/music/player.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/music/audio_output.h"
#include "platform/music/device_emulation.h"
#include "platform/music/module_loader.h"

namespace platform::music {
namespace {

// A module that plays: the mixer and the device after it, pulled from the
// output's thread. The output holds it until the output is closed.
struct Playback {
  std::mutex mutex;  // between the output's thread and the program's
  bool stopped = false;
  bool paused = false;
  std::unique_ptr<ModuleEngine> engine;
  std::unique_ptr<DeviceEmulation> device;  // made once the output's rate is known

  void Fill(std::span<float> samples) {
    std::lock_guard lock(mutex);
    if (stopped || paused || !device) {
      std::fill(samples.begin(), samples.end(), 0.0f);
      return;
    }
    device->Render(samples);
  }
};

// The host's audio calls that wait: loading SDL and its libraries, opening an
// output, closing one (SDL waits out the drain of two buffers). They run here,
// one after another, so that neither the first screen nor a key waits for them.
// The browser's page has no thread to spare, and its calls do not wait: there
// they run at once.
#ifdef __EMSCRIPTEN__
constexpr bool kAudioCallsWait = false;
#else
constexpr bool kAudioCallsWait = true;
#endif

class AudioWorker {
 public:
  AudioWorker() {
    if (kAudioCallsWait) thread_ = std::thread([this] { Run(); });
  }
  // Runs what was posted, then ends.
  ~AudioWorker() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  AudioWorker(const AudioWorker&) = delete;
  AudioWorker& operator=(const AudioWorker&) = delete;

  void Post(std::function<void()> task) {
    if (!thread_.joinable()) return task();
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool ending_ = false;
  std::thread thread_;
};

class ModulePlayer : public MusicPlayer {
 public:
  // The last close done and the host's audio let go on the worker, which used it.
  ~ModulePlayer() override {
    Stop();
    if (worker_) worker_->Post([this] { host_audio_.reset(); });
    worker_.reset();
  }

  // The music falls silent at once; the output is closed behind, on the worker.
  void Stop() override {
    if (!playback_) return;
    {
      std::lock_guard lock(playback_->mutex);
      playback_->stopped = true;
    }
    playback_.reset();
    worker_->Post([this] { output_.reset(); });
  }

  // Silent at once; the output holds still once the worker gets to it.
  void Pause(bool paused) override {
    if (!playback_) return;
    {
      std::lock_guard lock(playback_->mutex);
      playback_->paused = paused;
    }
    worker_->Post([this, paused] {
      if (output_) output_->Pause(paused);
    });
  }

  // Looked for on the worker, right before the next start opens an output.
  void DetectDevices() override { detect_before_start_ = true; }

  void SetVolume(std::uint16_t volume1, std::uint16_t volume2, std::uint16_t volume3,
                 std::uint16_t volume4) override {
    volumes_ = {static_cast<std::uint8_t>(volume1), static_cast<std::uint8_t>(volume2),
                static_cast<std::uint8_t>(volume3), static_cast<std::uint8_t>(volume4)};
    if (!playback_) return;
    std::lock_guard lock(playback_->mutex);
    playback_->engine->SetVolumes(volumes_);
  }

  // The module is loaded here, for its status; the output is opened on the worker.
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
      auto playback = std::make_shared<Playback>();
      playback->engine = std::move(loaded.engine);
      if (!worker_) worker_ = std::make_unique<AudioWorker>();
      const bool detect = std::exchange(detect_before_start_, false);
      worker_->Post([this, playback, playing_device, rate_hz = options.mixing_rate_hz, detect] {
        Play(playback, playing_device, rate_hz, detect);
      });
      playback_ = std::move(playback);
    } catch (const std::exception&) {  // no memory, or no thread for the worker
      status = pc::kStartNoMemory;
    }
  }

  bool RecognisesModule(std::span<const std::uint8_t> module) override {
    return ModuleEngine::RecognisesFormat(module);
  }

 private:
  // The rest runs on the worker only.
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

  // Without memory or a thread for the output the music stays silent: the
  // start has reported already.
  void Play(const std::shared_ptr<Playback>& playback, Device device, int mixing_rate_hz,
            bool detect) try {
    if (detect) host_output_found_ = Host().CanOpen();
    std::unique_ptr<AudioOutput> output = OpenOutput();
    {
      std::lock_guard lock(playback->mutex);
      ModuleEngine& mixer = *playback->engine;
      playback->device = std::make_unique<DeviceEmulation>(
          device, mixing_rate_hz, output->rate_hz(),
          [&mixer](std::span<std::int8_t> samples) { mixer.Render(samples); });
    }
    output->Start([playback](std::span<float> samples) { playback->Fill(samples); });
    output_ = std::move(output);
  } catch (const std::exception&) {
  }

  // The program's thread.
  ChannelVolumes volumes_{};  // a player never given volumes plays silently
  bool detect_before_start_ = false;
  std::shared_ptr<Playback> playback_;
  // The worker's.
  std::optional<bool> host_output_found_;
  std::unique_ptr<HostAudio> host_audio_;  // outlives every output
  std::unique_ptr<AudioOutput> output_;
  std::unique_ptr<AudioWorker> worker_;  // last: ends before what its tasks use
};

}  // namespace

std::unique_ptr<MusicPlayer> MakeMusicPlayer() { return std::make_unique<ModulePlayer>(); }

}  // namespace platform::music
