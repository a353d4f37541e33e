/*
 * Follows one pack file by putting an inotify watch on its folder and hands over its bytes when
 * they change. The constructor settles the path and sets the watch; a failure leaves a reason in
 * why_not_, which makes fd() negative. Check empties the event queue, rereads the file if an event
 * concerned it, and stores differing bytes in newer_, from which TakeNewerPackFile removes them.
 * The mutex guards newer_ between Check, Ready and TakeNewerPackFile.
 */
#include "platform/pack_watch/pack_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "data/pack_file.h"

namespace platform {
namespace {

// A file written in place is taken once it is closed, never half written.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO;

// A bare name such as "demo.wpk" has an empty parent path, which inotify could not watch, so "."
// stands in for it.
std::filesystem::path FolderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

std::filesystem::path FollowedPath(const PackSearch& search, const ShownPack& shown) {
  if (!shown.path.empty()) return shown.path;
  const std::vector<std::filesystem::path> places = PackPlaces(search.program, search.name);
  return places.empty() ? std::filesystem::path() : places.front();
}

std::string& LastWords() {
  static std::string words;
  return words;
}

void SayLastWords() { std::fputs(LastWords().c_str(), stderr); }

}  // namespace

PackFileWatcher::PackFileWatcher(const PackSearch& search, const ShownPack& shown)
    : path_(FollowedPath(search, shown)),
      follow_link_(!search.named.empty()),
      inotify_(path_.empty() ? -1 : inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      last_(shown.bytes) {
  Watch();
}

void PackFileWatcher::Watch() {
  const std::string not_followed = ": not followed while the program runs: ";
  if (path_.empty()) {
    why_not_ = "the pack file" + not_followed + "the program's folder is unknown";
  } else if (inotify_.get() < 0 ||
             inotify_add_watch(inotify_.get(), FolderOf(path_).c_str(), kEvents) < 0) {
    why_not_ = path_.string() + not_followed + std::strerror(errno);
  }
}

bool PackFileWatcher::Check() {
  // The events go first, so a write that ends during the read queues a new event and leads to
  // another read.
  if (EventsNameTheFile()) ReadTheFile();
  return Ready();
}

bool PackFileWatcher::Ready() const {
  const std::lock_guard lock(mutex_);
  return newer_.has_value();
}

std::optional<std::vector<std::uint8_t>> PackFileWatcher::TakeNewerPackFile() {
  const std::lock_guard lock(mutex_);
  // The exchange empties newer_, so the same bytes are handed over once.
  return std::exchange(newer_, std::nullopt);
}

// An overflowed queue may have lost the file's own event.
bool PackFileWatcher::EventsNameTheFile() {
  alignas(inotify_event) std::array<char, 4096> buffer;
  bool named = false;
  // Reads on after a match until the non-blocking descriptor has nothing left; otherwise fd()
  // would stay readable.
  for (;;) {
    const ssize_t length = read(inotify_.get(), buffer.data(), buffer.size());
    if (length <= 0) return named;
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      named = named || (event->mask & IN_Q_OVERFLOW) != 0 ||
              (event->len > 0 && path_.filename() == event->name);
      // Records vary in length: a 16-byte header with a 16-byte padded name moves `at` by 32.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// Bounded, and never through a link put in the place of a file not named by --pack; a file gone, or
// one that is no regular file, gives nothing. One byte over the most a pack file has, for the core
// to refuse.
void PackFileWatcher::ReadTheFile() {
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test then turns away.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow_link_ ? 0 : O_NOFOLLOW);
  const FileDescriptor file(open(path_.c_str(), flags));
  struct stat status = {};
  if (file.get() < 0 || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return;
  std::vector<std::uint8_t> bytes(data::kMostPackFileBytes + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  // Locked only after the file is read, so a slow disk does not hold up TakeNewerPackFile.
  const std::lock_guard lock(mutex_);
  if (bytes == last_) return;
  last_ = bytes;
  // Replaces bytes not yet taken, so the taker gets the latest version.
  newer_ = std::move(bytes);
}

void SayAtExitWhyNotFollowed(const PackFileWatcher& watcher, std::string_view program) {
  if (watcher.why_not().empty()) return;
  // This first use constructs the static string before atexit registers the handler, so at exit
  // the handler runs before the string is destroyed.
  LastWords() = std::string(program) + ": " + watcher.why_not() + "\n";
  std::atexit(SayLastWords);
}

}  // namespace platform
