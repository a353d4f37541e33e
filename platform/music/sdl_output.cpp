// SDL2 audio: the only file of the player that sees SDL.
#include <SDL.h>

#include "platform/music/audio_output.h"

namespace platform::music {
namespace {

constexpr int kWantedRateHz = 48000;
// About 10 ms at 48 kHz: a stop is heard within a buffer or two.
constexpr Uint16 kBufferFrames = 512;

SDL_AudioSpec WantedSpec() {
  SDL_AudioSpec wanted{};
  wanted.freq = kWantedRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;  // every one of the devices is mono; SDL spreads it over the speakers
  wanted.samples = kBufferFrames;
  return wanted;
}

class SdlOutput : public AudioOutput {
 public:
  // Opens the default output, paused; false when there is none.
  bool Open() {
    SDL_AudioSpec wanted = WantedSpec(), obtained;
    wanted.callback = &SdlOutput::Callback;
    wanted.userdata = this;
    // Only the rate may differ: SDL converts format and channels for us.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    rate_hz_ = obtained.freq;
    return device_ != 0;
  }
  // SDL_CloseAudioDevice waits for a callback that runs to finish.
  ~SdlOutput() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }
  int rate_hz() const override { return rate_hz_; }
  void Start(FillOutput fill) override {
    fill_ = std::move(fill);
    SDL_PauseAudioDevice(device_, 0);
  }

 private:
  static void Callback(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SdlOutput*>(self);
    output.fill_({reinterpret_cast<float*>(stream), bytes / sizeof(float)});
  }

  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  FillOutput fill_;
};

}  // namespace

HostAudio::HostAudio() : initialised_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}

HostAudio::~HostAudio() {
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool HostAudio::CanOpen() { return Open() != nullptr; }

std::unique_ptr<AudioOutput> HostAudio::Open() {
  if (!initialised_) return nullptr;
  auto output = std::make_unique<SdlOutput>();
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace platform::music
