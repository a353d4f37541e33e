#include "platform/posix_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

// The DOS read-only attribute: a file that nobody may write stays unwritten,
// even for a user whom the system would let write it anyway.
bool PosixFiles::IsReadOnly(const std::string& path) const {
  struct stat status;
  return ::fstatat(directory_fd_, path.c_str(), &status, 0) == 0 && S_ISREG(status.st_mode) &&
         (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::optional<FileHandle> PosixFiles::OpenAt(std::string_view name, int flags) {
  const std::string path(name);
  if (IsReadOnly(path)) return std::nullopt;
  int fd;
  do {
    fd = ::openat(directory_fd_, path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  return fd;
}

std::optional<FileHandle> PosixFiles::OpenReadWrite(std::string_view name) {
  return OpenAt(name, O_RDWR);
}

std::optional<FileHandle> PosixFiles::Create(std::string_view name) {
  return OpenAt(name, O_WRONLY | O_CREAT | O_TRUNC);
}

std::optional<std::int64_t> PosixFiles::Seek(FileHandle file, std::int64_t offset, SeekFrom from) {
  const off_t position = ::lseek(file, offset, from == SeekFrom::kStart ? SEEK_SET : SEEK_END);
  if (position < 0) return std::nullopt;
  return position;
}

std::optional<std::size_t> PosixFiles::Read(FileHandle file, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t got = ::read(file, into.data() + done, into.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::optional<std::size_t> PosixFiles::Write(FileHandle file, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(file, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return done == 0 ? std::nullopt : std::optional<std::size_t>(done);
    done += static_cast<std::size_t>(put);
  }
  return done;
}

bool PosixFiles::Close(FileHandle file) { return ::close(file) == 0; }

}  // namespace platform
