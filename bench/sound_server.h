#pragma once
// A sound server of the benchmark's own, to hear the player as a listener
// would: PulseAudio with one null sink (48 kHz, mono, float, so that nothing
// is converted on the way), its monitor recorded, and the recording lined up
// against the offline render of the same music to find every gap.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline constexpr int kServerRateHz = 48000;

class SoundServer {
 public:
  // Starts pulseaudio with its files in `directory`; running() is false when it cannot.
  SoundServer(const std::filesystem::path& pulseaudio, const std::filesystem::path& directory);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;
  bool running() const { return running_; }
  pid_t pid() const { return pid_; }
  // For PULSE_SERVER.
  std::string address() const { return "unix:" + socket_.string(); }
  static constexpr const char* kMonitor = "bench.monitor";

 private:
  pid_t pid_ = -1;
  std::filesystem::path socket_;
  bool running_ = false;
};

// parec on the sink's monitor, read on a thread of its own.
class MonitorRecording {
 public:
  MonitorRecording(const std::filesystem::path& parec, const SoundServer& server);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;
  // Whether the recording has reached `moment` within `limit`.
  bool WaitUntilRecorded(Clock::time_point moment, std::chrono::seconds limit);
  // Ends the recording; then samples() and TimeOf() hold.
  void Stop();
  const std::vector<float>& samples() const { return samples_; }
  // When the sample was played, at the earliest its arrival allows.
  Clock::time_point TimeOf(std::size_t sample) const;
  // The sample played at `moment`.
  std::size_t IndexOf(Clock::time_point moment) const;

 private:
  Clock::time_point Reached();
  void Read();

  pid_t pid_ = -1;
  int output_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<float> samples_;
  Clock::time_point first_sample_;
  bool timed_ = false;
};

// One busy process on each core for as long as it lives.
class BusyMachine {
 public:
  BusyMachine();
  ~BusyMachine();
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;
  int processes() const { return static_cast<int>(children_.size()); }

 private:
  std::vector<pid_t> children_;
};

struct Gaps {
  bool aligned = false;          // the recording was found in the render
  std::size_t render_start = 0;  // render index of the first sound
  int count = 0;
  double longest_ms = 0;
  double heard_seconds = 0;
};

// The first sound from `from` on, and the last one before `to`.
std::size_t FirstSoundFrom(std::span<const float> samples, std::size_t from);
std::size_t LastSoundBefore(std::span<const float> samples, std::size_t to);

// Walks the recording along the render: wherever the recording falls silent
// while the render goes on, or skips ahead, is a gap.
Gaps FindGaps(std::span<const float> recording, std::span<const float> render);

}  // namespace bench
