#include "platform/music/player.h"

namespace platform::music {
namespace {

// Stand-in until the module player lands: every start reports a bad file.
class SilentPlayer : public MusicPlayer {
 public:
  void Stop() override {}
  void DetectDevices() override {}
  void SetVolume(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t) override {}
  void Start(std::uint16_t& status, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
             std::string_view) override {
    status = 1;
  }
};

}  // namespace

std::unique_ptr<MusicPlayer> MakeMusicPlayer() { return std::make_unique<SilentPlayer>(); }

}  // namespace platform::music
