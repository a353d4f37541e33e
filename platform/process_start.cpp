/*
 * Opens /dev/null until a descriptor above 2 comes back: open gives the lowest free number, so
 * each closed standard one is filled first.
 */
#include "platform/process_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace platform {
namespace {

constexpr int kStandardDescriptors = 3;

void FillStandardDescriptors() {
  for (;;) {
    const int fd = ::open("/dev/null", O_RDWR);
    if (fd < 0) return;
    if (fd >= kStandardDescriptors) {
      ::close(fd);
      return;
    }
  }
}

}  // namespace

void PrepareProcess() {
  FillStandardDescriptors();
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
