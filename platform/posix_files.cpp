#include "platform/posix_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

constexpr int kTemporaryNameAttempts = 100;

// A name for a new file in the directory of `path`, hidden and unlikely to be taken.
std::string TemporaryPath(const std::string& path, int attempt) {
  const std::size_t name_at = path.rfind('/') + 1;  // 0 when there is no directory part
  return path.substr(0, name_at) + "." + path.substr(name_at) + "." + std::to_string(::getpid()) +
         "." + std::to_string(attempt) + ".tmp";
}

}  // namespace

// The rename of a replacement needs only the directory, so this is asked, not left to an
// open.
bool IsReadOnlyAt(int directory_fd, const char* path, const struct stat& status) {
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
         ::faccessat(directory_fd, path, W_OK, AT_EACCESS) != 0;
}

int PosixFiles::OpenAt(const std::string& path, int flags) const {
  int fd;
  do {
    fd = ::openat(directory_fd_, path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Only a regular file is opened, and without waiting: a FIFO or a device would
// block the open or the reads, and is no file of ours.
std::optional<FileHandle> PosixFiles::OpenReadWrite(std::string_view name) {
  const std::string path(name);
  struct stat status;
  if (::fstatat(directory_fd_, path.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode) ||
      IsReadOnly(path, status)) {
    return std::nullopt;
  }
  const int fd = OpenAt(path, O_RDWR | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {  // swapped since the check
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

// Nothing, a symbolic link (replaced, never followed) or a regular file that may be written;
// for a regular file, its permissions go to `regular_mode`.
bool PosixFiles::MayReplace(const std::string& path, std::optional<mode_t>* regular_mode) const {
  struct stat status;
  if (::fstatat(directory_fd_, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT;
  }
  if (S_ISREG(status.st_mode) && regular_mode != nullptr) *regular_mode = status.st_mode & 07777;
  return S_ISLNK(status.st_mode) || (S_ISREG(status.st_mode) && !IsReadOnly(path, status));
}

std::optional<FileHandle> PosixFiles::CreateTemporaryBeside(const std::string& path) {
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string temporary_path = TemporaryPath(path, attempt);
    const int fd = OpenAt(temporary_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd >= 0) {
      replacements_[fd] = {std::move(temporary_path), path};
      return fd;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<FileHandle> PosixFiles::CreateReplacement(std::string_view name) {
  const std::string path(name);
  std::optional<mode_t> earlier_mode;
  if (!MayReplace(path, &earlier_mode)) return std::nullopt;
  const std::optional<FileHandle> file = CreateTemporaryBeside(path);
  // The new file keeps the permissions of the one it replaces, as an emptied file would.
  if (file && earlier_mode) ::fchmod(*file, *earlier_mode);
  return file;
}

bool PosixFiles::CommitReplacement(FileHandle file) {
  const auto found = replacements_.find(file);
  if (found == replacements_.end()) return false;
  const Replacement replacement = found->second;
  replacements_.erase(found);
  // The bytes reach the disk before the name moves, so that a crash cannot leave an
  // empty file in place of the earlier export. A close can report a write that failed
  // late; the name is checked again in case it has become read-only or something else.
  const bool synced = ::fsync(file) == 0;
  const bool closed = ::close(file) == 0;
  const bool committed = synced && closed && MayReplace(replacement.path) &&
                         ::renameat(directory_fd_, replacement.temporary_path.c_str(),
                                    directory_fd_, replacement.path.c_str()) == 0;
  if (!committed) ::unlinkat(directory_fd_, replacement.temporary_path.c_str(), 0);
  return committed;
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

// A replacement closed without its commit is thrown away.
bool PosixFiles::Close(FileHandle file) {
  const bool closed = ::close(file) == 0;
  if (const auto found = replacements_.find(file); found != replacements_.end()) {
    ::unlinkat(directory_fd_, found->second.temporary_path.c_str(), 0);
    replacements_.erase(found);
  }
  return closed;
}

}  // namespace platform
