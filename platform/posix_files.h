#pragma once
// Files through POSIX calls, relative to one directory (the current one for
// the real targets, a temporary one in tests).

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/platform.h"

namespace platform {

class PosixFiles : public Files {
 public:
  // `directory_fd` is not owned; AT_FDCWD means the current directory.
  explicit PosixFiles(int directory_fd = AT_FDCWD) : directory_fd_(directory_fd) {}

  std::optional<FileHandle> OpenReadWrite(std::string_view name) override;
  std::optional<FileHandle> CreateReplacement(std::string_view name) override;
  bool CommitReplacement(FileHandle file) override;
  std::optional<std::int64_t> Seek(FileHandle file, std::int64_t offset, SeekFrom from) override;
  std::optional<std::size_t> Read(FileHandle file, std::span<std::uint8_t> into) override;
  std::optional<std::size_t> Write(FileHandle file, std::span<const std::uint8_t> bytes) override;
  bool Close(FileHandle file) override;

 private:
  struct Replacement {
    std::string temporary_path;
    std::string path;
  };

  bool IsReadOnly(const std::string& path, const struct stat& status) const;
  bool MayReplace(const std::string& path, std::optional<mode_t>* regular_mode = nullptr) const;
  int OpenAt(const std::string& path, int flags) const;
  std::optional<FileHandle> CreateTemporaryBeside(const std::string& path);

  int directory_fd_;
  std::map<FileHandle, Replacement> replacements_;  // by the handle of the new file
};

}  // namespace platform
