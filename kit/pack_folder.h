#pragma once
// A pack's folder, read so that no file outside it is ever read (a link may point
// within the pack, never out of it) and no file beyond the size its purpose allows.

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/faults.h"

namespace kit {

// The most bytes of UTF-8 lines that a file of `lines` lines of `columns` columns needs:
// four bytes a character, CR LF, and a byte order mark. A tab stands for columns.
constexpr std::size_t MostTextBytes(std::size_t lines, std::size_t columns) {
  return 3 + lines * (columns * 4 + 2);
}

class PackFolder {
 public:
  explicit PackFolder(const std::filesystem::path& folder);
  ~PackFolder();
  PackFolder(const PackFolder&) = delete;
  PackFolder& operator=(const PackFolder&) = delete;

  bool opened() const { return fd_ >= 0; }
  // The folder as the system resolves it: its real path.
  const std::filesystem::path& real_path() const { return real_; }
  // Whether the folder has an entry of that name, of any kind (a link to nowhere too).
  bool Has(std::string_view name) const;
  // The entries whose names start with `prefix` in any case (MUSIC.XM for music.), folders
  // left out, in name order.
  std::vector<std::string> Named(std::string_view prefix) const;
  // When the newest of its entries last changed (a link's own time, not its target's).
  std::time_t NewestChange() const;
  // The file's bytes; a fault named after it when it leaves the pack, is no regular file,
  // cannot be read or has more than `most_bytes` (`what` says what needs at most that).
  std::optional<std::string> Read(std::string_view name, std::size_t most_bytes,
                                  std::string_view what, Faults& faults) const;

 private:
  int fd_ = -1;
  std::filesystem::path real_;
};

}  // namespace kit
