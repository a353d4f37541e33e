// The output of a machine without sound: the song moves on at real time.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/music/audio_output.h"
#include "platform/music/device_emulation.h"

namespace platform::music {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRateHz = kPreferredOutputRateHz;
constexpr auto kPeriod = std::chrono::milliseconds(10);
// After a pause (a stopped process) the song goes on from where it was, as a
// real device would, instead of racing to catch up.
constexpr std::int64_t kMostSamplesAtOnce = kRateHz / 10;

class SilentOutput : public AudioOutput {
 public:
  ~SilentOutput() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }
  int rate_hz() const override { return kRateHz; }
  void Start(FillOutput fill) override {
    fill_ = std::move(fill);
    thread_ = std::thread([this] { Run(); });
  }
  void Pause(bool paused) override {
    std::lock_guard lock(mutex_);
    paused_ = paused;
  }

 private:
  void Run() {
    std::vector<float> discarded;
    const auto start = Clock::now();
    std::int64_t rendered = 0;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kPeriod, [this] { return stopping_; })) {
      const auto elapsed =
          std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
      std::int64_t due = elapsed.count() * kRateHz / 1'000'000 - rendered;
      if (paused_) {
        rendered += due;  // the time paused is not played
        continue;
      }
      if (due > kMostSamplesAtOnce) {
        rendered += due - kMostSamplesAtOnce;
        due = kMostSamplesAtOnce;
      }
      if (due <= 0) continue;
      discarded.resize(static_cast<std::size_t>(due));
      fill_(discarded);
      rendered += due;
    }
  }

  FillOutput fill_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> OpenSilentOutput() { return std::make_unique<SilentOutput>(); }

}  // namespace platform::music
