#include "kit/pack_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/file_descriptor.h"

namespace kit {
namespace {

namespace fs = std::filesystem;

// What the opened file really is: the kernel's name for it, so that no link swapped in
// between the check and the read can send it elsewhere.
std::optional<fs::path> RealPathOf(int fd) {
  std::error_code error;
  // A pipe or socket has no path here but a label such as pipe:[4711], which IsWithin then
  // refuses.
  const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  if (error) return std::nullopt;
  return path;
}

// Compares whole path components, so /packs/ab/x is not within /packs/a, although the text starts
// alike. The folder itself does not count: something of `path` must be left after it.
bool IsWithin(const fs::path& path, const fs::path& folder) {
  const auto [folder_end, path_at] =
      std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  return folder_end == folder.end() && path_at != path.end();
}

// Reads at most `most + 1` bytes, so that a file that grows after its size was taken
// is still caught.
bool ReadAtMost(int fd, std::size_t most, std::string& bytes) {
  char chunk[65536];
  while (bytes.size() <= most) {
    // With most = 100 and a file of 150 bytes, the loop ends at 101, and that one byte too many
    // tells Read that the file is too large.
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, most + 1 - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string SizeFault(std::size_t size, std::size_t most, std::string_view what) {
  return "the file has " + std::to_string(size) + " bytes; " + std::string(what) + " at most " +
         std::to_string(most);
}

}  // namespace

PackFolder::PackFolder(const fs::path& folder)
    : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (fd_ < 0) return;
  if (auto real = RealPathOf(fd_)) {
    real_ = std::move(*real);
  } else {
    ::close(fd_);
    // Without a real path Read could not tell inside from outside, so the folder counts as not
    // opened; -1 also keeps the destructor from closing it a second time.
    fd_ = -1;
  }
}

PackFolder::~PackFolder() {
  if (fd_ >= 0) ::close(fd_);
}

bool PackFolder::Has(std::string_view name) const {
  struct stat about;
  return ::fstatat(fd_, std::string(name).c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::string> PackFolder::Named(std::string_view prefix) const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(real_, error)) {
    const std::string name = entry.path().filename().string();
    const bool named = name.size() >= prefix.size() &&
                       std::equal(prefix.begin(), prefix.end(), name.begin(),
                                  [](char a, char b) { return Lower(a) == Lower(b); });
    // is_directory follows links, so a link to a folder is left out too, while a link to nowhere
    // is kept and becomes a fault in Read.
    if (named && !entry.is_directory(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::time_t PackFolder::NewestChange() const {
  // Stays 0 when nothing counts. The folder's own time is not looked at, so deleting an entry does
  // not raise the result.
  std::time_t newest = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(real_, error)) {
    struct stat about;
    if (::fstatat(fd_, entry.path().filename().c_str(), &about, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(about.st_mode))
      newest = std::max(newest, about.st_mtime);
  }
  return newest;
}

std::optional<std::string> PackFolder::Read(std::string_view name, std::size_t most_bytes,
                                            std::string_view what, Faults& faults) const {
  // Without waiting: a FIFO put under the name would hold the open.
  const platform::FileDescriptor file(
      ::openat(fd_, std::string(name).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) {
    faults.Add(name, 1, 1, std::string("cannot be read: ") + std::strerror(errno));
    return std::nullopt;
  }
  const std::optional<fs::path> real = RealPathOf(file.get());
  if (!real || !IsWithin(*real, real_)) {
    // Where it leads stays unsaid: it may be someone's private file.
    faults.Add(name, 1, 1, "a link out of the pack; only files inside the pack folder are read");
    return std::nullopt;
  }
  struct stat about;
  if (::fstat(file.get(), &about) != 0 || !S_ISREG(about.st_mode)) {
    faults.Add(name, 1, 1, "not a regular file");
    return std::nullopt;
  }
  // Asked only after the regular file test, since st_size says little about other kinds. It spares
  // reading a file that is too large already; the count after ReadAtMost catches one that grew
  // since.
  if (static_cast<std::uintmax_t>(about.st_size) > most_bytes) {
    faults.Add(name, 1, 1, SizeFault(static_cast<std::size_t>(about.st_size), most_bytes, what));
    return std::nullopt;
  }
  std::string bytes;
  if (!ReadAtMost(file.get(), most_bytes, bytes)) {
    faults.Add(name, 1, 1, std::string("cannot be read: ") + std::strerror(errno));
    return std::nullopt;
  }
  if (bytes.size() > most_bytes) {
    // The size named here is most_bytes + 1, where the reading stopped, not the file's full size.
    faults.Add(name, 1, 1, SizeFault(bytes.size(), most_bytes, what));
    return std::nullopt;
  }
  return bytes;
}

}  // namespace kit
