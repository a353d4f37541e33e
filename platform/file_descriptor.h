#pragma once
// An open file descriptor of the desktop's, closed with its owner on every way out.

#include <unistd.h>

namespace platform {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  // The descriptor, or a negative number where the open failed.
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace platform
