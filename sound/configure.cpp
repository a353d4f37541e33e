#include "sound/configure.h"

#include <array>
#include <cstdint>

#include "data/sheet.h"
#include "screen/dialog.h"
#include "screen/primitives.h"
#include "sound/music.h"
#include "sound/settings.h"

namespace sound {
namespace {

namespace pc = platform::pc;

// The menu's choices, from its first row down.
constexpr std::array<data::TextId, 4> kChoices = {data::TextId::kSilence, data::TextId::kPcSpeaker,
                                                  data::TextId::kCovox,
                                                  data::TextId::kSoundBlaster};
constexpr std::int8_t kFirstChoiceOffset = 3;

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

void DrawSoundDialog(core::Program& program) {
  screen::DrawDialog(program, data::kSoundWidth, data::kSoundHeight,
                     data::Text(*program.Sheet, data::TextId::kSoundTitle));
  screen::WriteDialogLine(program, 1, data::Text(*program.Sheet, data::TextId::kSoundQuestion));
  std::int8_t row_offset = kFirstChoiceOffset;
  for (const data::TextId choice : kChoices)
    screen::WriteDialogLine(program, row_offset++, data::Text(*program.Sheet, choice));
}

void AskForDevice(core::Program& program) {
  screen::OpenDialog(program, [&program] { DrawSoundDialog(program); });
  const std::uint8_t answer =
      screen::PickFromMenu(program, static_cast<std::uint8_t>(program.DialogTextColumn + 4),
                           static_cast<std::uint8_t>(program.DialogTextRow + kFirstChoiceOffset),
                           data::kSoundMenuWidth, kChoices.size(), 0, pc::kCyan, pc::kLightGrey);
  program.SoundDevice = DeviceForAnswer(answer);
  SaveSettings(program);
  screen::CloseDialog(program);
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
