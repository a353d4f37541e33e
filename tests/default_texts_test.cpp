// The default build's own texts as they were before a party could have its own: --help and
// --version of both programs, the manual page, the copyright and the changelog, byte for
// byte against the files in tests/golden/ that the build before it wrote.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kGolden = fs::path(WPINFO_SOURCE_DIR) / "tests/golden";
const fs::path kInstalled = fs::path(WPINFO_BUILD_DIR) / "installed";

std::string Text(const fs::path& file) {
  const auto bytes = testing_support::ReadBytes(file);
  EXPECT_TRUE(bytes.has_value()) << file << " cannot be read";
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// A gzip file's text, as the package installs the manual page and the changelog.
std::string Unzipped(const fs::path& file) {
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(file.c_str(), "rb"), gzclose);
  EXPECT_NE(in, nullptr) << file << " cannot be read";
  std::string text;
  std::array<char, 4096> block{};
  for (int read = 0; in != nullptr && (read = gzread(in.get(), block.data(), block.size())) > 0;)
    text.append(block.data(), static_cast<std::size_t>(read));
  return text;
}

// What the program prints on its standard output given `option`.
std::string Printed(const char* program, const std::string& option) {
  const testing_support::ScratchDirectory scratch("default_texts");
  testing_support::ChildProcess child(program, scratch.path(), {}, {option});
  EXPECT_EQ(child.WaitForExit(10s), 0) << program << " " << option;
  return Text(scratch.path() / "stdout.txt");
}

TEST(DefaultTexts, AreTheOnesTheDefaultBuildWroteBefore) {
  if (std::string(WPINFO_NAME) != "wpinfo") GTEST_SKIP() << "a build of another name";
  struct Case {
    const char* golden;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"default_help_wpinfo.txt", Printed(WPINFO_TERMINAL_PROGRAM, "--help")},
      {"default_help_wpinfo-vga.txt", Printed(WPINFO_WINDOW_PROGRAM, "--help")},
      {"default_version_wpinfo.txt", Printed(WPINFO_TERMINAL_PROGRAM, "--version")},
      {"default_version_wpinfo-vga.txt", Printed(WPINFO_WINDOW_PROGRAM, "--version")},
      {"default_manual.1", Unzipped(kInstalled / "wpinfo.1.gz")},
      {"default_copyright", Text(kInstalled / "copyright")},
      {"default_changelog", Unzipped(kInstalled / "changelog.gz")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text, Text(kGolden / c.golden)) << c.golden;
}

}  // namespace
