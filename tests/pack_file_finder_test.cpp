// Where the desktop programs find the pack file they show, and what they refuse: real files
// in a folder of the test's own, the converter's pack file of the second pack among them.

#include "platform/pack_file/pack_file_finder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "data/pack_file.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadBytes;
using testing_support::WriteBytes;

const fs::path kSecondPackFile = fs::path(WPINFO_SECOND_PACK_OUTPUT) / "pixelsommer.wpk";
constexpr std::size_t kSecondPackLines = 1234;  // tests/second_pack/info.txt

// The second pack's file written at `path`, cut to `size` bytes when that is given.
void PutPack(const fs::path& path, std::size_t size = 0) {
  Bytes bytes = *ReadBytes(kSecondPackFile);
  // Zero means the whole file, so this helper cannot write an empty one. The cases pass 100, which
  // keeps the start of a real pack and loses the rest: the finder must then report "damaged", not
  // "not a pack file".
  if (size != 0) bytes.resize(size);
  // The installed place needs this, because Layout makes only the bin folder; for a folder that
  // exists already the call does nothing.
  fs::create_directories(path.parent_path());
  WriteBytes(path, bytes);
}

// A folder laid out as an installed program's: <root>/bin/pixelsommer and
// <root>/share/pixelsommer/, with what each case puts there.
struct Layout {
  // Declared first because the paths below are built from it, and members are initialised in the
  // order of their declaration.
  testing_support::ScratchDirectory root{"pack_finder"};
  fs::path program = root.path() / "bin" / "pixelsommer";
  fs::path beside = root.path() / "bin" / "pixelsommer.wpk";
  fs::path installed = root.path() / "share" / "pixelsommer" / "pixelsommer.wpk";
  fs::path elsewhere = root.path() / "elsewhere.wpk";
  // No program file is written here: the finder is only told its path, and the cases look at what
  // lies around it.
  Layout() { fs::create_directories(program.parent_path()); }
};

// One row of the table: `put`, `named` and `built_in` set the scene, `shown` and `refusal` say
// what must come of it. A null `refusal` means that a sheet must be found; an empty one is still a
// refusal, so the two must not be confused.
struct Case {
  const char* name;
  std::function<void(const Layout&)> put;
  bool named;  // --pack names `elsewhere`
  bool built_in;
  // The file shown (empty: the built-in sheet), or, when `refusal` is set, what the line
  // says after the file's path (empty: the line that names every place).
  std::function<fs::path(const Layout&)> shown;
  const char* refusal;
};

fs::path Beside(const Layout& layout) { return layout.beside; }
fs::path Installed(const Layout& layout) { return layout.installed; }
fs::path Elsewhere(const Layout& layout) { return layout.elsewhere; }
fs::path BuiltIn(const Layout&) { return {}; }
void Nothing(const Layout&) {}

const Case kCases[] = {
    {"with nothing found, a build's own sheet", Nothing, false, true, BuiltIn, nullptr},
    {"without one, a line naming both places", Nothing, false, false, BuiltIn, ""},
    {"beside the program", [](const Layout& l) { PutPack(l.beside); }, false, false, Beside,
     nullptr},
    {"beside the program before the built-in sheet", [](const Layout& l) { PutPack(l.beside); },
     false, true, Beside, nullptr},
    {"installed", [](const Layout& l) { PutPack(l.installed); }, false, false, Installed, nullptr},
    {"beside before installed",
     [](const Layout& l) {
       PutPack(l.beside);
       // Cut short on purpose: a finder that took the installed file first would answer "damaged"
       // and fail the case.
       PutPack(l.installed, 100);
     },
     false, false, Beside, nullptr},
    {"named before beside",
     [](const Layout& l) {
       PutPack(l.elsewhere);
       PutPack(l.beside, 100);
     },
     true, true, Elsewhere, nullptr},
    {"named through a link, as the user named it",
     [](const Layout& l) {
       PutPack(l.installed);
       // A link named by the user is followed, and the path reported is the link's own, not that
       // of the installed file it leads to.
       fs::create_symlink(l.installed, l.elsewhere);
     },
     true, false, Elsewhere, nullptr},
    {"named but missing, never another", [](const Layout& l) { PutPack(l.beside); }, true, true,
     Elsewhere, "No such file or directory"},
    {"named, cut short", [](const Layout& l) { PutPack(l.elsewhere, 100); }, true, true, Elsewhere,
     "damaged"},
    {"named, no pack file", [](const Layout& l) { WriteBytes(l.elsewhere, Bytes(4000, 'x')); },
     true, true, Elsewhere, "not a pack file"},
    {"named, a FIFO, never waited on", [](const Layout& l) { ::mkfifo(l.elsewhere.c_str(), 0600); },
     true, true, Elsewhere, "not a regular file"},
    {"named, too large",
     [](const Layout& l) { WriteBytes(l.elsewhere, Bytes(data::kMostPackFileBytes + 1, 0)); }, true,
     false, Elsewhere, "larger than"},
    {"a link beside the program is not followed, nor passed over",
     [](const Layout& l) {
       PutPack(l.elsewhere);
       // A whole pack in the next place, so that passing over the link would show a sheet where
       // the case wants a refusal.
       PutPack(l.installed);
       fs::create_symlink(l.elsewhere, l.beside);
     },
     false, true, Beside, "a link, which is not followed"},
    {"an installed link is not followed",
     [](const Layout& l) {
       PutPack(l.elsewhere);
       // PutPack, which would make this folder, is not called for the installed place here, and a
       // link cannot be created in a folder that does not exist.
       fs::create_directories(l.installed.parent_path());
       fs::create_symlink(l.elsewhere, l.installed);
     },
     false, true, Installed, "a link, which is not followed"},
    {"a damaged one beside is no reason for the built-in sheet",
     [](const Layout& l) { PutPack(l.beside, 100); }, false, true, Beside, "damaged"},
    {"a damaged one beside is no reason for the installed one",
     [](const Layout& l) {
       PutPack(l.beside, 100);
       PutPack(l.installed);
     },
     false, false, Beside, "damaged"},
    {"a folder beside", [](const Layout& l) { fs::create_directory(l.beside); }, false, true,
     Beside, "not a regular file"},
};

TEST(PackFileFinder, FindsShowsAndRefusesAsEachPlaceHasIt) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new folder for each row, so that no file of an earlier case can be found by a later one.
    const Layout layout;
    c.put(layout);
    // Null stands for a build without a sheet of its own.
    const data::Sheet* built_in = c.built_in ? &testing_support::BuiltIn() : nullptr;
    const auto found = platform::FindPack(
        {"pixelsommer", layout.program, c.named ? layout.elsewhere : fs::path(), built_in});
    const fs::path shown = c.shown(layout);
    if (c.refusal == nullptr) {
      const auto* pack = std::get_if<platform::ShownPack>(&found);
      // The message is evaluated only when the assertion fails, which is when the result holds the
      // line instead of a pack. A failure here also ends the test, leaving the later rows unrun.
      ASSERT_NE(pack, nullptr) << std::get<std::string>(found);
      EXPECT_EQ(pack->path, shown);
      if (shown.empty()) {
        // Compared by address: the very sheet handed in must come back, not an equal one.
        EXPECT_EQ(&pack->sheet(), built_in);
        continue;
      }
      EXPECT_EQ(pack->sheet().name, "pixelsommer");
      EXPECT_EQ(pack->sheet().LineCount(), kSecondPackLines);
      continue;
    }
    const auto* line = std::get_if<std::string>(&found);
    ASSERT_NE(line, nullptr) << "a sheet shown from " << std::get<platform::ShownPack>(found).path;
    if (*c.refusal == '\0') {
      EXPECT_EQ(*line, "no pack file: looked for " + layout.beside.string() + ", " +
                           layout.installed.string());
    } else {
      // The path must be the one that was refused, which shows that the finder stopped there and
      // did not go on to another place.
      EXPECT_TRUE(line->starts_with(shown.string() + ": ")) << *line;
      EXPECT_NE(line->find(c.refusal), std::string::npos) << *line;
    }
    EXPECT_EQ(line->find('\n'), std::string::npos) << *line;
  }
}

// The data folder is reached from the parent of the program's folder: /usr/games gives
// /usr/share/pixelsommer. An empty program path yields no places at all.
TEST(PackFileFinder, LooksBesideTheProgramThenInItsDataFolder) {
  EXPECT_EQ(platform::PackPlaces("/usr/games/pixelsommer", "pixelsommer"),
            (std::vector<fs::path>{"/usr/games/pixelsommer.wpk",
                                   "/usr/share/pixelsommer/pixelsommer.wpk"}));
  EXPECT_TRUE(platform::PackPlaces({}, "pixelsommer").empty());
}

// The build's own pack keeps its name, however the program is called.
TEST(PackFileFinder, ABuildWithItsOwnPackKeepsItsName) {
  EXPECT_EQ(platform::OwnName("/opt/x/pixelsommer-vga", "-vga"), WPINFO_NAME);
}

}  // namespace
