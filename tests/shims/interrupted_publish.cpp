// Preloaded into pack_publish by its tests, to force the bad moments of a publish: with
// PUBLISH_KILLED_BEFORE_RENAME set, the publisher is killed just before it renames its
// written file into place; with PUBLISH_DISK_FULL set, a write into one of its part files
// gets half of its bytes on disk, then ENOSPC, as a full disk gives.

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsPart(int fd) {
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<std::size_t>(length)).find(".publishing-") !=
                           std::string::npos;
}

}  // namespace

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  using Renameat = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Renameat>(::dlsym(RTLD_NEXT, "renameat"));
  if (std::getenv("PUBLISH_KILLED_BEFORE_RENAME") != nullptr) ::raise(SIGKILL);
  return real(from_folder, from, to_folder, to);
}

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
  if (std::getenv("PUBLISH_DISK_FULL") == nullptr || !IsPart(fd)) return real(fd, bytes, count);
  if (::lseek(fd, 0, SEEK_CUR) == 0 && count > 1) return real(fd, bytes, count / 2);
  errno = ENOSPC;
  return -1;
}
