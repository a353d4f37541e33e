// Publishing a changed pack into a site and a hall made as the kit makes them (the second
// pack converted by this build, the generic terminal program under the party's name, the
// page's files precompressed by the site's own script), through the kit's real publish
// script: only the new pack file and its compressed copies change, a pack with a fault or a
// folder that is not the kit's gets nothing written, a publish cut off before its rename
// or by a full disk leaves the old file whole, and the program running in the hall shows the
// edited line within 2 s.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/child_process.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"
#include "support/wpinfo_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;
using testing_support::ReadBytes;

const fs::path kSource = WPINFO_SOURCE_DIR;
const fs::path kConverted = WPINFO_SECOND_PACK_OUTPUT;
constexpr char kName[] = "pixelsommer";
constexpr char kPage[] =
    "<!doctype html>\n<meta name=\"wpinfo-pack\" content=\"pixelsommer.wpk\">\n<title>P</title>\n";
constexpr char kEditedLine[] = "Willkommen! Heute Abend: Einlass ab 18 Uhr am Hafentor.";
constexpr int kEditedLineIndex = 4;

struct Ran {
  int code;
  std::string errors;
};

std::string Text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Ran RunIn(const fs::path& scratch, fs::path program, std::vector<std::string> arguments,
          std::vector<std::string> environment = {}) {
  testing_support::Launch launch(std::move(program), std::move(arguments));
  launch.environment = testing_support::ChangedEnvironment(environment);
  launch.streams[1] = testing_support::Stream::Null();
  launch.streams[2] =
      testing_support::Stream::File(scratch / "errors.txt", O_WRONLY | O_CREAT | O_TRUNC);
  const pid_t pid = testing_support::Spawn(launch);
  const int code = testing_support::WaitForExit(pid, std::chrono::seconds(60)).value_or(-1);
  return {code, Text(scratch / "errors.txt")};
}

Bytes Gunzipped(const Bytes& bytes) {
  Bytes out(16 * 1024 * 1024);
  z_stream stream{};
  inflateInit2(&stream, 16 + MAX_WBITS);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  inflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// Brotli through Node's zlib, which the kit's site needs anyway.
Bytes Unbrotlied(const fs::path& scratch, const fs::path& file) {
  const fs::path out = scratch / "unbrotlied";
  RunIn(scratch, WPINFO_NODE,
        {"-e",
         "const fs=require('fs');fs.writeFileSync(process.argv[2],require('zlib')"
         ".brotliDecompressSync(fs.readFileSync(process.argv[1])))",
         file.string(), out.string()});
  return ReadBytes(out).value_or(Bytes{});
}

class Publish : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(kSource / "tests/second_pack", pack_);
    fs::create_directories(site_);
    fs::copy_file(WPINFO_GENERIC_TERMINAL, hall_ / kName);
    for (const fs::path& folder : {hall_, site_}) {
      fs::copy_file(kConverted / "pixelsommer.wpk", folder / "pixelsommer.wpk");
      fs::copy_file(kConverted / "WP_INFO.MOD", folder / "WP_INFO.MOD");
    }
    std::ofstream(site_ / "index.html") << kPage;
    std::ofstream(site_ / "wpinfo-web.js") << "// the page's script\n";
    ASSERT_EQ(RunIn(scratch_.path(), WPINFO_NODE,
                    {(kSource / "platform/web/compress_site.js").string(),
                     (site_ / "index.html").string(), (site_ / "WP_INFO.MOD").string(),
                     (site_ / "pixelsommer.wpk").string()})
                  .code,
              0);
    // The hall's viewer keeps the chosen device in the module's last byte.
    Bytes module = *ReadBytes(hall_ / "WP_INFO.MOD");
    module.back() = platform::pc::kCovox;
    testing_support::WriteBytes(hall_ / "WP_INFO.MOD", module);
  }

  void EditLine(int index, const std::string& line) const {
    std::istringstream text(Text(pack_ / "info.txt"));
    std::string lines, each;
    for (int at = 0; std::getline(text, each); ++at) lines += (at == index ? line : each) + "\n";
    std::ofstream(pack_ / "info.txt", std::ios::binary | std::ios::trunc) << lines;
  }

  Ran PublishInto(const std::vector<fs::path>& folders) const {
    std::string list;
    for (const fs::path& folder : folders) list += (list.empty() ? "" : ";") + folder.string();
    return RunIn(scratch_.path(), WPINFO_CMAKE,
                 {"-DPACK=" + pack_.string(), "-DKIT_DIR=" + (scratch_.path() / "kit").string(),
                  "-DCONVERTER=" WPINFO_PACK_CONVERTER, "-DPUBLISHER=" WPINFO_PACK_PUBLISH,
                  "-DNODE=" WPINFO_NODE, "-DSOURCE_DIR=" + kSource.string(), "-DFOLDERS=" + list,
                  "-P", (kSource / "cmake/kit_publish.cmake").string()});
  }

  // What the pack converts into now, by the converter alone.
  fs::path Converted() const {
    const fs::path out = scratch_.path() / "expected";
    EXPECT_EQ(RunIn(scratch_.path(), WPINFO_PACK_CONVERTER, {pack_.string(), out.string()}).code,
              0);
    return out;
  }

  // Every file under the hall (the site within), by its path there.
  std::map<std::string, Bytes> Files() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(hall_)) {
      if (!entry.is_symlink() && entry.is_regular_file())
        files[fs::relative(entry.path(), hall_).string()] = *ReadBytes(entry.path());
    }
    return files;
  }

  std::set<std::string> ChangedSince(const std::map<std::string, Bytes>& before) const {
    std::set<std::string> changed;
    const std::map<std::string, Bytes> now = Files();
    for (const auto& [path, bytes] : now) {
      const auto earlier = before.find(path);
      if (earlier == before.end() || earlier->second != bytes) changed.insert(path);
    }
    for (const auto& [path, bytes] : before) {
      if (!now.contains(path)) changed.insert(path + " (gone)");
    }
    return changed;
  }

  testing_support::ScratchDirectory scratch_{"publish"};
  fs::path pack_ = scratch_.path() / "pack";
  fs::path hall_ = scratch_.path() / kName;
  fs::path site_ = hall_ / "site";
};

// Each row a change and the folders it goes to, and what the publish leaves.
struct Case {
  const char* what;
  std::function<void(const fs::path& pack, const fs::path& scratch, const fs::path& site)> change;
  bool into_a_stranger;  // a folder beside them that the kit did not make
  bool published;
  const char* said;  // a line of the errors
};

void PrintTo(const Case& row, std::ostream* out) { *out << row.what; }

void NoChange(const fs::path&, const fs::path&, const fs::path&) {}

const Case kCases[] = {
    {"a one-line edit", NoChange, false, true, ""},
    // The module's trailer counts the lines; its music is the same.
    {"a line more",
     [](const fs::path& pack, const fs::path&, const fs::path&) {
       std::ofstream(pack / "info.txt", std::ios::app) << "Bis bald!\n";
     },
     false, true, ""},
    {"a line too long",
     [](const fs::path& pack, const fs::path&, const fs::path&) {
       std::ofstream(pack / "info.txt", std::ios::app) << std::string(81, 'x') << "\n";
     },
     false, false, "info.txt:1235:81: line longer than 80 columns"},
    {"a folder that the kit did not make", NoChange, true, false,
     "not a folder that the kit made for pixelsommer"},
    {"a compressed copy that is a link out of the site",
     [](const fs::path&, const fs::path& scratch, const fs::path& site) {
       std::ofstream(scratch / "someone's.txt") << "someone's\n";
       fs::remove(site / "pixelsommer.wpk.gz");
       fs::create_symlink(scratch / "someone's.txt", site / "pixelsommer.wpk.gz");
     },
     false, false, "pixelsommer.wpk.gz is a link or no plain file"},
};

class PublishTable : public Publish, public ::testing::WithParamInterface<Case> {};

TEST_P(PublishTable, WritesOnlyTheNewPackFileOrNothing) {
  EditLine(kEditedLineIndex, kEditedLine);
  GetParam().change(pack_, scratch_.path(), site_);
  const fs::path stranger = scratch_.path() / "someone's";
  fs::create_directories(stranger);
  std::ofstream(stranger / "index.html") << "<title>someone's</title>\n";
  const std::map<std::string, Bytes> before = Files();
  const std::string strangers = Text(scratch_.path() / "someone's.txt");

  std::vector<fs::path> folders = {hall_, site_};
  if (GetParam().into_a_stranger) folders.push_back(stranger);
  const Ran run = PublishInto(folders);

  EXPECT_NE(run.errors.find(GetParam().said), std::string::npos) << run.errors;
  EXPECT_EQ(Text(scratch_.path() / "someone's.txt"), strangers);
  EXPECT_EQ(fs::directory_iterator(stranger)->path().filename(), "index.html");
  if (!GetParam().published) {
    EXPECT_NE(run.code, 0);
    EXPECT_EQ(ChangedSince(before), std::set<std::string>{});
    return;
  }
  ASSERT_EQ(run.code, 0) << run.errors;
  EXPECT_EQ(ChangedSince(before),
            (std::set<std::string>{"pixelsommer.wpk", "site/pixelsommer.wpk",
                                   "site/pixelsommer.wpk.gz", "site/pixelsommer.wpk.br"}));
  const Bytes expected = *ReadBytes(Converted() / "pixelsommer.wpk");
  EXPECT_EQ(*ReadBytes(hall_ / "pixelsommer.wpk"), expected);
  EXPECT_EQ(*ReadBytes(site_ / "pixelsommer.wpk"), expected);
  EXPECT_EQ(Gunzipped(*ReadBytes(site_ / "pixelsommer.wpk.gz")), expected);
  EXPECT_EQ(Unbrotlied(scratch_.path(), site_ / "pixelsommer.wpk.br"), expected);
}

INSTANTIATE_TEST_SUITE_P(Kit, PublishTable, ::testing::ValuesIn(kCases));

// New music: the module goes too, the site's with its compressed copies; the hall keeps the
// device its viewer wrote.
TEST_F(Publish, NewMusicReplacesTheModuleAndKeepsTheHallsDevice) {
  Bytes music = *ReadBytes(pack_ / "music.xm");
  music.back() = static_cast<std::uint8_t>(music.back() ^ 0x10);  // a sample's last byte
  testing_support::WriteBytes(pack_ / "music.xm", music);
  const Ran run = PublishInto({hall_, site_});
  ASSERT_EQ(run.code, 0) << run.errors;

  Bytes expected = *ReadBytes(Converted() / "WP_INFO.MOD");
  EXPECT_EQ(*ReadBytes(site_ / "WP_INFO.MOD"), expected);
  EXPECT_EQ(Gunzipped(*ReadBytes(site_ / "WP_INFO.MOD.gz")), expected);
  expected.back() = platform::pc::kCovox;
  EXPECT_EQ(*ReadBytes(hall_ / "WP_INFO.MOD"), expected);
}

// The publisher itself, on what the converter wrote, with its bad moments forced.
class InterruptedPublish : public Publish {
 protected:
  fs::path Staged() const {
    const fs::path staged = Converted();
    EXPECT_EQ(RunIn(scratch_.path(), WPINFO_NODE,
                    {(kSource / "platform/web/compress_site.js").string(),
                     (staged / "pixelsommer.wpk").string(), (staged / "WP_INFO.MOD").string()})
                  .code,
              0);
    return staged;
  }
  Ran PublishWith(const std::string& moment) const {
    return RunIn(scratch_.path(), WPINFO_PACK_PUBLISH, {Staged().string(), kName, hall_.string()},
                 // A sanitizer's runtime need not come first for the shim's few calls.
                 {"LD_PRELOAD=" WPINFO_INTERRUPTED_PUBLISH, "ASAN_OPTIONS=verify_asan_link_order=0",
                  moment + "=1"});
  }
  std::vector<fs::path> Parts() const {
    std::vector<fs::path> parts;
    for (const auto& entry : fs::directory_iterator(hall_)) {
      if (entry.path().filename().string().starts_with(".pixelsommer.wpk.publishing-"))
        parts.push_back(entry.path());
    }
    return parts;
  }
};

TEST_F(InterruptedPublish, KilledBeforeTheRenameLeavesTheOldFileWhole) {
  EditLine(kEditedLineIndex, kEditedLine);
  const Bytes old = *ReadBytes(hall_ / "pixelsommer.wpk");
  EXPECT_EQ(PublishWith("PUBLISH_KILLED_BEFORE_RENAME").code, 128 + SIGKILL);
  EXPECT_EQ(*ReadBytes(hall_ / "pixelsommer.wpk"), old);
  // Written whole, in the same folder, under a name of its own.
  const std::vector<fs::path> parts = Parts();
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(*ReadBytes(parts[0]), *ReadBytes(Converted() / "pixelsommer.wpk"));

  const Ran again = PublishInto({hall_});
  ASSERT_EQ(again.code, 0) << again.errors;
  EXPECT_EQ(*ReadBytes(hall_ / "pixelsommer.wpk"), *ReadBytes(Converted() / "pixelsommer.wpk"));
  EXPECT_EQ(Parts(), std::vector<fs::path>{});
}

TEST_F(InterruptedPublish, AFullDiskLeavesTheOldFileWholeAndNoPart) {
  EditLine(kEditedLineIndex, kEditedLine);
  const Bytes old = *ReadBytes(hall_ / "pixelsommer.wpk");
  const Ran run = PublishWith("PUBLISH_DISK_FULL");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.errors.find("No space left on device; the earlier file stays"), std::string::npos)
      << run.errors;
  EXPECT_EQ(*ReadBytes(hall_ / "pixelsommer.wpk"), old);
  EXPECT_EQ(Parts(), std::vector<fs::path>{});
}

// The party's terminal program, started in the hall, shows the published line within 2 s.
TEST_F(Publish, TheHallsRunningProgramShowsTheEditWithinTwoSeconds) {
  testing_support::PtyTerminal terminal(hall_ / kName, testing_support::SessionOptions(hall_));
  ASSERT_TRUE(terminal.WaitForText(11, "Willkommen! Diese Datei erklärt alles"))
      << terminal.screen().RowText(11);
  EditLine(kEditedLineIndex, kEditedLine);
  ASSERT_EQ(PublishInto({hall_}).code, 0);
  const auto published = std::chrono::steady_clock::now();
  EXPECT_TRUE(terminal.WaitForText(11, kEditedLine, std::chrono::seconds(2)))
      << terminal.screen().RowText(11);
  RecordProperty("shown_after_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - published)
                                      .count()));
  terminal.Press(testing_support::Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

}  // namespace
