#include "sound/settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "sound/protracker.h"

namespace sound {
namespace {

namespace pc = platform::pc;

constexpr auto kTrailerBytes = static_cast<std::int64_t>(module_layout::kTrailerBytes);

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

// The module that the kit's signature says lies before the trailer, when the player's
// own format test knows it: a file that merely ends like one (a text, say) is no module.
bool HoldsKitSignedModule(core::Program& program, platform::FileHandle file,
                          std::int64_t trailer_start) {
  platform::Files& files = program.platform.files;
  const auto file_bytes = static_cast<std::size_t>(trailer_start + kTrailerBytes);
  std::array<std::uint8_t, module_layout::kKitTailBytes> tail;
  const std::size_t tail_bytes = std::min(file_bytes, tail.size());
  if (!files.Seek(file, static_cast<std::int64_t>(file_bytes - tail_bytes),
                  platform::SeekFrom::kStart))
    return false;
  const auto got_tail = files.Read(file, std::span(tail).first(tail_bytes));
  if (!got_tail || *got_tail != tail_bytes) return false;
  const auto module_bytes =
      module_layout::KitSignedModuleBytes(std::span(tail).first(tail_bytes), file_bytes);
  if (!module_bytes || *module_bytes > pc::kMostModuleFileBytes) return false;
  try {
    std::vector<std::uint8_t> module(*module_bytes);
    if (!files.Seek(file, 0, platform::SeekFrom::kStart)) return false;
    const auto got = files.Read(file, module);
    return got && *got == module.size() && program.platform.music.RecognisesModule(module);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A file that is not a module (a link to some other file among them) is never written.
void WriteDeviceByte(core::Program& program, platform::FileHandle file) {
  platform::Files& files = program.platform.files;
  const auto start = TrailerStart(files, file);
  if (!start ||
      (!HoldsModuleBefore(files, file, *start) && !HoldsKitSignedModule(program, file, *start)) ||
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
