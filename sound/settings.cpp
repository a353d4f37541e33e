#include "sound/settings.h"

#include <array>
#include <cstdint>
#include <optional>

#include "sound/protracker.h"

namespace sound {
namespace {

namespace pc = platform::pc;

constexpr auto kTrailerBytes = static_cast<std::int64_t>(module_layout::kTrailerBytes);
constexpr auto kSignatureBytes = static_cast<std::int64_t>(module_layout::kKitSignature.size());

// INT 21h, 3Dh with access code 2: the music file, which is never created.
std::optional<platform::FileHandle> OpenMusicFile(core::Program& program) {
  const auto file = program.platform.files.OpenReadWrite(kMusicFileName);
  if (!file) program.MusicAvailable = 0;
  return file;
}

// Where the trailer begins (N - 3); nullopt for a file too short to carry one.
std::optional<std::int64_t> TrailerStart(platform::Files& files, platform::FileHandle file) {
  const auto size = files.Seek(file, 0, platform::SeekFrom::kEnd);
  if (!size || *size < kTrailerBytes) return std::nullopt;
  return *size - kTrailerBytes;
}

void ReadTrailer(core::Program& program, platform::FileHandle file) {
  platform::Files& files = program.platform.files;
  const auto start = TrailerStart(files, file);
  if (!start || !files.Seek(file, *start, platform::SeekFrom::kStart)) return;
  std::array<std::uint8_t, kTrailerBytes> trailer;
  const auto got = files.Read(file, trailer);
  if (!got || *got != trailer.size()) return;
  program.LineCount = static_cast<std::uint16_t>(trailer[0] | trailer[1] << 8);
  program.SoundDevice = trailer[2];
}

// Whether the file holds a four-channel module that ends before the trailer; the
// header alone tells where the module ends.
bool HoldsModuleBefore(platform::Files& files, platform::FileHandle file,
                       std::int64_t trailer_start) {
  std::array<std::uint8_t, module_layout::kProTrackerHeaderBytes> header;
  if (!files.Seek(file, 0, platform::SeekFrom::kStart)) return false;
  const auto got = files.Read(file, header);
  if (!got || *got != header.size()) return false;
  const auto layout = module_layout::ReadProTrackerLayout(header);
  return layout.kind != module_layout::ProTrackerLayout::Kind::kOther &&
         layout.module_bytes <= static_cast<std::uint64_t>(trailer_start);
}

// A module of another format that the kit gave a trailer carries its signature before it.
bool HoldsKitSignatureBefore(platform::Files& files, platform::FileHandle file,
                             std::int64_t trailer_start) {
  std::array<std::uint8_t, module_layout::kKitSignature.size() + module_layout::kTrailerBytes> tail;
  if (trailer_start < kSignatureBytes ||
      !files.Seek(file, trailer_start - kSignatureBytes, platform::SeekFrom::kStart))
    return false;
  const auto got = files.Read(file, tail);
  return got && *got == tail.size() && module_layout::EndsWithKitTrailer(tail);
}

// A file that is not a module (a link to some other file among them) is never written.
void WriteDeviceByte(core::Program& program, platform::FileHandle file) {
  platform::Files& files = program.platform.files;
  const auto start = TrailerStart(files, file);
  if (!start ||
      (!HoldsModuleBefore(files, file, *start) && !HoldsKitSignatureBefore(files, file, *start)) ||
      !files.Seek(file, *start + kTrailerBytes - 1, platform::SeekFrom::kStart))
    return;
  const std::array<std::uint8_t, 1> device = {program.SoundDevice};
  files.Write(file, device);
}

}  // namespace

bool IsValidDevice(std::uint8_t device) {
  return device == pc::kPcSpeaker || device == pc::kCovox || device == pc::kSoundBlaster ||
         device == pc::kNoDevice;
}

void LoadSettings(core::Program& program) {
  if (const auto file = OpenMusicFile(program)) {
    ReadTrailer(program, *file);
    program.platform.files.Close(*file);
  }
  if (!IsValidDevice(program.SoundDevice)) {
    program.SoundDevice = pc::kNoDevice;
    SaveSettings(program);
  }
}

void SaveSettings(core::Program& program) {
  if (const auto file = OpenMusicFile(program)) {
    WriteDeviceByte(program, *file);
    program.platform.files.Close(*file);
  }
}

}  // namespace sound
