// The player's output in the browser: the page pulls the device's samples
// into Web Audio (page.js), so the song moves as the audio clock does. The
// only file of the player that sees the page's audio.
#include <emscripten.h>

#include <vector>

#include "platform/music/audio_output.h"

namespace platform::music {
namespace {

EM_JS(int, AudioRate, (), { return Module.web.audio.rate(); });
EM_JS(bool, AudioCanPlay, (), { return Module.web.audio.canPlay(); });
EM_JS(void, AudioStart, (bool silent), { Module.web.audio.start(silent); });
EM_JS(void, AudioStop, (), { Module.web.audio.stop(); });

class PageOutput;
PageOutput* pulling = nullptr;  // the one output the page pulls from

class PageOutput : public AudioOutput {
 public:
  // `silent`: the page drops the samples and keeps time itself.
  explicit PageOutput(bool silent) : silent_(silent), rate_hz_(AudioRate()) {}
  ~PageOutput() override {
    if (pulling != this) return;
    pulling = nullptr;
    AudioStop();
  }
  int rate_hz() const override { return rate_hz_; }
  void Start(FillOutput fill) override {
    fill_ = std::move(fill);
    pulling = this;
    AudioStart(silent_);
  }
  void Pause(bool paused) override { paused_ = paused; }

  // The next `frames` samples, or nullptr while paused.
  const float* Pull(int frames) {
    if (paused_ || frames <= 0) return nullptr;
    samples_.resize(static_cast<std::size_t>(frames));
    fill_(samples_);
    return samples_.data();
  }

 private:
  bool silent_;
  int rate_hz_;
  bool paused_ = false;
  FillOutput fill_;
  std::vector<float> samples_;
};

}  // namespace

// Called by the page's audio pump; nullptr when nothing plays.
extern "C" EMSCRIPTEN_KEEPALIVE const float* wpinfo_web_pull_audio(int frames) {
  return pulling ? pulling->Pull(frames) : nullptr;
}

// Whether the page can make an output; it makes one when the player first asks its rate.
HostAudio::HostAudio() : initialised_(AudioCanPlay()) {}
HostAudio::~HostAudio() = default;

bool HostAudio::CanOpen() { return initialised_; }

std::unique_ptr<AudioOutput> HostAudio::Open() {
  if (!CanOpen()) return nullptr;
  return std::make_unique<PageOutput>(false);
}

std::unique_ptr<AudioOutput> OpenSilentOutput() { return std::make_unique<PageOutput>(true); }

}  // namespace platform::music
