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
#include "platform/pack_file/pack_file_finder.h"
#include "platform/platform.h"

namespace platform {

class PackFileWatcher : public PackUpdates {
 public:
  // The file `shown` came from, with its bytes as the last seen: the one --pack names (as
  // its links lead, as the finder reads it), or the one found; for the built-in sheet the
  // first place `search` looks in, where a pack file published later is shown. A folder
  // inotify cannot watch is not followed, and said so once the program ends.
  PackFileWatcher(const PackSearch& search, const ShownPack& shown);

  // Readable when the folder has changed; negative when it is not followed.
  int fd() const { return why_not_.empty() ? inotify_.get() : -1; }
  // Once fd() is readable: takes its events, and the file's bytes when they were about it.
  // True when newer bytes wait for TakeNewerPackFile. The window's own thread calls it.
  bool Check();
  bool Ready() const;
  // Why the file is not followed, as a line after the program's name; empty when it is.
  const std::string& why_not() const { return why_not_; }
  std::optional<std::vector<std::uint8_t>> TakeNewerPackFile() override;

 private:
  bool EventsNameTheFile();
  void ReadTheFile();

  void Watch();

  std::filesystem::path path_;
  bool follow_link_;
  FileDescriptor inotify_;
  std::string why_not_;
  mutable std::mutex mutex_;
  std::vector<std::uint8_t> last_;  // the bytes seen last
  std::optional<std::vector<std::uint8_t>> newer_;
};

// `watcher`'s why_not, if any, on stderr after `program`'s name once the program ends, when
// the screen is the shell's again.
void SayAtExitWhyNotFollowed(const PackFileWatcher& watcher, std::string_view program);

}  // namespace platform
