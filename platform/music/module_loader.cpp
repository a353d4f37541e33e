/*
 * Turns a file name or a file's bytes into a started ModuleEngine, or a status that tells why
 * there is none. LoadModuleFile reads the file into memory and passes the bytes to
 * LoadModuleBytes, which narrows them to the module proper, edits a copy if volume slides are to
 * be ignored, and calls ModuleEngine::Load. Failures of either half come back as a null engine
 * with a pc status.
 */
#include "platform/music/module_loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"
#include "sound/protracker.h"

namespace platform::music {
namespace {

// The whole file, or the status that says why it cannot be had.
struct FileBytes {
  std::vector<std::uint8_t> bytes;
  std::uint16_t status = pc::kStartPlays;
};

// A read may return less than asked, so the span shrinks by what came: 10 bytes may arrive as 6,
// then 4. End of file before the span is full counts as failure, as when the file shrinks after
// fstat.
bool ReadFully(int fd, std::span<std::uint8_t> into) {
  while (!into.empty()) {
    const ssize_t got = ::read(fd, into.data(), into.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into = into.subspan(static_cast<std::size_t>(got));
  }
  return true;
}

FileBytes ReadWholeFile(std::string_view name) {
  FileBytes file;
  // Without waiting: a FIFO put under the name would hold the open; it is no module anyway.
  const platform::FileDescriptor fd(
      ::open(std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat about;
  if (fd.get() < 0 || ::fstat(fd.get(), &about) != 0 || !S_ISREG(about.st_mode)) {
    file.status = pc::kStartBadFile;
    return file;
  }
  // Checked before the resize, so that an oversized file is turned away without its memory being
  // claimed; a file of exactly the limit passes.
  if (static_cast<std::uintmax_t>(about.st_size) > pc::kMostModuleFileBytes) {
    file.status = pc::kStartNoMemory;
    return file;
  }
  file.bytes.resize(static_cast<std::size_t>(about.st_size));
  if (!ReadFully(fd.get(), file.bytes)) file.status = pc::kStartBadFile;
  return file;
}

LoadedModule Failed(std::uint16_t status) { return {nullptr, status}; }

}  // namespace

LoadedModule LoadModuleBytes(std::span<const std::uint8_t> file, const ModuleOptions& options) {
  const module_layout::ProTrackerLayout layout = module_layout::ReadProTrackerLayout(file);
  if (layout.kind == module_layout::ProTrackerLayout::Kind::kTruncated)
    return Failed(pc::kStartBadFile);
  std::span<const std::uint8_t> module = file;
  std::vector<std::uint8_t> edited;
  // last() must not ask for more than the span holds, hence the minimum for short files.
  const auto tail = file.last(std::min(file.size(), module_layout::kKitTailBytes));
  if (const auto signed_bytes = module_layout::KitSignedModuleBytes(tail, file.size()))
    module = file.first(*signed_bytes);
  // A complete ProTracker layout overrides the length found from the tail above.
  if (layout.kind == module_layout::ProTrackerLayout::Kind::kComplete) {
    module = file.first(layout.module_bytes);  // the trailer and anything else after stays out
    if (options.ignore_volume_slides) {
      // The caller's bytes are read-only, so the slides are removed in a copy; edited is declared
      // outside this block because module still points into it during Load.
      edited.assign(module.begin(), module.end());
      module_layout::RemoveVolumeSlides(edited, layout);
      module = edited;
    }
  }
  auto loaded = ModuleEngine::Load(module, options.mixing_rate_hz, options.repeat, options.volumes);
  if (auto* error = std::get_if<ModuleEngine::LoadError>(&loaded)) {
    return Failed(*error == ModuleEngine::LoadError::kNoMemory ? pc::kStartNoMemory
                                                               : pc::kStartBadFile);
  }
  return {std::move(std::get<std::unique_ptr<ModuleEngine>>(loaded)), pc::kStartPlays};
}

LoadedModule LoadModuleFile(std::string_view name, const ModuleOptions& options) {
  // Covers the file buffer, the edited copy and the libxmp context; a direct caller of
  // LoadModuleBytes gets the exception itself.
  try {
    const FileBytes file = ReadWholeFile(name);
    if (file.status != pc::kStartPlays) return Failed(file.status);
    return LoadModuleBytes(file.bytes, options);
  } catch (const std::bad_alloc&) {
    return Failed(pc::kStartNoMemory);
  }
}

}  // namespace platform::music
