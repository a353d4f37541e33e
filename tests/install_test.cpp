// The installation as the package makes it: `cmake --install` of this build into a staging root
// under /usr, then the installed files and programs themselves.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/wpinfo_session.h"

namespace {

using namespace std::chrono_literals;
using std::filesystem::path;
using testing_support::Bytes;
using testing_support::ReadBytes;

constexpr char kRejection[] =
    "\r\nSorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!\r\n\r\n";

struct Finished {
  int status = -1;
  std::string output;
};

std::string Quoted(const path& file) { return "'" + file.string() + "'"; }

std::string Text(const path& file) {
  const Bytes bytes = ReadBytes(file).value_or(Bytes{});
  return {bytes.begin(), bytes.end()};
}

// A shell command, its two output streams gathered in a file of `directory`.
Finished RunShell(const path& directory, const std::string& command) {
  const path log = directory / "command.log";
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(log)};
}

class Installed : public testing::Test {
 protected:
  void SetUp() override {
    const Finished install =
        RunShell(scratch_.path(), "DESTDIR=" + Quoted(scratch_.path() / "root") + " " +
                                      Quoted(WPINFO_CMAKE) + " --install " +
                                      Quoted(WPINFO_BUILD_DIR) + " --prefix /usr");
    ASSERT_EQ(install.status, 0) << install.output;
  }
  path Usr() const { return scratch_.path() / "root" / "usr"; }

  testing_support::ScratchDirectory scratch_{"install"};
};

TEST_F(Installed, PutsEachFileInItsPlace) {
  struct Expected {
    const char* file;
    bool executable;
  };
  for (const Expected expected :
       {Expected{"bin/wpinfo", true}, Expected{"bin/wpinfo-vga", true},
        Expected{"share/man/man6/wpinfo.6.gz", false},
        Expected{"share/man/man6/wpinfo-vga.6.gz", false},
        Expected{"share/applications/wpinfo-vga.desktop", false},
        Expected{"share/icons/hicolor/scalable/apps/wpinfo-vga.svg", false},
        Expected{"share/wpinfo/WP_INFO.MOD", false}}) {
    const auto status = std::filesystem::status(Usr() / expected.file);
    ASSERT_TRUE(std::filesystem::is_regular_file(status)) << expected.file;
    const auto execute = std::filesystem::perms::owner_exec | std::filesystem::perms::others_exec;
    EXPECT_EQ((status.permissions() & execute) == execute, expected.executable) << expected.file;
  }
}

// Not the build folder's copy, whose last byte keeps the device chosen there (and which may
// come from an older score): the module of today's score, which asks for a device at first.
TEST_F(Installed, ModuleHasNoDeviceChosen) {
  const path fresh = scratch_.path() / "fresh.mod";
  const Finished compose = RunShell(
      scratch_.path(), Quoted(WPINFO_COMPOSER) + " " +
                           Quoted(WPINFO_SOURCE_DIR "/data/music/score.txt") + " " + Quoted(fresh));
  ASSERT_EQ(compose.status, 0) << compose.output;
  const auto installed = ReadBytes(Usr() / "share/wpinfo/WP_INFO.MOD");
  ASSERT_TRUE(installed && !installed->empty());
  EXPECT_EQ(installed->back(), platform::pc::kNoDevice);
  EXPECT_EQ(installed, ReadBytes(fresh));
}

TEST_F(Installed, ProgramsRunAndTurnDownAMachineWithoutTheirScreen) {
  struct Case {
    const char* program;
    std::vector<std::string> environment;
  };
  const std::vector<Case> cases = {
      {"wpinfo", {"TERM=dumb"}},
      {"wpinfo-vga", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
  };
  for (Case run : cases) {
    run.environment.push_back("SDL_AUDIODRIVER=dummy");
    {
      testing_support::ChildProcess program(Usr() / "bin" / run.program, scratch_.path(),
                                            run.environment);
      EXPECT_EQ(program.WaitForExit(20s), 0) << run.program;
    }
    EXPECT_EQ(Text(scratch_.path() / "stdout.txt"), kRejection) << run.program;
    EXPECT_NE(Text(scratch_.path() / "stderr.txt"), "") << run.program << ": no reason given";
  }
}

TEST_F(Installed, ManualPageAndDesktopEntryPassTheirCheckers) {
  const std::string page = Quoted(Usr() / "share/man/man6/wpinfo.6.gz");
  const std::string entry = Quoted(Usr() / "share/applications/wpinfo-vga.desktop");
  struct Checker {
    const char* program;
    std::string command;
    bool says_nothing;  // when all is well
  };
  const std::vector<Checker> checkers = {
      {"mandoc", "mandoc -Tlint -Wwarning " + page, true},
      {"groff", "zcat " + page + " | groff -man -Tutf8 -ww -z", true},
      {"lexgrog", "lexgrog " + page, false},
      {"desktop-file-validate", "desktop-file-validate " + entry, true},
  };
  std::vector<std::string> missing;
  for (const Checker& checker : checkers) {
    if (!testing_support::HaveProgram(checker.program)) {
      missing.push_back(checker.program);
      continue;
    }
    const Finished check = RunShell(scratch_.path(), checker.command);
    EXPECT_EQ(check.status, 0) << checker.command << "\n" << check.output;
    if (checker.says_nothing) {
      EXPECT_EQ(check.output, "") << checker.command;
    }
  }
  if (missing.size() == checkers.size()) GTEST_SKIP() << "no checker is installed";
}

}  // namespace
