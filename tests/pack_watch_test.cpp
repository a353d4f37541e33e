// The desktop's pack file watcher on real folders: it follows the file the finder showed, the
// bytes shown at the start counting as seen, or, for the built-in sheet, the first place a
// pack file is looked for; a folder it cannot watch is said, not passed over in silence.

#include "platform/pack_watch/pack_watch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kShown = {'s', 'h', 'o', 'w', 'n'};
const Bytes kNewer = {'n', 'e', 'w', 'e', 'r'};

// Waits for the folder's next events, then takes them as the back ends do.
bool CheckAfterEvents(platform::PackFileWatcher& watcher) {
  pollfd ready{watcher.fd(), POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 10'000), 1) << "no event for the folder";
  return watcher.Check();
}

class PackWatch : public ::testing::Test {
 protected:
  fs::path Beside() const { return scratch_.path() / "wpinfo.wpk"; }
  platform::PackSearch Search(const fs::path& named = {}) const {
    return {"wpinfo", scratch_.path() / "wpinfo", named, nullptr};
  }

  testing_support::ScratchDirectory scratch_{"pack-watch"};
};

TEST_F(PackWatch, TheBytesShownAtTheStartAreNoNewerFile) {
  testing_support::WriteBytes(Beside(), kShown);
  platform::PackFileWatcher watcher(Search(), {std::nullopt, nullptr, Beside(), kShown});
  ASSERT_EQ(watcher.why_not(), "");

  testing_support::WriteBytes(Beside(), kShown);
  EXPECT_FALSE(CheckAfterEvents(watcher));
  testing_support::WriteBytes(Beside(), kNewer);
  EXPECT_TRUE(CheckAfterEvents(watcher));
  EXPECT_EQ(watcher.TakeNewerPackFile(), kNewer);
  EXPECT_EQ(watcher.TakeNewerPackFile(), std::nullopt);
}

// Each row a sheet shown at the start and where the newer file then comes.
struct Followed {
  const char* what;
  const char* named;  // --pack's file under the scratch folder; empty when none is named
  const char* file;   // the file then written, under the scratch folder
};

void PrintTo(const Followed& followed, std::ostream* out) { *out << followed.what; }

class PackWatchPlaces : public PackWatch, public ::testing::WithParamInterface<Followed> {};

TEST_P(PackWatchPlaces, FollowTheFileShown) {
  const std::string named = GetParam().named;
  const fs::path named_path = named.empty() ? fs::path() : scratch_.path() / named;
  if (!named.empty()) fs::create_directories(named_path.parent_path());
  // The built-in sheet came from no file; a named one did.
  const platform::ShownPack shown{std::nullopt, nullptr, named_path, {}};
  platform::PackFileWatcher watcher(Search(named_path), shown);
  ASSERT_EQ(watcher.why_not(), "");

  const fs::path file = scratch_.path() / GetParam().file;
  testing_support::WriteBytes(file.string() + ".part", kNewer);
  fs::rename(file.string() + ".part", file);
  EXPECT_TRUE(CheckAfterEvents(watcher));
  EXPECT_EQ(watcher.TakeNewerPackFile(), kNewer);
}

INSTANTIATE_TEST_SUITE_P(Places, PackWatchPlaces,
                         ::testing::Values(Followed{"the_built_in_sheet_beside_the_program", "",
                                                    "wpinfo.wpk"},
                                           Followed{"a_named_file_in_its_own_folder",
                                                    "party/site.wpk", "party/site.wpk"}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(PackWatch, AFolderThatCannotBeWatchedIsSaid) {
  const fs::path gone = scratch_.path() / "gone" / "party.wpk";
  platform::PackFileWatcher watcher(Search(gone), {std::nullopt, nullptr, gone, kShown});
  EXPECT_LT(watcher.fd(), 0);
  EXPECT_THAT(watcher.why_not(), ::testing::StartsWith(gone.string() + ": not followed"));
}

}  // namespace
