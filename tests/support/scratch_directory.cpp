/*
 * Makes a uniquely named directory on construction and deletes its whole tree on destruction.
 */
#include "support/scratch_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace testing_support {

ScratchDirectory::ScratchDirectory(const std::string& name) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("wpinfo-" + name + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  // mkdtemp has replaced the X's in place, so only now is pattern the real path.
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace testing_support
