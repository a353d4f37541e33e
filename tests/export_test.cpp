/*
 * Points a headless program at a text, calls text::ExportText and compares the file left on disk,
 * byte for byte, with an expected image built from plain lines. The fixture puts a recorder
 * between the program and the machine's files, so opens, closes and write sizes can be checked as
 * well as content. The earlier tests vary the text and the line count. The later ones put an
 * obstacle under the export's name, or fail a write or the commit, and require that what stood
 * there is either kept or replaced whole; several also list the directory to catch leftovers.
 */
#include "text/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/blocks.h"
#include "support/default_sheet.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/recording_files.h"
#include "support/sample_text.h"
#include "text/view.h"

namespace {

using testing_support::Bytes;
using testing_support::TextBlock;

// ExportText takes no file name, so this must equal the name the export picks itself; otherwise
// Exported() looks in the wrong place.
constexpr char kExportName[] = "W-PARTY.NFO";

// The file the export must write for `lines`: each line, then CR LF.
Bytes ExportOf(const std::vector<std::string>& lines) {
  Bytes bytes;
  for (const std::string& line : lines) {
    // An empty line still adds its two bytes: {"ab", ""} gives 61 62 0D 0A 0D 0A. Nothing follows
    // the last CR LF.
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back(0x0D);
    bytes.push_back(0x0A);
  }
  return bytes;
}

// What NumberedText's line i keeps once its trailing spaces are gone.
std::string NumberedLine(int i) {
  return std::string(static_cast<std::size_t>(i % 60), ' ') + "line " + std::to_string(i);
}

class Export : public ::testing::Test {
 protected:
  Export() {
    auto& screen = run.machine.video.screen;
    // Because 13 is odd, the pattern runs through all 256 values before it repeats: 5, 18, 31 and
    // so on, with cell 20 wrapping from 265 to 9. A stray write to the screen is therefore likely
    // to show in a before and after comparison.
    for (std::size_t i = 0; i < screen.size(); ++i)
      screen[i] = static_cast<std::uint8_t>(i * 13 + 5);
  }

  // The count is set apart from the text's real length, so that a test can make the two disagree.
  void UseText(std::span<const std::uint8_t> text, std::uint16_t line_count) {
    program.TextBase = text;
    program.LineCount = line_count;
  }
  std::filesystem::path ExportPath() const { return run.machine.PathOf(kExportName); }
  // An empty optional equals no Bytes, so comparing this with expected bytes also demands that the
  // file could be read.
  std::optional<Bytes> Exported() const { return testing_support::ReadBytes(ExportPath()); }

  // The order of these four members matters: files is built on run, recorded on files and program
  // on recorded. C++ constructs them from top to bottom and destroys them in reverse.
  testing_support::HeadlessProgram run;
  testing_support::RecordingFiles files{run.machine.files};
  platform::Platform recorded = testing_support::WithFiles(run.machine.platform, files);
  core::Program program{recorded, testing_support::BuiltIn()};
};

// 18 lines: the shapes a line can take, then numbered ones.
const TextBlock kSmallText = testing_support::PaddedText({
    "  leading and  inner   spaces",
    std::string(79, 'X') + "|",
    "",
    "\x86\x8D\x92 \xA2\xA7 \x98wi\x91to",  // Mazovia letters, kept as they are
    "ends in NBSP\xFF",                    // FFh is not a space
    "\xC9\xCD\xCD\xBB  \xDB\xB0",
    "line 6",
    "line 7",
    "line 8",
    "line 9",
    "line 10",
    "line 11",
    "line 12",
    "line 13",
    "line 14",
    "line 15",
    "line 16",
    "line 17",
});

// The lines of kSmallText as the export must write them, kept equal to that list by hand. None
// ends in a space, so only padding is there to be stripped.
std::vector<std::string> SmallTextLines(std::size_t count) {
  std::vector<std::string> lines = {
      "  leading and  inner   spaces",
      std::string(79, 'X') + "|",
      "",
      "\x86\x8D\x92 \xA2\xA7 \x98wi\x91to",
      "ends in NBSP\xFF",
      "\xC9\xCD\xCD\xBB  \xDB\xB0",
  };
  for (int i = 6; i < 18; ++i) lines.push_back("line " + std::to_string(i));
  lines.resize(count);
  return lines;
}

// Pairs the count the program is told with the number of lines the file must then hold.
struct CountCase {
  std::uint16_t line_count;
  std::size_t lines_written;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages in place
// of a dump of the struct's bytes.
void PrintTo(const CountCase& c, std::ostream* out) { *out << "LineCount " << c.line_count; }

class SmallText : public Export, public ::testing::WithParamInterface<CountCase> {};

TEST_P(SmallText, WritesTheLinesWithoutTrailingSpacesAndLeavesTheViewAlone) {
  UseText(kSmallText, GetParam().line_count);
  // A value other than 0, so that an export which reset the view would be noticed below.
  program.TopLine = 1;
  const auto screen_before = run.machine.video.screen;

  text::ExportText(program);

  EXPECT_EQ(Exported(), ExportOf(SmallTextLines(GetParam().lines_written)));
  EXPECT_EQ(run.machine.video.screen, screen_before);
  EXPECT_EQ(program.TopLine, 1);
  EXPECT_EQ(files.opens, 1);
  EXPECT_EQ(files.closes, 1);
}

// A count outside a page..the text's lines, the 0 of a missing music file among them,
// exports the whole text.
INSTANTIATE_TEST_SUITE_P(Counts, SmallText,
                         ::testing::Values(CountCase{18, 18}, CountCase{17, 17}, CountCase{0, 18},
                                           CountCase{16, 18}, CountCase{19, 18},
                                           CountCase{65535, 18}),
                         [](const auto& param_info) {
                           // Test names within a suite must be unique, so no two cases may share a
                           // line_count.
                           return "count_" + std::to_string(param_info.param.line_count);
                         });

// A pack's text shorter than a page: its own lines, however the trailer counts them.
TEST_F(Export, ATextShorterThanAPageWritesItsOwnLinesOnly) {
  const std::vector<std::string> lines = SmallTextLines(5);
  TextBlock short_text;
  for (const std::string& line : lines) {
    const TextBlock padded = testing_support::PaddedText({line});
    short_text.insert(short_text.end(), padded.begin(), padded.end());
  }
  // One count agrees with the five lines, two are too low and two too high. Even 17, which is
  // honoured over the 18-line text, must not add lines here.
  for (const std::uint16_t line_count : std::initializer_list<std::uint16_t>{5, 0, 3, 6, 17}) {
    UseText(short_text, line_count);
    text::ExportText(program);
    EXPECT_EQ(Exported(), ExportOf(lines)) << "LineCount " << line_count;
  }
}

TEST_F(Export, AWholeTextOf606LinesInBlocks) {
  TextBlock text = testing_support::NumberedText(606);
  std::fill_n(text.begin(), 80, 0xDB);            // line 0: 80 codes, none a space
  std::fill_n(text.begin() + 80 * 605, 80, ' ');  // line 605: all spaces
  UseText(text, 606);
  std::vector<std::string> lines = {std::string(80, '\xDB')};
  for (int i = 1; i < 605; ++i) lines.push_back(NumberedLine(i));
  // A line of nothing but spaces shrinks to its CR LF.
  lines.push_back("");

  text::ExportText(program);

  const Bytes expected = ExportOf(lines);
  EXPECT_EQ(Exported(), expected);
  // With a single write the size check in the loop below would never run, so the test stops here
  // in that case.
  ASSERT_GT(files.write_sizes.size(), 1u);
  std::size_t total = 0;
  for (std::size_t i = 0; i < files.write_sizes.size(); ++i) {
    // The last write is exempt because it carries whatever remains. The others must exceed 82
    // bytes, a full line of 80 codes and its CR LF, which rules out writing line by line.
    if (i + 1 < files.write_sizes.size()) {
      EXPECT_GT(files.write_sizes[i], 82u) << "write " << i << " holds no more than a line";
    }
    total += files.write_sizes[i];
  }
  EXPECT_EQ(total, expected.size());
}

// Whatever the built-in text says: 606 lines, none ending in a space, each the
// text's own line once padded back to 80 codes.
TEST_F(Export, TheBuiltInTextComesBackLineForLine) {
  UseText(testing_support::BuiltInText(), 606);
  text::ExportText(program);
  const auto file = Exported();
  ASSERT_TRUE(file);

  std::vector<std::string> lines;
  std::string current;
  for (std::size_t i = 0; i < file->size(); ++i) {
    // Only the pair ends a line; a CR or LF on its own stays in the line as an ordinary code.
    if ((*file)[i] == 0x0D && i + 1 < file->size() && (*file)[i + 1] == 0x0A) {
      lines.push_back(current);
      current.clear();
      ++i;
    } else {
      current += static_cast<char>((*file)[i]);
    }
  }
  EXPECT_EQ(current, "") << "bytes after the last CR LF";
  // An assertion, since the loop below indexes 606 lines.
  ASSERT_EQ(lines.size(), 606u);
  for (int i = 0; i < 606; ++i) {
    std::string padded = lines[static_cast<std::size_t>(i)];
    // Tested before the resize, which adds the very spaces this rules out.
    EXPECT_TRUE(padded.empty() || padded.back() != ' ') << "line " << i;
    padded.resize(80, ' ');
    const auto line = text::TextLine(program, i);
    EXPECT_EQ(padded, std::string(line.begin(), line.end())) << "line " << i;
  }
}

TEST_F(Export, ASecondExportReplacesTheFirst) {
  const TextBlock long_text = testing_support::NumberedText(606);
  UseText(long_text, 606);
  text::ExportText(program);
  // The first file has to be the longer one, or a tail left over from it could not show up after
  // the second export.
  ASSERT_GT(Exported()->size(), ExportOf(SmallTextLines(17)).size());

  UseText(kSmallText, 17);
  text::ExportText(program);
  EXPECT_EQ(Exported(), ExportOf(SmallTextLines(17)));
}

TEST_F(Export, AReadOnlyFileStaysAsItWasAndTheProgramGoesOn) {
  const Bytes earlier = {'o', 'l', 'd', 0x0D, 0x0A};
  testing_support::WriteBytes(ExportPath(), earlier, 0444);
  UseText(kSmallText, 18);
  const auto screen_before = run.machine.video.screen;

  text::ExportText(program);
  EXPECT_EQ(Exported(), earlier);
  EXPECT_EQ(run.machine.video.screen, screen_before);
  // Only the balance is checked, so the refusal may come before or after a file is opened.
  EXPECT_EQ(files.opens, files.closes);

  ::chmod(ExportPath().c_str(), 0644);
  // The same program exports normally once the file is writable, so the refusal left nothing
  // behind that blocks a retry.
  text::ExportText(program);
  EXPECT_EQ(Exported(), ExportOf(SmallTextLines(18)));
}

// The names in the export's directory.
std::vector<std::string> NamesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so expected lists are written sorted: "W-PARTY.NFO"
  // precedes "WP_INFO.MOD" because '-' sorts before 'P'.
  std::ranges::sort(names);
  return names;
}

TEST_F(Export, AFullDiskLeavesTheEarlierExportAsItWasAndNoStrayFile) {
  const TextBlock text = testing_support::NumberedText(606);
  UseText(text, 606);
  std::vector<std::string> lines;
  for (int i = 0; i < 606; ++i) lines.push_back(NumberedLine(i));
  const Bytes earlier = {'o', 'l', 'd', 0x0D, 0x0A};
  testing_support::WriteBytes(ExportPath(), earlier);
  // The limit of 1000 is far below the size of a 606-line export, so the export cannot complete.
  testing_support::FullDiskFiles full_disk(run.machine.files, 1000);
  platform::Platform machine = testing_support::WithFiles(run.machine.platform, full_disk);
  // A second program on the same machine and directory, differing only in its file layer; the
  // fixture's own program can still write normally afterwards.
  core::Program on_full_disk{machine, testing_support::BuiltIn()};
  on_full_disk.TextBase = program.TextBase;
  on_full_disk.LineCount = program.LineCount;
  const auto screen_before = run.machine.video.screen;

  text::ExportText(on_full_disk);
  EXPECT_EQ(full_disk.write_sizes.size(), 1u) << "writing goes on after a short write";
  EXPECT_EQ(Exported(), earlier);
  EXPECT_EQ(NamesIn(ExportPath().parent_path()), std::vector<std::string>{kExportName});
  EXPECT_EQ(full_disk.opens, full_disk.closes);
  EXPECT_EQ(run.machine.video.screen, screen_before);

  text::ExportText(program);
  EXPECT_EQ(Exported(), ExportOf(lines));
}

TEST_F(Export, ASymbolicLinkIsReplacedAndWhatItNamesLeftAlone) {
  const auto target = ExportPath().parent_path() / "WP_INFO.MOD";
  const Bytes module = {'M', '.', 'K', '.', 0x5E, 0x02, 0x07};
  testing_support::WriteBytes(target, module);
  for (const char* link_to : {"WP_INFO.MOD", "nowhere"}) {
    // Removes the link or the file from the previous pass, never a link's target. Creating a link
    // fails if the name is taken, while removing an absent name on the first pass is no error.
    std::filesystem::remove(ExportPath());
    std::filesystem::create_symlink(link_to, ExportPath());
    UseText(kSmallText, 18);

    text::ExportText(program);
    EXPECT_FALSE(std::filesystem::is_symlink(ExportPath())) << link_to;
    EXPECT_EQ(Exported(), ExportOf(SmallTextLines(18))) << link_to;
    EXPECT_EQ(testing_support::ReadBytes(target), module) << link_to;
  }
  // The list also shows that the dangling link did not lead the export to create "nowhere".
  EXPECT_EQ(NamesIn(ExportPath().parent_path()),
            (std::vector<std::string>{"W-PARTY.NFO", "WP_INFO.MOD"}));
}

TEST_F(Export, TheReplacementKeepsThePermissionsOfTheEarlierFile) {
  // 0600 is narrower than the 0644 a new file commonly gets, so a replacement made with default
  // permissions would fail the comparison below.
  testing_support::WriteBytes(ExportPath(), {'o', 'l', 'd'}, 0600);
  UseText(kSmallText, 18);
  text::ExportText(program);
  EXPECT_EQ(Exported(), ExportOf(SmallTextLines(18)));
  EXPECT_EQ(std::filesystem::status(ExportPath()).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Files whose export's name changes under the export between its create and its
// commit, as another program could change it.
class ChangedBeforeCommit : public testing_support::RecordingFiles {
 public:
  ChangedBeforeCommit(platform::Files& files, std::function<void()> change)
      : RecordingFiles(files), change_(std::move(change)) {}
  // Runs the change at the last moment, when the new content is already written, then lets the
  // real commit meet the altered name.
  bool CommitReplacement(platform::FileHandle file) override {
    change_();
    return RecordingFiles::CommitReplacement(file);
  }

 private:
  std::function<void()> change_;
};

// The change is a plain function pointer, so the lambdas given for it cannot capture. The name
// becomes part of the test's name and must keep to letters, digits and underscores.
struct CommitCase {
  const char* name;
  void (*change)(const std::filesystem::path& export_path);
};

void PrintTo(const CommitCase& c, std::ostream* out) { *out << c.name; }

class CommitFailure : public Export, public ::testing::WithParamInterface<CommitCase> {};

// The commit finds a name it may not replace: the earlier file keeps its place and bytes,
// and the new one is gone.
TEST_P(CommitFailure, LeavesTheEarlierFileAndNoStrayFile) {
  const Bytes earlier = {'o', 'l', 'd', 0x0D, 0x0A};
  testing_support::WriteBytes(ExportPath(), earlier);
  const std::filesystem::path path = ExportPath();
  // The lambda holds path by reference, so path has to be declared before changing and outlive it.
  ChangedBeforeCommit changing(run.machine.files, [&] { GetParam().change(path); });
  platform::Platform machine = testing_support::WithFiles(run.machine.platform, changing);
  core::Program changed{machine, testing_support::BuiltIn()};
  changed.TextBase = kSmallText;
  changed.LineCount = 18;

  text::ExportText(changed);
  // The read-only case leaves a regular file, whose bytes must be the earlier ones; the other case
  // leaves the directory that the change itself put there.
  if (std::filesystem::is_regular_file(ExportPath())) {
    EXPECT_EQ(Exported(), earlier);
  } else {
    EXPECT_TRUE(std::filesystem::is_directory(ExportPath()));
  }
  EXPECT_EQ(NamesIn(ExportPath().parent_path()), std::vector<std::string>{kExportName});
  EXPECT_EQ(changing.opens, changing.closes);
}

INSTANTIATE_TEST_SUITE_P(Changes, CommitFailure,
                         ::testing::Values(CommitCase{"made_read_only",
                                                      [](const std::filesystem::path& path) {
                                                        ::chmod(path.c_str(), 0444);
                                                      }},
                                           CommitCase{"made_a_directory",
                                                      [](const std::filesystem::path& path) {
                                                        // The file has to go first, since a directory cannot
                                                        // be created over it.
                                                        std::filesystem::remove(path);
                                                        std::filesystem::create_directory(path);
                                                      }}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A FIFO would hold the export until some other process read it; no such file is ours.
TEST_F(Export, AFifoOrADirectoryOfThatNameFailsQuietly) {
  UseText(kSmallText, 18);
  ASSERT_EQ(::mkfifo(ExportPath().c_str(), 0644), 0);
  text::ExportText(program);
  EXPECT_TRUE(std::filesystem::is_fifo(ExportPath()));

  std::filesystem::remove(ExportPath());
  std::filesystem::create_directory(ExportPath());
  text::ExportText(program);
  EXPECT_TRUE(std::filesystem::is_directory(ExportPath()));
  // Checked after both attempts, so a leftover from either the FIFO or the directory would show
  // here.
  EXPECT_EQ(NamesIn(ExportPath().parent_path()), std::vector<std::string>{kExportName});
  EXPECT_EQ(files.opens, files.closes);
}

}  // namespace
