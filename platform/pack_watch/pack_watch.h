#pragma once
// The pack file followed while the desktop programs run: inotify on its folder hears a file
// written and closed under its name, or moved there (a publisher's write-then-rename), also
// one that was not there at the start. Its bytes count as newer only when they differ from
// the last ones seen; the core checks them as it checks every pack file.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/platform.h"

namespace platform {

// The pack file beside `program`, named after the programs: where the viewer finds one.
// Empty without a program.
std::filesystem::path PackFileBeside(const std::filesystem::path& program, std::string_view name);

class PackFileWatcher : public PackUpdates {
 public:
  // `shown`: the bytes of the file the program's sheet came from; empty when none did. An
  // empty `path`, or a folder inotify cannot watch, is not followed: the sheet stays.
  PackFileWatcher(std::filesystem::path path, std::vector<std::uint8_t> shown);

  // Readable when the folder has changed; negative when it is not followed.
  int fd() const { return inotify_.get(); }
  // Once fd() is readable: takes its events, and the file's bytes when they were about it.
  // True when newer bytes wait for TakeNewerPackFile. The window's own thread calls it.
  bool Check();
  bool Ready() const;
  std::optional<std::vector<std::uint8_t>> TakeNewerPackFile() override;

 private:
  bool EventsNameTheFile();
  void ReadTheFile();

  std::filesystem::path path_;
  FileDescriptor inotify_;
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> last_;  // the bytes seen last
  std::optional<std::vector<std::uint8_t>> newer_;
};

}  // namespace platform
