#pragma once
// Where the emulated device's signal goes: the host's audio through SDL, or a
// silent output that keeps the song moving at real time when there is none.

#include <functional>
#include <memory>
#include <span>

namespace platform::music {

// Called from the output's own thread with the next mono samples, -1 to 1.
using FillOutput = std::function<void(std::span<float>)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;  // returns when `fill` runs no more and never will again
  virtual int rate_hz() const = 0;
  // Starts calling `fill`; called once.
  virtual void Start(FillOutput fill) = 0;
  // Holds the output silent and `fill` uncalled while `paused`; the song goes on where it stood.
  virtual void Pause(bool paused) = 0;
};

// The host's audio, through SDL. One per player: it holds the audio subsystem.
// Made, used and ended on one thread.
class HostAudio {
 public:
  HostAudio();
  ~HostAudio();
  HostAudio(const HostAudio&) = delete;
  HostAudio& operator=(const HostAudio&) = delete;
  // Whether the driver knows of an output to open.
  bool CanOpen();
  // The default output, paused until Start; nullptr when none can be opened.
  std::unique_ptr<AudioOutput> Open();

 private:
  bool initialised_;
};

// Advances `fill` at real time on a thread of its own and drops what it gives.
std::unique_ptr<AudioOutput> OpenSilentOutput();

}  // namespace platform::music
