#pragma once
// Files that pass every call on to the machine's own and keep a count of the
// opens and closes and the size of every write, for tests that look at how
// the program uses its files.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "platform/platform.h"

namespace testing_support {

class RecordingFiles : public platform::Files {
 public:
  explicit RecordingFiles(platform::Files& files) : files_(files) {}

  std::optional<platform::FileHandle> OpenReadWrite(std::string_view name) override {
    return Opened(files_.OpenReadWrite(name));
  }
  std::optional<platform::FileHandle> CreateReplacement(std::string_view name) override {
    return Opened(files_.CreateReplacement(name));
  }
  bool CommitReplacement(platform::FileHandle file) override {
    ++closes;
    return files_.CommitReplacement(file);
  }
  std::optional<std::int64_t> Seek(platform::FileHandle file, std::int64_t offset,
                                   platform::SeekFrom from) override {
    return files_.Seek(file, offset, from);
  }
  std::optional<std::size_t> Read(platform::FileHandle file,
                                  std::span<std::uint8_t> into) override {
    return files_.Read(file, into);
  }
  std::optional<std::size_t> Write(platform::FileHandle file,
                                   std::span<const std::uint8_t> bytes) override {
    write_sizes.push_back(bytes.size());
    return files_.Write(file, bytes);
  }
  bool Close(platform::FileHandle file) override {
    ++closes;
    return files_.Close(file);
  }

  int opens = 0;   // successful opens and creates
  int closes = 0;  // closes and commits
  std::vector<std::size_t> write_sizes;

 private:
  std::optional<platform::FileHandle> Opened(std::optional<platform::FileHandle> file) {
    if (file) ++opens;
    return file;
  }
  platform::Files& files_;
};

// A disk with room for `free_bytes` more: a write beyond that is cut short, as a
// full disk or a file-size limit (with SIGXFSZ ignored) cuts it.
class FullDiskFiles : public RecordingFiles {
 public:
  FullDiskFiles(platform::Files& files, std::size_t free_bytes)
      : RecordingFiles(files), free_bytes_(free_bytes) {}
  std::optional<std::size_t> Write(platform::FileHandle file,
                                   std::span<const std::uint8_t> bytes) override {
    const auto written =
        RecordingFiles::Write(file, bytes.first(std::min(bytes.size(), free_bytes_)));
    if (written) free_bytes_ -= *written;
    return written;
  }

 private:
  std::size_t free_bytes_;
};

// The machine's platform with its files seen through `files`.
inline platform::Platform WithFiles(const platform::Platform& machine, platform::Files& files) {
  return {machine.processor, machine.video, machine.keyboard, files,
          machine.console,   machine.music, machine.heap,     machine.clock};
}

}  // namespace testing_support
