#include "sound/configure.h"

#include <cstdint>

#include "data/codepage.h"
#include "screen/dialog.h"
#include "screen/primitives.h"
#include "sound/music.h"
#include "sound/settings.h"

namespace sound {
namespace {

namespace pc = platform::pc;

constexpr auto kTitle = data::Mazovia(u8"Konfiguracja");
constexpr auto kQuestion = data::Mazovia(u8"Wybierz rodzaj dźwięku:");
constexpr auto kSilence = data::Mazovia(u8"0. Cisza       ");
constexpr auto kPcSpeaker = data::Mazovia(u8"1. PC-Speaker  ");
constexpr auto kCovox = data::Mazovia(u8"2. Covox w LPT1");
constexpr auto kSoundBlaster = data::Mazovia(u8"3. SoundBlaster");

// The player's device number for each answer of the menu, counted from 1.
std::uint8_t DeviceForAnswer(std::uint8_t answer) {
  switch (answer) {
    case 2:
      return pc::kPcSpeaker;
    case 3:
      return pc::kCovox;
    case 4:
      return pc::kSoundBlaster;
    default:
      return pc::kNoDevice;  // silence, or Esc
  }
}

void AskForDevice(core::Program& program) {
  screen::SaveDialogBackground(program);
  screen::DrawDialog(program, 28, 7, kTitle.view());
  screen::WriteDialogLine(program, 1, kQuestion.view());
  screen::WriteDialogLine(program, 3, kSilence.view());
  screen::WriteDialogLine(program, 4, kPcSpeaker.view());
  screen::WriteDialogLine(program, 5, kCovox.view());
  screen::WriteDialogLine(program, 6, kSoundBlaster.view());
  const std::uint8_t answer = screen::PickFromMenu(
      program, static_cast<std::uint8_t>(program.DialogTextColumn + 4),
      static_cast<std::uint8_t>(program.DialogTextRow + 3), 19, 4, 0, pc::kCyan, pc::kLightGrey);
  program.SoundDevice = DeviceForAnswer(answer);
  SaveSettings(program);
  screen::RestoreDialogBackground(program);
}

}  // namespace

// One pass only: a start that fails leaves the music off until the next F3 or the
// next run, instead of retrying a damaged module without end. The device stays stored.
void ConfigureSound(core::Program& program) {
  MusicStop(program);
  std::uint16_t start_status = 0;
  if (program.SoundDevice == pc::kNoDevice) AskForDevice(program);
  if (program.SoundDevice != pc::kNoDevice && program.MusicAvailable != 0) {
    MusicDetectDevices(program);
    MusicSetVolume(program, pc::kFullVolume, pc::kFullVolume, pc::kFullVolume, pc::kFullVolume);
    MusicStart(program, start_status, program.SoundDevice, pc::kMixingRateHz, pc::kVolumeSlidesPlay,
               pc::kRepeatFromFirstPosition, kMusicFileName);
  }
}

}  // namespace sound
