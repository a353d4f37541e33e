#pragma once
// A directory of a test's or the benchmark's own under the temporary one.

#include <filesystem>
#include <string>

namespace testing_support {

// A fresh directory, wpinfo-`name`-XXXXXX, that no other run shares; removed with
// everything in it.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path MusicFile() const { return path_ / "WP_INFO.MOD"; }

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
