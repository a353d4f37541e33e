// Where an installed program finds its music: an installation laid out in a scratch
// directory (bin/, share/wpinfo/WP_INFO.MOD), a home and a current directory of its own.

#include "platform/installed_music.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/wpinfo_session.h"

namespace {

namespace fs = std::filesystem;
namespace pc = platform::pc;
using platform::MusicFile;
using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

// Checks which WP_INFO.MOD platform::FindMusicFile gives a program: the current directory's, a
// copy in the user's data home, or the installed one for reading. The fixture makes a new prefix,
// home and current directory for each test; a test changes that tree, calls Find or FindInstalled,
// then compares the kind returned with the bytes, links and inodes on disk. Find hands over the
// current directory as an open descriptor, so the process never changes its own. The last test
// covers platform::UserDataHome and works on the environment instead.
constexpr char kMusic[] = "WP_INFO.MOD";
// Stands in for a module: the tune, the line count, the device (none chosen).
const Bytes kInstalled = {'t', 'u', 'n', 'e', 0x5E, 0x02, pc::kNoDevice};
// Differs from kInstalled in the tune and in the line count: 5F 02 is 0x025F, 607 lines, where 5E
// 02 is 606.
const Bytes kUpgraded = {'n', 'e', 'w', ' ', 't', 'u', 'n', 'e', 0x5F, 0x02, pc::kNoDevice};

// Takes the module by value, so the shared constants stay as they are. The device is the last
// byte, so the module must not be empty.
Bytes WithDevice(Bytes module, std::uint8_t device) {
  module.back() = device;
  return module;
}

// stat follows symbolic links, so a link gives its target's inode. A file that was replaced shows
// another inode, which comparing bytes alone would not tell.
ino_t InodeOf(const fs::path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_ino;
}

class InstalledMusic : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(Prefix() / "bin");
    fs::create_directories(Installed().parent_path());
    fs::create_directories(Current());
    fs::create_directories(Home());
    // Mode 0444 leaves the installed module read-only, so a test that rewrites it must first add
    // the owner's write permission.
    WriteBytes(Installed(), kInstalled, 0444);
  }
  void TearDown() override {
    if (current_fd_ >= 0) ::close(current_fd_);
  }

  fs::path Prefix() const { return scratch_.path() / "usr"; }
  fs::path Installed() const { return Prefix() / "share/wpinfo" / kMusic; }
  fs::path Home() const { return scratch_.path() / "home"; }
  fs::path DataHome() const { return Home() / ".local/share"; }
  fs::path UserCopy() const { return DataHome() / "wpinfo" / kMusic; }
  fs::path Current() const { return scratch_.path() / "current"; }

  // May be called several times in a test: the descriptor of the call before is closed first, and
  // TearDown closes the last one. No program file is made anywhere in these tests, so `program` is
  // just a path.
  MusicFile Find(const fs::path& program, const fs::path& current) {
    if (current_fd_ >= 0) ::close(current_fd_);
    current_fd_ = ::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return platform::FindMusicFile(
        {program, "wpinfo", kMusic, user_data_home_, Home(), current_fd_, ::geteuid()});
  }
  MusicFile FindInstalled() { return Find(Prefix() / "bin/wpinfo", Current()); }

  // Declared before user_data_home_, whose initialiser calls DataHome() and so needs scratch_ to
  // exist already.
  testing_support::ScratchDirectory scratch_{"installed-music"};
  // A test may put another folder here before it calls Find; nullopt stands for a user without a
  // data home.
  std::optional<fs::path> user_data_home_ = DataHome();
  int current_fd_ = -1;
};

TEST_F(InstalledMusic, FromADirectoryWithoutMusicTheUserCopyIsMadeFromTheInstalledOne) {
  const MusicFile found = FindInstalled();
  ASSERT_EQ(found.kind, MusicFile::Kind::kUserCopy) << found.unkept_because;
  // Both sides are made canonical, so a link somewhere above the scratch directory cannot make
  // equal places look different.
  EXPECT_EQ(fs::canonical(found.path), fs::canonical(UserCopy()));
  EXPECT_EQ(ReadBytes(UserCopy()), kInstalled);
  // The mask leaves the nine permission bits, which must be 0700: nothing for group or others.
  EXPECT_EQ(fs::status(UserCopy().parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all)
      << "the user's data folder is private";
  EXPECT_EQ(ReadBytes(Installed()), kInstalled);
}

// Each program that does not find its installed module beside it: a build tree, a kit's
// output folder, a bin/ folder without share/wpinfo/, a program not named from bin/.
TEST_F(InstalledMusic, AProgramThatIsNotInstalledLooksInTheCurrentDirectoryOnly) {
  fs::create_directories(scratch_.path() / "kit/bin");
  for (const fs::path& program :
       {scratch_.path() / "build/wpinfo", scratch_.path() / "kit/bin/wpinfo",
        Prefix() / "share/wpinfo/wpinfo", fs::path()}) {
    // The current directory holds no module here, so this kind names the place to look and does
    // not promise a file.
    EXPECT_EQ(Find(program, Current()).kind, MusicFile::Kind::kCurrentDirectory) << program;
  }
  EXPECT_FALSE(fs::exists(DataHome())) << "nothing is made for a program that is not installed";
}

TEST_F(InstalledMusic, AProgramInGamesFindsItsModuleToo) {
  EXPECT_EQ(Find(Prefix() / "games/wpinfo", Current()).kind, MusicFile::Kind::kUserCopy);
}

TEST_F(InstalledMusic, TheCurrentDirectorysOwnModuleKeepsItsPrecedence) {
  // A separate file with a device of its own: neither its inode nor its last byte is the installed
  // module's.
  WriteBytes(Current() / kMusic, WithDevice(kInstalled, pc::kCovox));
  EXPECT_EQ(FindInstalled().kind, MusicFile::Kind::kCurrentDirectory);
  EXPECT_FALSE(fs::exists(UserCopy()));
}

// The installed file itself, by the same inode: run in share/wpinfo/, through a link or a
// hard link; the user's copy takes the device instead.
TEST_F(InstalledMusic, TheInstalledFileInTheCurrentDirectoryCountsAsTheInstalledOne) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& installed, const fs::path& current);
  };
  const std::vector<Case> cases = {
      {"symbolic link",
       [](const fs::path& installed, const fs::path& current) {
         fs::create_symlink(installed, current / kMusic);
       }},
      {"hard link",
       [](const fs::path& installed, const fs::path& current) {
         fs::create_hard_link(installed, current / kMusic);
       }},
  };
  EXPECT_EQ(Find(Prefix() / "bin/wpinfo", Installed().parent_path()).kind,
            MusicFile::Kind::kUserCopy)
      << "run in the installed module's own folder";
  for (const Case& run : cases) {
    // Clears the link of the round before, as creating a link over an existing name fails.
    // Removing a link leaves the installed file alone, and in the first round there is nothing to
    // remove.
    fs::remove(Current() / kMusic);
    run.make(Installed(), Current());
    EXPECT_EQ(FindInstalled().kind, MusicFile::Kind::kUserCopy) << run.what;
  }
}

TEST_F(InstalledMusic, TheUserCopyKeepsItsDeviceAndIsNotWrittenWhileCurrent) {
  FindInstalled();
  // Plays the part of a viewer that stored the user's choice. The copy now differs from the
  // installed module in its last byte, which must not count as out of date.
  WriteBytes(UserCopy(), WithDevice(kInstalled, pc::kSoundBlaster));
  const ino_t inode = InodeOf(UserCopy());
  EXPECT_EQ(FindInstalled().kind, MusicFile::Kind::kUserCopy);
  EXPECT_EQ(ReadBytes(UserCopy()), WithDevice(kInstalled, pc::kSoundBlaster));
  EXPECT_EQ(InodeOf(UserCopy()), inode) << "a current copy is used as it is";
}

// A new tune, a new line count or a copy of something else: made again, the device kept.
TEST_F(InstalledMusic, AChangedInstalledModuleRenewsTheCopyWithTheUsersDevice) {
  struct Case {
    const char* what;
    Bytes installed;
    Bytes earlier_copy;
  };
  // 0x0260 is 608 lines against 606, with the same tune: a comparison that skipped the whole
  // three-byte trailer would miss this change.
  const Bytes new_line_count = {'t', 'u', 'n', 'e', 0x60, 0x02, pc::kNoDevice};
  const std::vector<Case> cases = {
      {"new tune", kUpgraded, WithDevice(kInstalled, pc::kCovox)},
      {"new line count", new_line_count, WithDevice(kInstalled, pc::kCovox)},
      {"copy of another file", kInstalled, {'x', 'y', pc::kCovox}},
  };
  for (const Case& run : cases) {
    // The module is read-only from SetUp or from the round before, so it is opened for writing
    // before its new bytes go in.
    fs::permissions(Installed(), fs::perms::owner_write, fs::perm_options::add);
    WriteBytes(Installed(), run.installed, 0444);
    fs::create_directories(UserCopy().parent_path());
    WriteBytes(UserCopy(), run.earlier_copy);
    EXPECT_EQ(FindInstalled().kind, MusicFile::Kind::kUserCopy) << run.what;
    // The new tune, for example, must arrive as kUpgraded with kCovox as its last byte: content
    // from the installed file, device from the earlier copy.
    EXPECT_EQ(ReadBytes(UserCopy()), WithDevice(run.installed, pc::kCovox)) << run.what;
  }
}

TEST_F(InstalledMusic, AUserCopyThatIsALinkToTheInstalledFileIsReplacedNotWritten) {
  fs::create_directories(UserCopy().parent_path());
  fs::create_symlink(Installed(), UserCopy());
  EXPECT_EQ(FindInstalled().kind, MusicFile::Kind::kUserCopy);
  EXPECT_FALSE(fs::is_symlink(UserCopy()));
  // InodeOf follows links, so the two would be equal if the copy were still a link, symbolic or
  // hard.
  EXPECT_NE(InodeOf(UserCopy()), InodeOf(Installed()));
  EXPECT_EQ(ReadBytes(Installed()), kInstalled);
}

// No home, a data home under the installation's prefix, or one where nothing can be made:
// the installed module, only read, rather than a copy under the prefix.
TEST_F(InstalledMusic, WithoutAPlaceForTheUserCopyTheInstalledModuleIsOnlyRead) {
  WriteBytes(scratch_.path() / "a-file", {});
  // With share as the data home, the user's copy would have the very path of the installed module.
  // The last entry needs a folder below a regular file, which cannot be made.
  const std::vector<std::optional<fs::path>> homes = {std::nullopt, Prefix() / "share",
                                                      Prefix() / "home/.local/share",
                                                      scratch_.path() / "a-file/.local/share"};
  for (const auto& home : homes) {
    user_data_home_ = home;
    const MusicFile found = Find(Prefix() / "bin/wpinfo", Installed().parent_path());
    EXPECT_EQ(found.kind, MusicFile::Kind::kReadOnly) << home.value_or("no home");
    EXPECT_EQ(found.path, Installed()) << home.value_or("no home");
    EXPECT_NE(found.unkept_because, "") << home.value_or("no home");
  }
  EXPECT_FALSE(fs::exists(Prefix() / "share/wpinfo/wpinfo")) << "a folder under the prefix";
  EXPECT_FALSE(fs::exists(Prefix() / "home")) << "a folder under the prefix";
  EXPECT_EQ(ReadBytes(Installed()), kInstalled);
}

// A data folder that its group may write: a private group of the user's alone may (root's,
// for tests run as root), any other group stands for other users.
TEST_F(InstalledMusic, ADataFolderThatItsGroupMayWriteIsTheUsersOnlyForAPrivateGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "root's private group stands for the user's";
  struct Case {
    gid_t group;
    MusicFile::Kind kind;
  };
  constexpr gid_t kOtherGroup = 65534;  // nogroup
  // The second round finds the copy that the first one made; the folder's group is all that
  // differs, so the group decides the kind.
  for (const Case run :
       {Case{0, MusicFile::Kind::kUserCopy}, Case{kOtherGroup, MusicFile::Kind::kReadOnly}}) {
    fs::create_directories(UserCopy().parent_path());
    ASSERT_EQ(::chown(UserCopy().parent_path().c_str(), 0, run.group), 0);
    fs::permissions(UserCopy().parent_path(), fs::perms(0770));
    EXPECT_EQ(FindInstalled().kind, run.kind) << "group " << run.group;
  }
}

TEST_F(InstalledMusic, UserDataHomeFollowsTheXdgVariablesAndHome) {
  struct Case {
    const char* data_home;  // nullptr: unset
    const char* home;
    std::optional<fs::path> expected;
  };
  const std::vector<Case> cases = {
      {"/data", "/home/u", fs::path("/data")},
      {nullptr, "/home/u", fs::path("/home/u/.local/share")},
      {"", "/home/u", fs::path("/home/u/.local/share")},
      {"relative/data", "/home/u", fs::path("/home/u/.local/share")},
  };
  const char* saved_data_home = std::getenv("XDG_DATA_HOME");
  const char* saved_home = std::getenv("HOME");
  // The old values are copied because setenv may invalidate what getenv returned. Afterwards the
  // two pointers serve just to tell whether a variable was set.
  const std::string data_home_before = saved_data_home ? saved_data_home : "";
  const std::string home_before = saved_home ? saved_home : "";
  for (const Case& run : cases) {
    if (run.data_home) {
      ::setenv("XDG_DATA_HOME", run.data_home, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("HOME", run.home, 1);
    EXPECT_EQ(platform::UserDataHome(), run.expected) << (run.data_home ? run.data_home : "unset");
  }
  // A variable that was unset is unset again, not left empty, so that later tests in this process
  // find the environment as it was.
  saved_data_home ? ::setenv("XDG_DATA_HOME", data_home_before.c_str(), 1)
                  : ::unsetenv("XDG_DATA_HOME");
  saved_home ? ::setenv("HOME", home_before.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
