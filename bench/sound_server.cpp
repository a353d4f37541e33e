/*
 * Runs a private PulseAudio server, records its null sink's monitor through parec, and compares
 * the recording with an offline render to measure dropouts. The recorder's thread appends samples
 * under a mutex and keeps refining the time of sample 0, so a caller waits for a moment to be
 * recorded, calls Stop, and only then reads samples or converts between times and indices.
 * FindGaps works on two plain sample arrays and needs neither process. BusyMachine adds processor
 * load from spinning child processes.
 */
#include "sound_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include "support/child_process.h"

namespace bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr float kSilence = 1e-5f;
constexpr float kSame = 1e-4f;  // float all the way: the server passes samples unchanged
// 256 samples are about 5.3 ms at 48 kHz, the run that must agree before two positions count as
// the same place.
constexpr std::size_t kMatch = 256;

constexpr auto kEndGrace = 2s;

// A server's or recorder's start: nothing read, nothing said.
testing_support::Launch Quiet(const fs::path& program, std::vector<std::string> arguments,
                              const std::vector<std::string>& environment_changes = {}) {
  testing_support::Launch launch(program, std::move(arguments));
  launch.environment = testing_support::ChangedEnvironment(environment_changes);
  launch.streams.fill(testing_support::Stream::Null());
  return launch;
}

}  // namespace

SoundServer::SoundServer(const fs::path& pulseaudio, const fs::path& directory)
    : socket_(directory / "native") {
  fs::create_directories(directory);
  const std::string home = directory.string();
  // HOME and the XDG directories point into the given directory and -n skips the default startup
  // script, which keeps the user's own PulseAudio configuration out. The sink's rate has to stay
  // equal to kServerRateHz.
  pid_ = testing_support::Spawn(Quiet(
      pulseaudio,
      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--log-target=stderr",
       "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string(), "-L",
       "module-null-sink sink_name=bench format=float32le rate=48000 channels=1"},
      {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "XDG_CONFIG_HOME=" + home}));
  // Up to 500 polls of 10 ms, about 5 seconds; if the socket never appears, running_ stays false.
  for (int tries = 0; tries < 500 && !running_; ++tries) {
    running_ = fs::exists(socket_);
    if (!running_) std::this_thread::sleep_for(10ms);
  }
}

SoundServer::~SoundServer() { testing_support::EndProcess(pid_, kEndGrace); }

MonitorRecording::MonitorRecording(const fs::path& parec, const SoundServer& server) {
  int ends[2];
  if (pipe(ends) != 0) return;
  testing_support::Launch launch = Quiet(
      parec, {"--server=" + server.address(), std::string("--device=") + SoundServer::kMonitor,
              "--format=float32le", "--rate=48000", "--channels=1", "--latency-msec=5", "--raw"});
  launch.streams[1] = testing_support::Stream::Descriptor(ends[1]);
  pid_ = testing_support::Spawn(launch);
  // With this copy of the write end left open, read would never report end of file after parec
  // ends, and Stop would hang in join.
  close(ends[1]);
  output_ = ends[0];
  reader_ = std::thread([this] { Read(); });
}

MonitorRecording::~MonitorRecording() { Stop(); }

// The order matters: once parec has ended, its write end of the pipe is closed, Read gets 0 and
// returns, and only after the join is the descriptor closed. The reset fields leave the
// destructor's later call no thread to join and no descriptor to close.
void MonitorRecording::Stop() {
  testing_support::EndProcess(pid_, kEndGrace);
  pid_ = -1;
  if (reader_.joinable()) reader_.join();
  if (output_ >= 0) close(output_);
  output_ = -1;
}

// The earliest moment each block can have been played is its arrival less its
// length; the smallest such offset over the recording times every sample.
void MonitorRecording::Read() {
  std::vector<char> buffer(4096);
  std::size_t carried = 0;
  for (;;) {
    const ssize_t got = read(output_, buffer.data() + carried, buffer.size() - carried);
    if (got <= 0) return;
    const auto now = Clock::now();
    carried += static_cast<std::size_t>(got);
    const std::lock_guard lock(mutex_);
    // A read may split a float: 4095 bytes give 1023 samples, and the 3 bytes left move to the
    // front for the next read to complete.
    const std::size_t whole = carried / sizeof(float);
    const std::size_t before = samples_.size();
    samples_.resize(before + whole);
    std::memcpy(samples_.data() + before, buffer.data(), whole * sizeof(float));
    std::memmove(buffer.data(), buffer.data() + whole * sizeof(float),
                 carried - whole * sizeof(float));
    carried -= whole * sizeof(float);
    const auto start =
        now - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                  static_cast<double>(samples_.size()) / kServerRateHz));
    if (!timed_ || start < first_sample_) first_sample_ = start;
    timed_ = true;
  }
}

// TimeOf takes no lock itself, because this method calls it with the non-recursive mutex held.
// Before any block arrives the result is the clock's epoch, which keeps WaitUntilRecorded waiting.
Clock::time_point MonitorRecording::Reached() {
  const std::lock_guard lock(mutex_);
  return timed_ ? TimeOf(samples_.size()) : Clock::time_point{};
}

bool MonitorRecording::WaitUntilRecorded(Clock::time_point moment, std::chrono::seconds limit) {
  const auto give_up = Clock::now() + limit;
  while (Reached() < moment) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

Clock::time_point MonitorRecording::TimeOf(std::size_t sample) const {
  return first_sample_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                             static_cast<double>(sample) / kServerRateHz));
}

std::size_t MonitorRecording::IndexOf(Clock::time_point moment) const {
  const double seconds = std::chrono::duration<double>(moment - first_sample_).count();
  return static_cast<std::size_t>(std::max(0.0, seconds * kServerRateHz));
}

BusyMachine::BusyMachine() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  for (long core = 0; core < cores; ++core) {
    const pid_t child = fork();
    // The child never leaves this block; volatile keeps its endless loop from being optimised
    // away.
    if (child == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (child > 0) children_.push_back(child);
  }
}

BusyMachine::~BusyMachine() {
  for (pid_t child : children_) kill(child, SIGKILL);
  for (pid_t child : children_) waitpid(child, nullptr, 0);
}

namespace {

bool Same(std::span<const float> recording, std::size_t at, std::span<const float> render,
          std::size_t from) {
  if (at + kMatch > recording.size() || from + kMatch > render.size()) return false;
  for (std::size_t k = 0; k < kMatch; ++k) {
    if (std::abs(recording[at + k] - render[from + k]) > kSame) return false;
  }
  return true;
}

// The render index, nearest to `near` within `back` before and `ahead` after, where the
// recording from `at` goes on.
std::optional<std::size_t> Resume(std::span<const float> recording, std::size_t at,
                                  std::span<const float> render, std::size_t near, std::size_t back,
                                  std::size_t ahead) {
  // Candidates are tried outwards, ahead before behind at equal distance; the test against near
  // keeps the unsigned subtraction from wrapping below index 0.
  for (std::size_t distance = 0; distance <= std::max(back, ahead); ++distance) {
    if (distance <= ahead && Same(recording, at, render, near + distance)) return near + distance;
    if (distance <= back && distance <= near && Same(recording, at, render, near - distance)) {
      return near - distance;
    }
  }
  return std::nullopt;
}

}  // namespace

std::size_t FirstSoundFrom(std::span<const float> samples, std::size_t from) {
  std::size_t i = from;
  while (i < samples.size() && std::abs(samples[i]) <= kSilence) ++i;
  return i;
}

std::size_t LastSoundBefore(std::span<const float> samples, std::size_t to) {
  std::size_t i = std::min(to, samples.size());
  while (i > 0 && std::abs(samples[i - 1]) <= kSilence) --i;
  // One past the last sound, or 0 if all is silent: sound in samples 5 to 9 gives 10.
  return i;
}

Gaps FindGaps(std::span<const float> recording, std::span<const float> render) {
  Gaps gaps;
  const std::size_t first_heard = FirstSoundFrom(recording, 0);
  gaps.render_start = FirstSoundFrom(render, 0);
  const std::size_t last_heard =
      std::max(first_heard, LastSoundBefore(recording, recording.size()));
  // The recording may begin up to one second into the render's sound, but not before it. A silent
  // recording leaves no window to compare and is returned unaligned.
  const auto start = Resume(recording, first_heard, render, gaps.render_start, 0,
                            static_cast<std::size_t>(kServerRateHz));
  if (!start) return gaps;
  gaps.render_start = *start;
  gaps.aligned = true;
  std::size_t i = first_heard, j = *start;
  // The last moments before the stop may be cut short, not a gap.
  const std::size_t end = last_heard > kMatch ? last_heard - kMatch : 0;
  while (i < end && j < render.size()) {
    // Silence in both matches too, so a quiet passage of the music is no gap.
    if (std::abs(recording[i] - render[j]) <= kSame) {
      ++i, ++j;
      continue;
    }
    const std::size_t gap_start = i;
    while (i < end && std::abs(recording[i]) <= kSilence) ++i;
    if (i >= end) break;
    const auto resumed = Resume(recording, i, render, j, kServerRateHz / 10, kServerRateHz);
    if (!resumed) {
      gaps.aligned = false;
      break;
    }
    // Silence and skipped render can cover the same loss, so the larger counts: 480 silent samples
    // with the render resuming 960 further on are 960 lost, or 20 ms.
    const std::size_t lost = std::max(i - gap_start, *resumed > j ? *resumed - j : 0);
    ++gaps.count;
    gaps.longest_ms = std::max(gaps.longest_ms, 1000.0 * static_cast<double>(lost) / kServerRateHz);
    j = *resumed;
  }
  gaps.heard_seconds = static_cast<double>(i - first_heard) / kServerRateHz;
  return gaps;
}

}  // namespace bench
