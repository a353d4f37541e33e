#pragma once
// Files through POSIX calls, relative to one directory (the current one for
// the real targets, a temporary one in tests).

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <string>

#include "platform/platform.h"

namespace platform {

// Whether the file `path` (relative to `directory_fd`), as `status` has it, is not to be
// written: it has the DOS read-only attribute, a file that nobody may write, which stays
// unwritten even for a user whom the system would let write it anyway; or the system would
// not let this user write it.
bool IsReadOnlyAt(int directory_fd, const char* path, const struct stat& status);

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

  bool IsReadOnly(const std::string& path, const struct stat& status) const {
    return IsReadOnlyAt(directory_fd_, path.c_str(), status);
  }
  bool MayReplace(const std::string& path, std::optional<mode_t>* regular_mode = nullptr) const;
  int OpenAt(const std::string& path, int flags) const;
  std::optional<FileHandle> CreateTemporaryBeside(const std::string& path);

  int directory_fd_;
  std::map<FileHandle, Replacement> replacements_;  // by the handle of the new file
};

}  // namespace platform
