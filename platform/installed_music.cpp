#include "platform/installed_music.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/posix_files.h"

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
// false with errno telling why.
bool ReplaceWith(const fs::path& path, const Bytes& bytes) {
  const fs::path temporary = path.parent_path() / ("." + path.filename().string() + "." +
                                                   std::to_string(::getpid()) + ".tmp");
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kCopyMode);
  if (fd < 0) return false;
  bool done = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int error = errno;
  if (::close(fd) != 0 && done) {
    done = false;
    error = errno;
  }
  if (done && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (done) error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

// Why the user's copy cannot be kept: a file or folder and what is wrong with it.
using Reason = std::string;

Reason Failed(const std::string& what, const fs::path& path) {
  return what + " " + path.string() + ": " + std::strerror(errno);
}

// Each missing folder of `folder` made, private to the user.
std::optional<Reason> MakeFolders(const fs::path& folder) {
  fs::path made;
  for (const fs::path& part : folder) {
    made /= part;
    if (::mkdir(made.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
      return Failed("cannot make", made);
    }
  }
  return std::nullopt;
}

bool IsInside(const fs::path& path, const fs::path& folder) {
  const auto [end, _] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return end == folder.end();
}

// `path` without a trailing separator or a "." or ".." in it.
fs::path Plain(const fs::path& path) {
  const fs::path normal = path.lexically_normal();
  return normal.has_filename() || normal == normal.root_path() ? normal : normal.parent_path();
}

std::string UserName(uid_t user) {
  const struct passwd* entry = ::getpwuid(user);
  return entry != nullptr ? entry->pw_name : "user " + std::to_string(user);
}

// A group of the user alone, as a private group of the user's own is.
bool IsPrivateGroup(gid_t group, uid_t user) {
  const struct passwd* entry = ::getpwuid(user);
  if (entry == nullptr || entry->pw_gid != group) return false;
  const std::string name = entry->pw_name;
  const struct group* members = ::getgrgid(group);
  if (members == nullptr || name != members->gr_name) return false;
  for (char** member = members->gr_mem; *member != nullptr; ++member) {
    if (name != *member) return false;
  }
  return true;
}

bool OthersMayWrite(const struct stat& status, uid_t user) {
  return (status.st_mode & S_IWOTH) != 0 ||
         ((status.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(status.st_gid, user));
}

Reason NotTheUsers(const fs::path& path, uid_t owner, uid_t user) {
  return path.string() + " belongs to " + UserName(owner) + ", not to " + UserName(user);
}

// Who may hold a folder on the way: the user's data folder is the user's own; a folder
// above it may be root's too, and a folder of root's that everyone may write (/tmp) is
// safe when it keeps each name to its owner (the sticky bit).
enum class Holder { kUser, kUserOrRoot };

std::optional<Reason> FolderRefusal(const fs::path& folder, const struct stat& status, uid_t user,
                                    Holder holder) {
  if (!S_ISDIR(status.st_mode)) return folder.string() + " is not a folder";
  const bool root_may = holder == Holder::kUserOrRoot && status.st_uid == 0;
  if (status.st_uid != user && !root_may) return NotTheUsers(folder, status.st_uid, user);
  const bool keeps_names_to_owners = root_may && (status.st_mode & S_ISVTX) != 0;
  if (OthersMayWrite(status, user) && !keeps_names_to_owners) {
    return folder.string() + " may be written by other users";
  }
  return std::nullopt;
}

// Each folder from `folder` up to `top` (or to the root, when `top` is not above it) that
// exists, as its links lead; a missing one is no refusal, as it is made later.
std::optional<Reason> FoldersRefusal(const fs::path& folder, const fs::path& top, uid_t user) {
  Holder holder = Holder::kUser;
  for (fs::path at = folder;; at = at.parent_path()) {
    struct stat status;
    if (::stat(at.c_str(), &status) == 0) {
      if (auto refusal = FolderRefusal(at, status, user, holder)) return refusal;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return Failed("cannot look at", at);
    }
    holder = Holder::kUserOrRoot;
    if (at == top || at == at.parent_path()) return std::nullopt;
  }
}

// The user's data folder checked on the way it is named, each link followed from a folder
// that was checked, and again as the links lead; above the home nothing is checked.
std::optional<Reason> DataFolderRefusal(const MusicSearch& search, const fs::path& folder,
                                        const fs::path& prefix) {
  std::error_code error;
  const fs::path real = fs::weakly_canonical(folder, error);
  if (error) return folder.string() + ": " + error.message();
  if (IsInside(real, prefix)) {
    return folder.string() + " is inside " + prefix.string() + ", where the program is installed";
  }
  fs::path top = "/";
  fs::path real_top = "/";
  if (search.home && IsInside(folder, Plain(*search.home))) {
    top = Plain(*search.home);
    struct stat status;
    if (::stat(top.c_str(), &status) != 0 && errno == ENOENT) {
      return "the home folder " + top.string() + " does not exist";
    }
    const fs::path real_home = fs::weakly_canonical(top, error);
    if (!error && IsInside(real, real_home)) real_top = real_home;
  }
  if (auto refusal = FoldersRefusal(folder, top, search.user)) return refusal;
  return FoldersRefusal(real, real_top, search.user);
}

// Everything but the last byte, the device, is the installed module's.
bool IsCurrentCopy(const Bytes& copy, const Bytes& installed) {
  return copy.size() == installed.size() && !copy.empty() &&
         std::equal(copy.begin(), copy.end() - 1, installed.begin());
}

// The user's copy in `folder` (checked), made or renewed from the installed module. Only a
// regular file of the user's own is read; one that the user may not write is never replaced,
// and plays as it is when it is current.
MusicFile CopyIn(const fs::path& folder, const MusicSearch& search, const fs::path& installed_path,
                 FileId installed_id) {
  const auto read_only = [&](Reason because) {
    return MusicFile{MusicFile::Kind::kReadOnly, installed_path, std::move(because)};
  };
  const fs::path copy = folder / search.file_name;
  struct stat status {};
  bool regular = false;
  if (::lstat(copy.c_str(), &status) == 0) {
    if (S_ISDIR(status.st_mode)) return read_only(copy.string() + " is a folder");
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode)) {
      return read_only(copy.string() + " is not a file");
    }
    regular = S_ISREG(status.st_mode) && FileId{status.st_dev, status.st_ino} != installed_id;
    if (regular && status.st_uid != search.user) {
      return read_only(NotTheUsers(copy, status.st_uid, search.user));
    }
  } else if (errno != ENOENT) {
    return read_only(Failed("cannot look at", copy));
  }
  const std::optional<Bytes> installed = ReadWhole(installed_path);
  if (!installed) return read_only(Failed("cannot read", installed_path));
  const std::optional<Bytes> earlier =
      regular ? ReadWhole(copy, installed->size()) : std::optional<Bytes>();
  const bool current = earlier && IsCurrentCopy(*earlier, *installed);
  if (regular && IsReadOnlyAt(AT_FDCWD, copy.c_str(), status)) {
    return {MusicFile::Kind::kReadOnly, current ? copy : installed_path,
            copy.string() + " is read-only"};
  }
  if (current && !OthersMayWrite(status, search.user))
    return {MusicFile::Kind::kUserCopy, copy, {}};
  Bytes fresh = *installed;
  const std::optional<std::uint8_t> device = regular ? LastByte(copy) : std::nullopt;
  if (device && !fresh.empty()) fresh.back() = *device;
  if (!ReplaceWith(copy, fresh)) return read_only(Failed("cannot write", copy));
  return {MusicFile::Kind::kUserCopy, copy, {}};
}

// The user's copy, made or renewed from the installed module, or the installed module to be
// only read when no copy can be kept: never under the installation's prefix, never in a
// folder or a file of another user's.
MusicFile UserCopy(const MusicSearch& search, const fs::path& installed_path, FileId installed_id) {
  const auto read_only = [&](Reason because) {
    return MusicFile{MusicFile::Kind::kReadOnly, installed_path, std::move(because)};
  };
  if (!search.user_data_home) return read_only("there is no home folder");
  const fs::path folder = Plain(*search.user_data_home / search.folder_name);
  std::error_code error;
  const fs::path prefix =
      fs::canonical(installed_path.parent_path().parent_path().parent_path(), error);
  if (error) return read_only(installed_path.string() + ": " + error.message());
  // Checked before anything is made in it, and again as made: a folder that another user
  // made meanwhile is no folder of the user's.
  if (auto refusal = DataFolderRefusal(search, folder, prefix)) return read_only(*refusal);
  if (auto refusal = MakeFolders(folder)) return read_only(*refusal);
  if (auto refusal = DataFolderRefusal(search, folder, prefix)) return read_only(*refusal);
  const fs::path real_folder = fs::canonical(folder, error);
  if (error) return read_only(folder.string() + ": " + error.message());
  return CopyIn(real_folder, search, installed_path, installed_id);
}

// Said once, as the program exits: by then the terminal or the window is given back.
void SayAtExit(std::string message) {
  static std::string said;  // made before the handler is registered, so it outlives it
  said = std::move(message);
  std::atexit([] { std::fputs(said.c_str(), stderr); });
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
  return UserCopy(search, *installed, *installed_id);
}

std::optional<fs::path> UserHome() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const struct passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || *home != '/') return std::nullopt;
  return fs::path(home);
}

std::optional<fs::path> UserDataHome() {
  if (const char* data_home = std::getenv("XDG_DATA_HOME")) {
    const fs::path path(data_home);
    if (path.is_absolute()) return path;
  }
  const std::optional<fs::path> home = UserHome();
  if (!home) return std::nullopt;
  return *home / ".local" / "share";
}

fs::path RunningProgram() {
  std::error_code error;
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : program;
}

const MusicFile& MusicFileFinder::Find() {
  if (!found_) {
    const fs::path program = RunningProgram();
    found_ = FindMusicFile(
        {program, folder_name_, file_name_, UserDataHome(), UserHome(), AT_FDCWD, ::geteuid()});
    if (found_->kind == MusicFile::Kind::kReadOnly) {
      SayAtExit(program.filename().string() +
                ": the sound device cannot be kept: " + found_->unkept_because + "\n");
    }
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
    case MusicFile::Kind::kReadOnly:
      break;
  }
  struct stat status;
  const int fd = OpenRegular(music.path, status);
  if (fd < 0) return std::nullopt;
  read_only_ = fd;
  return fd;
}

// The music file is never made anew: only its last byte is written.
std::optional<FileHandle> MusicFileFiles::CreateReplacement(std::string_view name) {
  if (name == music_.file_name() && music_.Find().kind != MusicFile::Kind::kCurrentDirectory) {
    return std::nullopt;
  }
  return files_.CreateReplacement(name);
}

std::optional<std::size_t> MusicFileFiles::Write(FileHandle file,
                                                 std::span<const std::uint8_t> bytes) {
  if (file == read_only_) return std::nullopt;
  return files_.Write(file, bytes);
}

bool MusicFileFiles::Close(FileHandle file) {
  if (file == read_only_) read_only_.reset();
  return files_.Close(file);
}

void MusicFilePlayer::Start(std::uint16_t& status, std::uint16_t device,
                            std::uint16_t mixing_rate_hz, std::uint16_t volume_slide_switch,
                            std::uint16_t end_of_song_mode, std::string_view file_name) {
  const MusicFile* music = file_name == music_.file_name() ? &music_.Find() : nullptr;
  const bool elsewhere = music != nullptr && music->kind != MusicFile::Kind::kCurrentDirectory;
  player_.Start(status, device, mixing_rate_hz, volume_slide_switch, end_of_song_mode,
                elsewhere ? std::string_view(music->path.native()) : file_name);
}

}  // namespace platform
