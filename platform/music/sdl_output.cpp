// SDL2 audio: the only file of the player that sees SDL.
#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "platform/music/audio_output.h"
#include "platform/music/device_emulation.h"

namespace platform::music {
namespace {

// SDL is loaded when the music first needs it, so that the viewer's start does
// not wait for the dozens of libraries that SDL brings along; the window
// target has it loaded already.
struct SdlAudio {
  decltype(&SDL_WasInit) WasInit;
  decltype(&SDL_SetHint) SetHint;
  decltype(&SDL_InitSubSystem) InitSubSystem;
  decltype(&SDL_QuitSubSystem) QuitSubSystem;
  decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
  decltype(&SDL_TLSCleanup) TLSCleanup;
  decltype(&SDL_LogSetPriority) LogSetPriority;
  decltype(&SDL_GetCurrentAudioDriver) GetCurrentAudioDriver;
};

template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

std::optional<SdlAudio> LoadSdlAudio() {
  // Stays loaded for the run: SDL's threads and handlers live in it.
  void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  SdlAudio sdl;
  const bool bound = Bind(library, "SDL_WasInit", sdl.WasInit) &&
                     Bind(library, "SDL_SetHint", sdl.SetHint) &&
                     Bind(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                     Bind(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                     Bind(library, "SDL_GetNumAudioDevices", sdl.GetNumAudioDevices) &&
                     Bind(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                     Bind(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                     Bind(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
                     Bind(library, "SDL_TLSCleanup", sdl.TLSCleanup) &&
                     Bind(library, "SDL_LogSetPriority", sdl.LogSetPriority) &&
                     Bind(library, "SDL_GetCurrentAudioDriver", sdl.GetCurrentAudioDriver);
  if (!bound) return std::nullopt;
  return sdl;
}

// Loaded once, by the first HostAudio; every use below comes after it succeeded.
const std::optional<SdlAudio>& Sdl() {
  static const std::optional<SdlAudio> sdl = LoadSdlAudio();
  return sdl;
}

// 32 ms at 48 kHz. SDL hands the sound server a buffer at a time and the
// server's queue is about one buffer long: it carries the music over a moment
// when a busy machine keeps SDL's thread waiting, and a stop waits for that
// thread to wake, about half a buffer. Measured through PulseAudio with one
// busy process on every core of a machine busy already (./build.sh bench),
// frames: dropouts in 120 s / Enter to sound / F3 to silence, medians:
//    512: 24 / 12 ms / 5 ms     1024: 9 / 17 ms / 11 ms
//   1536:  0 / 17 ms / 19 ms    2048: 0 / 17 ms / 26 ms
// The start does not wait for the buffer: its first one is the music's own.
// The stop cannot beat SDL's wait for the buffer in play: 1024 frames would
// keep F3 under 16 ms, but not the music whole. Each buffer costs SDL's thread
// and the server a wake-up: CPU seconds a second of music, the viewer's and
// the server's (the mixer and the device take about 0.0013 of the viewer's):
//    768: 0.014 / 0.035     1536: 0.009 / 0.024     3072: 0.006 / 0.012
constexpr Uint16 kBufferFrames = 1536;

// A sound server (PulseAudio, or PipeWire in its place) would keep only one
// SDL buffer queued, and wake every few milliseconds to keep it: told to keep
// 500 ms (a user's own PULSE_LATENCY_MSEC stands), it wakes about as often as
// for a player of its own defaults. The queue carries the music over a busy
// machine; a stop still silences at once, since closing the output drops the
// queue, and SDL's close first waits out two of its buffers: small ones there.
// Measured through PulseAudio (./build.sh bench), wake-ups a second of the
// viewer and the server together, against xmp's at its defaults in turn:
// 1536 frames alone 655 / 205; 512 frames with 200 ms 146 / 230, with 500 ms
// 118 / 142. With 500 ms, beside a busy process on every core: no dropout in
// 120 s, Enter to sound 10 ms, F3 to silence 25 ms (medians of 11). Only a
// pause (Ctrl+Z) plays out what is queued.
constexpr char kServerQueueMs[] = "500";
constexpr Uint16 kServerBufferFrames = 512;

// Set before any thread starts, as the environment must be.
[[maybe_unused]] const bool server_queue_set =
    ::setenv("PULSE_LATENCY_MSEC", kServerQueueMs, 0) == 0;

bool ServerKeepsTheQueue() {
  const char* driver = Sdl()->GetCurrentAudioDriver();
  return driver != nullptr && std::string_view(driver) == "pulseaudio";
}

// The sound libraries write their complaints (a machine without a sound card, for
// one) to standard error: the user's terminal, under the viewer's screen. Each is
// silenced through its own hook, since standard error is the whole process's and
// the main thread may be writing to it or ending: ALSA's error handler (it goes on
// complaining while it plays, an underrun after a stall), set through the same
// library that SDL loads, and SDL's own messages about audio (the disk driver's).
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  // Stays loaded for the run: the handler is kept in it.
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (alsa == nullptr) return;
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&IgnoreAlsaError);
  }
}

SDL_AudioSpec WantedSpec() {
  SDL_AudioSpec wanted{};
  wanted.freq = kPreferredOutputRateHz;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 1;  // every one of the devices is mono; SDL spreads it over the speakers
  wanted.samples = ServerKeepsTheQueue() ? kServerBufferFrames : kBufferFrames;
  return wanted;
}

class SdlOutput : public AudioOutput {
 public:
  // Opens the default output, playing; false when there is none. Its first
  // callback waits for the music: a server's queue would otherwise fill with
  // silence ahead of it.
  bool Open() {
    // The device's own rate where the emulation holds at it, so that nothing is converted.
    device_ = OpenDevice(SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ != 0 && EmulatedOutputRateHz(rate_hz_) != rate_hz_) {
      Sdl()->CloseAudioDevice(device_);
      device_ = OpenDevice(0);  // SDL converts from the preferred rate
    }
    if (device_ != 0) Sdl()->PauseAudioDevice(device_, 0);
    return device_ != 0;
  }
  // SDL_CloseAudioDevice waits for a callback that runs to finish, then out
  // SDL's drain of two buffers: the player closes on a thread of its own.
  ~SdlOutput() override {
    SetFill({});  // a callback still waiting gives silence and returns
    if (device_ != 0) Sdl()->CloseAudioDevice(device_);
  }
  int rate_hz() const override { return rate_hz_; }
  void Start(FillOutput fill) override { SetFill(std::move(fill)); }
  void Pause(bool paused) override { Sdl()->PauseAudioDevice(device_, paused ? 1 : 0); }

 private:
  // Only the rate may differ, and only where `allowed_changes` says so: SDL
  // converts format and channels for us.
  SDL_AudioDeviceID OpenDevice(int allowed_changes) {
    SDL_AudioSpec wanted = WantedSpec(), obtained;
    wanted.callback = &SdlOutput::Callback;
    wanted.userdata = this;
    const SDL_AudioDeviceID device =
        Sdl()->OpenAudioDevice(nullptr, 0, &wanted, &obtained, allowed_changes);
    rate_hz_ = obtained.freq;
    return device;
  }

  void SetFill(FillOutput fill) {
    {
      std::lock_guard lock(mutex_);
      fill_ = std::move(fill);
      fill_set_ = true;
    }
    fill_set_changed_.notify_all();
  }

  static void Callback(void* self, Uint8* stream, int bytes) {
    auto& output = *static_cast<SdlOutput*>(self);
    const std::span<float> samples(reinterpret_cast<float*>(stream),
                                   static_cast<std::size_t>(bytes) / sizeof(float));
    std::unique_lock lock(output.mutex_);
    output.fill_set_changed_.wait(lock, [&output] { return output.fill_set_; });
    if (output.fill_) {
      output.fill_(samples);
    } else {
      std::fill(samples.begin(), samples.end(), 0.0f);
    }
  }

  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  std::mutex mutex_;  // between SDL's audio thread and the player's worker
  std::condition_variable fill_set_changed_;
  bool fill_set_ = false;
  FillOutput fill_;
};

// SDL's audio brings up its event subsystem, which would take SIGINT and SIGTERM
// for itself and swallow the break. Where the player is SDL's first user (the
// terminal target) the signals stay with the program; a window target that
// started SDL before keeps what it chose.
bool InitialiseAudio() {
  if (!Sdl()) return false;
  SilenceAlsa();
  Sdl()->LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
  if (Sdl()->WasInit(SDL_INIT_EVENTS) == 0) Sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return Sdl()->InitSubSystem(SDL_INIT_AUDIO) == 0;
}

}  // namespace

HostAudio::HostAudio() : initialised_(InitialiseAudio()) {}

// SDL keeps its error text in data of the thread that called it, and frees it
// only for threads of its own: the player's thread, which ends after this.
HostAudio::~HostAudio() {
  if (initialised_) Sdl()->QuitSubSystem(SDL_INIT_AUDIO);
  if (Sdl()) Sdl()->TLSCleanup();
}

// The driver's own list, instead of a device opened and closed again: the
// close waits for the server's next request, which on a busy machine kept the
// music's start 85 ms after the dialog's Enter. -1 is a driver that cannot
// tell; the start then finds out, and falls back to silence.
bool HostAudio::CanOpen() {
  if (!initialised_) return false;
  return Sdl()->GetNumAudioDevices(0) != 0;
}

std::unique_ptr<AudioOutput> HostAudio::Open() {
  if (!initialised_) return nullptr;
  auto output = std::make_unique<SdlOutput>();
  if (!output->Open()) return nullptr;
  return output;
}

}  // namespace platform::music
