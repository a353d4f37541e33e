// Preloaded into the installed viewer: another user makes the folder that the viewer is
// about to make, just before it does. When the viewer makes SQUAT_FOLDER, that folder is
// made here first and given to SQUAT_OWNER (a user id, for its group too), and the
// viewer's own mkdir finds it there; each time adds a line to SQUAT_LOG, so that the test
// knows the order was forced.

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int mkdir(const char* path, mode_t mode) {
  using Mkdir = int (*)(const char*, mode_t);
  static const auto real = reinterpret_cast<Mkdir>(::dlsym(RTLD_NEXT, "mkdir"));
  const char* squatted = std::getenv("SQUAT_FOLDER");
  const char* owner = std::getenv("SQUAT_OWNER");
  if (squatted != nullptr && owner != nullptr && std::strcmp(path, squatted) == 0 &&
      real(path, 0755) == 0) {
    const auto user = static_cast<uid_t>(std::strtoul(owner, nullptr, 10));
    if (::chown(path, user, user) == 0) {
      if (const char* log = std::getenv("SQUAT_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
          std::fputs("squatted\n", file);
          std::fclose(file);
        }
      }
    }
  }
  return real(path, mode);
}
