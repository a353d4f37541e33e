#include "platform/installed_music.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/pc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr mode_t kPrivateFolderMode = 0700;  // as the XDG base directories ask
constexpr mode_t kCopyMode = 0644;

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

// The regular file `path` (its links followed), relative to `directory_fd`.
std::optional<FileId> RegularFileAt(int directory_fd, const fs::path& path) {
  struct stat status;
  if (::fstatat(directory_fd, path.c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode)) {
    return std::nullopt;
  }
  return FileId{status.st_dev, status.st_ino};
}

bool ExistsAt(int directory_fd, const fs::path& path) {
  struct stat status;
  return ::fstatat(directory_fd, path.c_str(), &status, 0) == 0;
}

// The installed module of a program in <prefix>/bin or <prefix>/games.
std::optional<fs::path> InstalledModule(const MusicSearch& search) {
  const fs::path folder = search.executable.parent_path();
  if (folder.filename() != "bin" && folder.filename() != "games") return std::nullopt;
  fs::path module = folder.parent_path() / "share" / search.folder_name / search.file_name;
  if (!RegularFileAt(AT_FDCWD, module)) return std::nullopt;
  return module;
}

// A regular file, opened without waiting on a FIFO; -1 for anything else.
int OpenRegular(const fs::path& path, struct stat& status) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The whole file, when it is a regular one (of `size` bytes, when that is given): a stray
// huge file in the user's folder is never read.
std::optional<Bytes> ReadWhole(const fs::path& path, std::optional<std::size_t> size = {}) {
  struct stat status;
  const int fd = OpenRegular(path, status);
  if (fd < 0) return std::nullopt;
  std::optional<Bytes> bytes;
  if (!size || static_cast<std::size_t>(status.st_size) == *size) {
    bytes.emplace(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes->size()) {
      const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    if (done != bytes->size()) bytes.reset();
  }
  ::close(fd);
  return bytes;
}

// The last byte of a regular file that has one: the device of an earlier copy.
std::optional<std::uint8_t> LastByte(const fs::path& path) {
  struct stat status;
  const int fd = OpenRegular(path, status);
  if (fd < 0) return std::nullopt;
  std::uint8_t last = 0;
  const bool read = status.st_size > 0 && ::pread(fd, &last, 1, status.st_size - 1) == 1;
  ::close(fd);
  return read ? std::optional(last) : std::nullopt;
}

bool WriteAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<std::size_t>(put);
  }
  return true;
}

// `bytes` in place of `path`, whole or not at all: written to a new file beside it first.
bool ReplaceWith(const fs::path& path, const Bytes& bytes) {
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + "." +
                                                   std::to_string(::getpid()) + ".tmp");
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

// Each missing folder of `folder` made, private to the user.
bool MakeFolders(const fs::path& folder) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) return false;
  }
  struct stat status;
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// Everything but the last byte, the device, is the installed module's.
bool IsCurrentCopy(const Bytes& copy, const Bytes& installed) {
  return copy.size() == installed.size() && !copy.empty() &&
         std::equal(copy.begin(), copy.end() - 1, installed.begin());
}

// The user's copy, made or renewed from the installed module; nullopt when it cannot be had
// or would lie under the installation's prefix.
std::optional<fs::path> UserCopy(const MusicSearch& search, const fs::path& installed_path,
                                 FileId installed_id) {
  if (!search.user_data_home) return std::nullopt;
  const fs::path folder = *search.user_data_home / search.folder_name;
  std::error_code error;
  const fs::path prefix =
      fs::canonical(installed_path.parent_path().parent_path().parent_path(), error);
  if (error || IsInside(fs::weakly_canonical(folder, error), prefix) || error ||
      !MakeFolders(folder)) {
    return std::nullopt;
  }
  const fs::path real_folder = fs::canonical(folder, error);
  if (error || IsInside(real_folder, prefix)) return std::nullopt;

  const fs::path copy = real_folder / search.file_name;
  const std::optional<Bytes> installed = ReadWhole(installed_path);
  if (!installed) return std::nullopt;
  const std::optional<Bytes> earlier = ReadWhole(copy, installed->size());
  const bool is_installed_file = RegularFileAt(AT_FDCWD, copy) == installed_id;
  if (earlier && !is_installed_file && IsCurrentCopy(*earlier, *installed)) return copy;
  Bytes fresh = *installed;
  const std::optional<std::uint8_t> device = LastByte(copy);
  if (device && !fresh.empty()) fresh.back() = *device;
  if (!ReplaceWith(copy, fresh)) return std::nullopt;
  return copy;
}

}  // namespace

MusicFile FindMusicFile(const MusicSearch& search) {
  const std::optional<fs::path> installed = InstalledModule(search);
  if (!installed) return {};
  const std::optional<FileId> installed_id = RegularFileAt(AT_FDCWD, *installed);
  if (!installed_id) return {};
  // The current directory's module keeps its precedence, unless it is the installed file.
  if (ExistsAt(search.current_directory_fd, search.file_name) &&
      RegularFileAt(search.current_directory_fd, search.file_name) != installed_id) {
    return {};
  }
  if (const auto copy = UserCopy(search, *installed, *installed_id)) {
    return {MusicFile::Kind::kUserCopy, *copy};
  }
  return {MusicFile::Kind::kNone, {}};
}

std::optional<fs::path> UserDataHome() {
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) {
    const fs::path path(data_home);
    if (path.is_absolute()) return path;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const struct passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || *home != '/') return std::nullopt;
  return fs::path(home) / ".local" / "share";
}

fs::path RunningProgram() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program;
}

const MusicFile& MusicFileFinder::Find() {
  if (!found_) {
    found_ = FindMusicFile({RunningProgram(), folder_name_, file_name_, UserDataHome(), AT_FDCWD});
  }
  return *found_;
}

std::optional<FileHandle> MusicFileFiles::OpenReadWrite(std::string_view name) {
  if (name != music_.file_name()) return files_.OpenReadWrite(name);
  const MusicFile& music = music_.Find();
  switch (music.kind) {
    case MusicFile::Kind::kCurrentDirectory:
      return files_.OpenReadWrite(name);
    case MusicFile::Kind::kUserCopy:
      return files_.OpenReadWrite(music.path.string());
    case MusicFile::Kind::kNone:
      break;
  }
  return std::nullopt;
}

// The music file is never made anew: only its last byte is written.
std::optional<FileHandle> MusicFileFiles::CreateReplacement(std::string_view name) {
  if (name == music_.file_name() && music_.Find().kind != MusicFile::Kind::kCurrentDirectory) {
    return std::nullopt;
  }
  return files_.CreateReplacement(name);
}

void MusicFilePlayer::Start(std::uint16_t& status, std::uint16_t device,
                            std::uint16_t mixing_rate_hz, std::uint16_t volume_slide_switch,
                            std::uint16_t end_of_song_mode, std::string_view file_name) {
  const MusicFile* music = file_name == music_.file_name() ? &music_.Find() : nullptr;
  if (music != nullptr && music->kind == MusicFile::Kind::kNone) {
    status = pc::kStartBadFile;
    return;
  }
  const bool elsewhere = music != nullptr && music->kind == MusicFile::Kind::kUserCopy;
  player_.Start(status, device, mixing_rate_hz, volume_slide_switch, end_of_song_mode,
                elsewhere ? std::string_view(music->path.native()) : file_name);
}

}  // namespace platform
