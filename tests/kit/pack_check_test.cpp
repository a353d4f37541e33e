// The content kit's checker: broken packs, each with the fault an organiser would
// make, through the real pack_converter, with and without --check.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xmp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "compose/module_writer.h"
#include "data/blocks.h"
#include "data/codepage.h"
#include "data/pack_file.h"
#include "data/pack_rules.h"
#include "kit/info_text.h"
#include "kit/lines.h"
#include "kit/music.h"
#include "kit/pack.h"
#include "kit/settings.h"
#include "kit/texts.h"
#include "platform/music/module_loader.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/device_spellings.h"
#include "support/file_bytes.h"
#include "support/headless_program.h"
#include "support/sauce_record.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Bytes;

// Runs the real pack converter on packs in temporary folders and calls the kit's functions
// directly for finer limits. BrokenPack lays out a pack that passes; a test changes it, runs Check
// or Build, and compares the exit code, the error output and the files left. The tests of music
// files then put the kit's output before libxmp and a headless viewer, to see that a chosen device
// changes the last byte of accepted files and nothing else. Settings go in front of kAbout, whose
// lines a pack needs, so fault positions count from a test's own text.
void Write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison and not as an exception. Binary mode keeps the bytes as they are.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Repeated(const std::string& line, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += line;
  return text;
}

// `path` is relative to the source tree. The result of ReadBytes is dereferenced at once, so the
// file must exist.
Bytes SourceFile(const char* path) {
  return *testing_support::ReadBytes(fs::path(WPINFO_SOURCE_DIR) / path);
}

// What every pack must say about itself, after a case's own settings (which keep their
// lines): its language, its description, its maintainer and its files' licences.
const std::string kAbout =
    "[pack]\nlanguage = de\ndescription = Die Party am Hafen\n"
    "maintainer = Jana Doe <jana@party.example>\n[licences]\ntext = CC-BY-4.0 Jana Doe\n"
    "banner = CC-BY-SA-4.0 Jana Doe\nmusic = CC0-1.0 Jana Doe\n";

// The case's own lines come first, so a fault in them has the line number that they have in `own`.
// They may start without a heading, since keys before any heading belong to [pack]; kAbout opens
// its sections itself. A key that kAbout also sets would be set twice: for those, use
// AboutWithout.
void WriteSettings(const fs::path& pack, const std::string& own) {
  Write(pack / "pack.ini", own + kAbout);
}

// kAbout without the line that sets `key`.
std::string AboutWithout(const std::string& key) {
  std::string about = kAbout;
  // The newline in front makes sure that a whole key is matched, and the + 1 steps over it. For
  // "language" the match is at 6, just after [pack], so the line starts at 7.
  const auto line = about.find("\n" + key + " = ") + 1;
  // Erases up to and including the line's newline: for "language" that is 20 + 1 - 7 = 14
  // characters. `key` must be one that kAbout sets; otherwise the search gives npos, npos + 1 is
  // 0, and the [pack] heading would go instead.
  return about.erase(line, about.find('\n', line) + 1 - line);
}

const std::string kSevenAnsiRows = Repeated("\x1B[1;33;44m\xDB\xDB row\x1B[0m\r\n", 7);

// A pack that passes: two lines, a plain banner, a ProTracker module.
class BrokenPack : public ::testing::Test {
 protected:
  // Writes the smallest pack that passes, with no fault for a test to trip over. pack.ini holds
  // kAbout alone, so the pack takes its name, party, from its folder.
  BrokenPack() {
    fs::create_directories(pack_);
    Write(pack_ / "info.txt", "Hallo\n\tmit Tab\n");
    // Exactly seven lines: one fewer is already a fault, as BannerNotSevenRows shows.
    Write(pack_ / "banner.txt", Repeated("banner\n", 7));
    const auto module = compose::Serialise(compose::MinimalModule());
    testing_support::WriteBytes(pack_ / "music.mod", Bytes(module.begin(), module.end()));
    WriteSettings(pack_, "");
  }
  // Also removes what cases put beside the pack, such as the targets of links that lead out of it,
  // because they go into root_ too.
  ~BrokenPack() override { fs::remove_all(root_); }

  struct Result {
    int exit_code;
    std::string errors;
  };
  // Runs the converter through the shell. The arguments are not quoted, so the paths in them must
  // not hold blanks or characters that the shell treats specially.
  Result Convert(const std::string& arguments) const {
    // Kept beside the pack, not in it, so that the converter does not meet it. Each run truncates
    // the file, so a Result holds the errors of its own run.
    const fs::path errors = root_ / "errors.txt";
    const std::string command =
        std::string(WPINFO_PACK_CONVERTER) + " " + arguments + " >/dev/null 2>" + errors.string();
    const int status = std::system(command.c_str());
    // -1 marks a command that did not exit normally. It equals neither 0 nor 1, so such an end
    // cannot pass for a clean pack or for a reported fault.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Read(errors)};
  }
  Result Check() const { return Convert("--check " + pack_.string()); }
  Result Build() const { return Convert(pack_.string() + " " + output_.string()); }
  // True as soon as one output is there. The name party.wpk holds while the pack is not renamed;
  // pack.cmake is checked as well and does not depend on the name.
  bool OutputLeft() const {
    return fs::exists(output_ / "pack.cmake") || fs::exists(output_ / "WP_INFO.MOD") ||
           fs::exists(output_ / "party.wpk");
  }
  // What the programs show of the pack: the pack file that Build() wrote, read back.
  data::Sheet Converted() const {
    // Needs a Build() that succeeded and a pack still named party, as the result of ReadBytes is
    // dereferenced unchecked. ReadPackFile gives either a sheet or a text that says what is wrong.
    const auto read = data::ReadPackFile(*testing_support::ReadBytes(output_ / "party.wpk"));
    if (const auto* fault = std::get_if<std::string>(&read)) {
      // Records the failure without ending the test; the empty sheet returned then lets the
      // caller's own checks fail instead of std::get throwing.
      ADD_FAILURE() << "party.wpk: " << *fault;
      return {};
    }
    return std::get<data::Sheet>(read);
  }

  // The process id and the test's name keep tests that run at the same time apart. A parametrised
  // test's name contains a slash, so root_ may be two folders deep, which create_directories
  // allows for. pack_ and output_ are built from root_ and so must come after it.
  const fs::path root_ = fs::path(::testing::TempDir()) /
                         ("wpinfo_pack_" + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The folder's name matters: it is the pack's default name and title, the stem of party.wpk and
  // the end of the timetable's uids.
  const fs::path pack_ = root_ / "party";
  // Not made by the constructor: a build has to create it, unless a test has done so first.
  const fs::path output_ = root_ / "out";
};

// A WP_INFO.MOD that the converter did not write is never its to remove.
TEST_F(BrokenPack, AFailedRunLeavesFilesItDidNotWrite) {
  // The missing text makes the build fail, and the failure must not clear away a file that was
  // there before any run. Compare BrokenPacks, where the outputs of an earlier run do go.
  fs::remove(pack_ / "info.txt");
  fs::create_directories(output_);
  Write(output_ / "WP_INFO.MOD", "someone's module");
  EXPECT_EQ(Build().exit_code, 1);
  EXPECT_EQ(Read(output_ / "WP_INFO.MOD"), "someone's module");
}

TEST_F(BrokenPack, TheUnbrokenPackPassesAndIsWritten) {
  // What follows << is evaluated when the comparison fails, so the second Check() costs nothing in
  // a run that passes.
  EXPECT_EQ(Check().exit_code, 0) << Check().errors;
  EXPECT_EQ(Build().exit_code, 0);
  EXPECT_TRUE(OutputLeft());
  EXPECT_NE(Read(output_ / "pack.cmake").find("set(WPINFO_PACK_NAME \"party\")"),
            std::string::npos);
  const auto sheet = data::ReadPackFile(*testing_support::ReadBytes(output_ / "party.wpk"));
  // Has to stop the test on failure, since std::get<data::Sheet> would throw below. The message
  // may use std::get<std::string> because it is built just when the variant does not hold a sheet.
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(sheet)) << std::get<std::string>(sheet);
  EXPECT_EQ(std::get<data::Sheet>(sheet).name, "party");
  // No title is set in pack.ini, so the name stands in for it.
  EXPECT_EQ(std::get<data::Sheet>(sheet).title, "party");
  EXPECT_EQ(std::get<data::Sheet>(sheet).LineCount(), 2u);
}

// A pack named anew leaves no pack file of its old name beside the new one.
TEST_F(BrokenPack, APackNamedAnewLeavesOnlyItsNewPackFile) {
  ASSERT_EQ(Build().exit_code, 0);
  // Replaces pack.ini while the outputs of the first build, party.wpk among them, still lie in the
  // output folder.
  WriteSettings(pack_, "name = fest\n");
  ASSERT_EQ(Build().exit_code, 0);
  EXPECT_TRUE(fs::exists(output_ / "fest.wpk"));
  EXPECT_FALSE(fs::exists(output_ / "party.wpk"));
}

// A link that stays in the pack is followed, and so is a link to the pack folder itself.
TEST_F(BrokenPack, LinksWithinThePackAreFollowed) {
  fs::create_directories(pack_ / "texts");
  fs::rename(pack_ / "info.txt", pack_ / "texts/info.txt");
  // A relative target is resolved from the folder that holds the link, here pack_. The next link
  // is absolute, so both spellings of a place inside the pack are covered.
  fs::create_symlink("texts/info.txt", pack_ / "info.txt");
  fs::create_symlink(pack_ / "texts/info.txt", pack_ / "credits.txt");
  fs::create_symlink(pack_, root_ / "linked");
  // The pack folder is itself reached through a link, so whether a file lies inside the pack has
  // to be judged by resolved paths: the absolute link in it names pack_, not linked.
  const Result linked = Convert("--check " + (root_ / "linked").string());
  EXPECT_EQ(linked.exit_code, 0) << linked.errors;
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  // "Hallo" as codes: the text read through the link.
  const data::Sheet sheet = Converted();
  ASSERT_GE(sheet.text.size(), 6u);
  // The line has just five letters; the sixth code, 32, is the blank that fills the row up to its
  // 80 columns.
  EXPECT_EQ(Bytes(sheet.text.begin(), sheet.text.begin() + 6), Bytes({72, 97, 108, 108, 111, 32}));
}

// The limits of libvterm's parser are reached, not passed.
TEST_F(BrokenPack, AnAnsiSequenceAtTheParsersLimitsIsTaken) {
  fs::remove(pack_ / "banner.txt");
  // Fifteen arguments of 0 and a last one of 0001 make 16 arguments and 4 digits, the most that is
  // taken of each. One argument more fails in AnsiSequenceOfSeventeenArguments.
  Write(pack_ / "banner.ans", "\x1B[" + Repeated("0;", 15) + "0001m" + kSevenAnsiRows);
  const Result check = Check();
  EXPECT_EQ(check.exit_code, 0) << check.errors;
}

// Faults are placed counting through the file once: 250,000 unknown sequences in a
// megabyte, placed one by one from the file's start, took over a minute. Once through
// takes well under a second, and stays under ten on two busy cores under the sanitizers.
TEST_F(BrokenPack, AMegabyteOfUnknownSequencesIsCheckedInSeconds) {
  fs::remove(pack_ / "banner.txt");
  // Four bytes each, so 1,000,000 bytes in all: below the 1,048,576 that a picture may have, so
  // the size check does not refuse the file first.
  Write(pack_ / "banner.ans", Repeated("\x1B[1q", 250000));
  // steady_clock does not jump when the system's time is set, so the difference is the time that
  // really passed. It includes starting the program.
  const auto start = std::chrono::steady_clock::now();
  const Result check = Check();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(check.exit_code, 1);
  EXPECT_NE(check.errors.find("banner.ans:1:397: ANSI sequence \"ESC [1q\" is not understood"),
            std::string::npos);
  EXPECT_LT(took, std::chrono::seconds(10));
}

// The converter writes through a folder of its own; one of the old name is someone's.
TEST_F(BrokenPack, AFolderBesideTheOutputIsLeftAsItIs) {
  const fs::path partial = output_.string() + ".partial";
  fs::create_directories(partial);
  Write(partial / "notes.txt", "mine");
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  EXPECT_TRUE(OutputLeft());
  EXPECT_EQ(Read(partial / "notes.txt"), "mine");
  // After a build, root_ may hold the pack, the output, the folder made above and the errors.txt
  // that Convert writes. Anything else would be a working folder that the converter failed to
  // remove.
  for (const auto& entry : fs::directory_iterator(root_))
    EXPECT_TRUE(entry.path() == pack_ || entry.path() == output_ || entry.path() == partial ||
                entry.path().filename() == "errors.txt")
        << entry.path() << " is left behind";
}

// What pack.ini says, as the build reads it from the converter's pack.cmake: the
// values exactly as written, whatever CMake makes of ; \ $ and ".
struct WrittenSettings {
  const char* name;
  std::string ini;
  // Name, title and closing line in this order, each with its newline; an empty value leaves an
  // empty line.
  std::string name_title_closing;  // as the build sees them, one a line
};

void PrintTo(const WrittenSettings& settings, std::ostream* out) { *out << settings.name; }

// BrokenPack already is a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class SettingsAsWritten : public BrokenPack,
                          public ::testing::WithParamInterface<WrittenSettings> {};

TEST_P(SettingsAsWritten, ReachTheBuildAsWritten) {
  WriteSettings(pack_, GetParam().ini);
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  const fs::path script = root_ / "read.cmake";
  // Lets CMake itself read pack.cmake and write the three variables out. The doubled backslashes
  // leave \n in the script, which CMake turns into the line ends.
  Write(script, "include(" + (output_ / "pack.cmake").string() +
                    ")\nfile(WRITE ${OUT} \"${WPINFO_PACK_NAME}\\n${WPINFO_PACK_TITLE}\\n"
                    "${WPINFO_PACK_CLOSING}\\n\")\n");
  // -P runs the script without configuring a project. OUT has to stand before -P, as CMake takes
  // definitions for a script just from there.
  ASSERT_EQ(
      std::system(
          ("cmake -DOUT=" + (root_ / "seen.txt").string() + " -P " + script.string()).c_str()),
      0);
  EXPECT_EQ(Read(root_ / "seen.txt"), GetParam().name_title_closing);
}

const WrittenSettings kWrittenSettings[] = {
    {"InlineComments",
     "[pack]   ; the package\nname = myparty  ; its name\ntitle = My Party # the page's\n"
     "[texts]\t; words\nclosing = Bye.\t; the end\n",
     "myparty\nMy Party\nBye.\n"},
    {"AByteOrderMark", "\xEF\xBB\xBFname = myparty\n", "myparty\nmyparty\nThe viewer has ended.\n"},
    {"SemicolonsAndHashesWithinAValue",
     "title = Party;2027#1\n[texts]\nclosing = \"Bye; see you at #2 ; soon\" ; comment\n",
     "party\nParty;2027#1\nBye; see you at #2 ; soon\n"},
    {"CMakesOwnCharacters", "title = \"a \\\"b\\\" $c \\\\d ${e}\"\n[texts]\nclosing = ;x\n",
     "party\na \"b\" $c \\d ${e}\n\n"},
};

INSTANTIATE_TEST_SUITE_P(Kit, SettingsAsWritten, ::testing::ValuesIn(kWrittenSettings),
                         [](const auto& param_info) { return param_info.param.name; });

// The README's example pack.ini, as an organiser copies it.
TEST_F(BrokenPack, TheReadmesSettingsPassAsWritten) {
  // Ties the documentation to the checker: the first ini block of README.md must pass as it stands
  // and keep the names looked up below.
  const std::string readme = Read(fs::path(WPINFO_SOURCE_DIR) / "README.md");
  const auto start = readme.find("```ini\n");
  ASSERT_NE(start, std::string::npos);
  // The opening fence with its newline is 7 characters long, so start + 7 is the first character
  // of the settings and the search for the closing fence begins there.
  const auto end = readme.find("```\n", start + 7);
  ASSERT_NE(end, std::string::npos);
  Write(pack_ / "pack.ini", readme.substr(start + 7, end - start - 7));
  const Result check = Check();
  EXPECT_EQ(check.exit_code, 0) << check.errors;
  ASSERT_EQ(Build().exit_code, 0);
  const std::string names = Read(output_ / "pack.cmake");
  EXPECT_NE(names.find("set(WPINFO_PACK_NAME \"myparty\")"), std::string::npos) << names;
  EXPECT_NE(names.find("set(WPINFO_PACK_TITLE \"My Party 2027\")"), std::string::npos) << names;
  EXPECT_NE(names.find("set(WPINFO_PACK_AGAIN \"Start again\")"), std::string::npos) << names;
}

// The first codes of `line`, as many as `expected` has.
Bytes Starting(const std::vector<std::uint8_t>& line, const Bytes& expected) {
  // The smaller of the two lengths is used, so a line that is too short compares unequal instead
  // of being read past its end.
  return Bytes(line.begin(),
               line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), expected.size())));
}

// A font of its own in another code page: the text converted into it, the font taken.
TEST_F(BrokenPack, AFontInItsCodePageIsTaken) {
  const auto font = data::RomFont();
  // The ROM font serves as a font.f16 of the right size, 4096 bytes. Its shapes need not suit code
  // page 852: the test is that the pack's own bytes are taken unchanged.
  testing_support::WriteBytes(pack_ / "font.f16", Bytes(font.begin(), font.end()));
  WriteSettings(pack_, "code_page = cp852\n");
  Write(pack_ / "info.txt", "Zdravíme Brno!\n");
  Write(pack_ / "credits.txt", "Kód: Jiří\n");
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  const data::Sheet sheet = Converted();
  EXPECT_EQ(sheet.code_page, data::kCp852);
  EXPECT_TRUE(std::equal(sheet.font.begin(), sheet.font.end(), font.begin(), font.end()));
  // í is A1h in code page 852, ř FDh, ó A2h.
  const Bytes text = {90, 100, 114, 97, 118, 161, 109, 101};
  EXPECT_EQ(Starting(sheet.text, text), text);
  const Bytes credit = {75, 162, 100, 58, 32, 74, 105, 253, 161};
  // Has to stop the test on failure, since credits[0] is read next.
  ASSERT_EQ(sheet.credits.size(), 1u);
  EXPECT_EQ(Starting(sheet.credits[0], credit), credit);
}

// Interface text `id` of `sheet` as ASCII, which every code page has at the same codes.
std::string TextOf(const data::Sheet& sheet, std::size_t id) {
  // Copies the codes as characters without converting them, so it suits just texts that keep to
  // ASCII.
  return std::string(sheet.texts[id].begin(), sheet.texts[id].end());
}

// std::equal with four iterators compares the lengths too, so an empty or cut font does not match.
bool HasFont(const data::Sheet& sheet, std::span<const std::uint8_t> font) {
  return std::equal(sheet.font.begin(), sheet.font.end(), font.begin(), font.end());
}

// A pack not in Polish and without [texts] speaks English, on any code page, with no
// font of its own.
TEST_F(BrokenPack, APackNotInPolishGetsEnglishWords) {
  // `language` is set here, so kAbout's line for it has to go: a key set twice in a section is a
  // fault.
  Write(pack_ / "pack.ini", "code_page = cp437\nlanguage = en\n" + AboutWithout("language"));
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  const data::Sheet sheet = Converted();
  // In the order of the text ids, blanks included, as the padding is part of a text. The array has
  // kTextCount entries, so an id added without a line here would be compared with an empty string
  // and fail.
  const std::array<std::string_view, data::kTextCount> english = {
      "         up, down, right, left, PgUp, PgDn, Home, End; F1 - information",
      "Information",
      "F2  - save the text to a file",
      "F3  - sound setup screen     ",
      "ESC - quit the program       ",
      "Authors:",
      "Sound setup",
      "Choose the kind of sound:",
      "0. Silence      ",
      "1. PC speaker   ",
      "2. Covox on LPT1",
      "3. Sound Blaster",
      "  up, down, PgUp, PgDn, Home, End; F1 - information; F4 - the party's timetable",
      "F4  - the party's timetable  ",
      "Timetable",
      "Tab - party's/your time    F2 - save the calendar    ESC - back",
      "Your time",
      "Party time",
      "Now:",
      "Next:",
      "Starts in",
  };
  // Holds each text of the sheet against the line with the same index.
  for (std::size_t id = 0; id < english.size(); ++id) EXPECT_EQ(TextOf(sheet, id), english[id]);
  EXPECT_TRUE(HasFont(sheet, data::RomFont()));
  EXPECT_EQ(sheet.code_page, data::kCp437);
  EXPECT_EQ(sheet.rejection, "Sorry, but this viewer needs at least a 286 and a VGA!");
  // Without credits.txt the dialog names no one: never the default pack's people.
  EXPECT_TRUE(sheet.credits.empty());
  // The closing line and the word for starting again are not in the pack file's texts; they reach
  // the build through pack.cmake.
  const std::string names = Read(output_ / "pack.cmake");
  EXPECT_NE(names.find("set(WPINFO_PACK_CLOSING \"The viewer has ended.\")\n"), std::string::npos)
      << names;
  EXPECT_NE(names.find("set(WPINFO_PACK_AGAIN \"Start again\")\n"), std::string::npos) << names;
}

namespace fonts {
#include "data/cp852_font.inc"
#include "data/screen_font.inc"
}  // namespace fonts

// A Polish pack keeps the project's words, and the page its own.
TEST_F(BrokenPack, APolishPackGetsThePolishWords) {
  // A tag with a region counts as Polish as well. No code_page is set, so the check for Mazovia
  // below is also the check of the default.
  Write(pack_ / "pack.ini", "language = pl-PL\n" + AboutWithout("language"));
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  const data::Sheet sheet = Converted();
  // Ids 1 and 5 are the entries that read Information and Authors: in the English list above.
  EXPECT_EQ(TextOf(sheet, 1), "Informacja");
  EXPECT_EQ(TextOf(sheet, 5), "Autorzy:");
  EXPECT_TRUE(HasFont(sheet, fonts::kScreenFont));
  EXPECT_EQ(sheet.code_page, data::kMazovia);
  // Without a CLOSING line in pack.cmake, nothing replaces the page's own Polish words.
  EXPECT_EQ(Read(output_ / "pack.cmake").find("CLOSING"), std::string::npos);
}

// Czech on code page 852 needs no font.f16: the project's font has its letters, each drawn
// over its base letter.
TEST_F(BrokenPack, ACzechPackNeedsNoFontOfItsOwn) {
  // [texts] may come before kAbout's lines because those begin with a [pack] heading, which
  // switches the section back.
  Write(pack_ / "pack.ini", "code_page = cp852\nlanguage = cs\n[texts]\nsound_title = Zvuk: řůě\n" +
                                AboutWithout("language"));
  // Brings all the letters that the loop below looks at into the text, so a missing one would
  // already fail the build.
  Write(pack_ / "info.txt", "Zdravíme Brno! Přijďte: á í ř č ě š ž ů ď ť ň Ů Č Ř Ž Ő ű\n");
  ASSERT_EQ(Build().exit_code, 0) << Check().errors;
  const data::Sheet sheet = Converted();
  EXPECT_TRUE(HasFont(sheet, fonts::kCp852Font));
  EXPECT_EQ(sheet.code_page, data::kCp852);
  // The font is a plain run of 16-byte characters in the order of their codes, so code 65 takes
  // bytes 1040 to 1055.
  const auto glyph = [](std::uint8_t code) {
    return Bytes(fonts::kCp852Font.begin() + code * 16, fonts::kCp852Font.begin() + code * 16 + 16);
  };
  // Each letter is paired with its base letter. Two checks are needed: a letter must have a
  // drawing at all, and the drawing must differ from that of the bare letter.
  for (const auto& [letter, base] : {std::pair{U'á', 'a'},
                                     {U'í', 'i'},
                                     {U'ř', 'r'},
                                     {U'č', 'c'},
                                     {U'ě', 'e'},
                                     {U'š', 's'},
                                     {U'ž', 'z'},
                                     {U'ů', 'u'},
                                     {U'ď', 'd'},
                                     {U'ť', 't'},
                                     {U'ň', 'n'},
                                     {U'Ů', 'U'},
                                     {U'Č', 'C'},
                                     {U'Ř', 'R'},
                                     {U'Ž', 'Z'},
                                     {U'Ő', 'O'},
                                     {U'ű', 'u'}}) {
    const auto code = data::UnicodeToCode(data::kCp852, letter);
    // Stops here if the code page has no such letter, as the code is dereferenced next.
    ASSERT_TRUE(code) << static_cast<unsigned>(letter);
    const Bytes drawn = glyph(*code);
    EXPECT_NE(drawn, Bytes(16, 0)) << static_cast<unsigned>(letter) << " is blank";
    EXPECT_NE(drawn, glyph(static_cast<std::uint8_t>(base)))
        << static_cast<unsigned>(letter) << " is its base letter " << base;
  }
}

// music.* in any case, as a file system of another system may have named it.
TEST_F(BrokenPack, AModuleIsFoundWhateverTheCaseOfItsName) {
  const Bytes xm = SourceFile("tests/second_pack/music.xm");
  // The pack may hold a single module; the minimal music.mod beside an XM would be a fault of its
  // own.
  fs::remove(pack_ / "music.mod");
  for (const char* name : {"MUSIC.XM", "Music.Xm"}) {
    testing_support::WriteBytes(pack_ / name, xm);
    ASSERT_EQ(Build().exit_code, 0) << Check().errors;
    const std::string file = Read(output_ / "WP_INFO.MOD");
    // Compares just the front of the file, as the kit adds its length, signature and trailer after
    // the module.
    EXPECT_EQ(file.substr(0, xm.size()), std::string(xm.begin(), xm.end())) << name;
    // Without this the next round would find two modules whose names differ in case alone.
    fs::remove(pack_ / name);
  }
}

// What the pack says about itself, kept for its package and page; the changelog's day,
// when not set, is the newest file's in UTC.
TEST_F(BrokenPack, WhatThePackSaysAboutItselfIsKept) {
  using namespace std::chrono;
  // File times run on file_clock, whose epoch need not be that of the system clock, so the day is
  // converted and then cut to the file system's unit.
  const auto day = [](year_month_day date, hours hour) {
    return time_point_cast<fs::file_time_type::duration>(
        file_clock::from_sys(time_point_cast<seconds>(sys_days(date) + hour)));
  };
  // Puts all files on one early day first; otherwise the files that the constructor has just
  // written would carry today's date, and the newest could be any of them.
  for (const auto& entry : fs::directory_iterator(pack_))
    fs::last_write_time(entry.path(), day(2026y / January / 1, 12h));
  // 23:00 UTC on 1 May is already 2 May in zones to the east, so a date taken from local time
  // would differ from the one expected.
  fs::last_write_time(pack_ / "info.txt", day(2027y / May / 1, 23h));
  kit::Faults faults;
  // Calls the library without the program in between, because `about` can be looked at directly
  // here. The same Faults serves the second reading too and must still be empty then.
  const kit::ConvertedPack pack = kit::ReadPack(pack_, faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(pack.about.date, "2027-05-01");
  EXPECT_EQ(pack.about.language, "de");
  EXPECT_EQ(pack.about.description, "Die Party am Hafen");
  EXPECT_EQ(pack.about.maintainer, "Jana Doe <jana@party.example>");
  EXPECT_EQ(pack.about.text_licence, "CC-BY-4.0 Jana Doe");
  EXPECT_EQ(pack.about.banner_licence, "CC-BY-SA-4.0 Jana Doe");
  EXPECT_EQ(pack.about.music_licence, "CC0-1.0 Jana Doe");
  // The authors are optional: leaving them out gives an empty string and no fault.
  EXPECT_EQ(pack.about.authors, "");

  // The date set here is later than that of any file, so the check shows that pack.ini wins over
  // the files' times.
  WriteSettings(pack_, "date = 2027-06-30\nauthors = Jana und Jan Doe\n");
  const kit::ConvertedPack dated = kit::ReadPack(pack_, faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(dated.about.date, "2027-06-30");
  EXPECT_EQ(dated.about.authors, "Jana und Jan Doe");
}

// A timetable in the party's zone, which pack.ini's first two lines name.
void WriteTimetable(const fs::path& pack, const std::string& timetable) {
  // Replaces the pack's settings as a whole, so a test that needs other keys in pack.ini writes
  // both files itself.
  WriteSettings(pack, "[timetable]\nzone = Europe/Berlin\n");
  Write(pack / "timetable.txt", timetable);
}

// Overlapping events are a party's own business; the pack file has them by their start.
TEST_F(BrokenPack, TheTimetableReachesThePackFileInstantByInstant) {
  // 0 is the smallest number of minutes taken, and it must arrive as 0 and not be mistaken for a
  // value that was left out.
  WriteSettings(pack_, "[timetable]\nzone = Europe/Berlin\nsoon_minutes = 0\n");
  // The later event is written first, so the order checked below has to come from sorting by
  // start.
  Write(pack_ / "timetable.txt",
        "2027-10-30 20:00-22:00 | Demo | Saal | compo\n2027-10-30 19:00-21:00 | Musik\n");
  ASSERT_EQ(Build().exit_code, 0) << Build().errors;
  const auto read = data::ReadPackFile(*testing_support::ReadBytes(output_ / "party.wpk"));
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
  const data::Timetable& timetable = std::get<data::Sheet>(read).timetable;
  EXPECT_EQ(timetable.zone, "Europe/Berlin");
  EXPECT_EQ(timetable.soon_minutes, 0);
  ASSERT_EQ(timetable.events.size(), 2u);
  // Berlin is two hours ahead of UTC on this day, so 19:00 becomes 17:00. The end lies 7200
  // seconds on, for the two hours to 21:00.
  EXPECT_EQ(timetable.events[0].start_s, 1824915600);  // 2027-10-30 17:00 UTC
  EXPECT_EQ(timetable.events[0].end_s, 1824922800);
  EXPECT_EQ(timetable.events[1].start_s, 1824919200);  // 18:00 UTC
  EXPECT_EQ(timetable.events[1].end_s, 1824926400);
  EXPECT_EQ(timetable.events[1].kind, "compo");
  // An event without an id of its own gets one from its day, its title in small letters and the
  // pack's name.
  EXPECT_EQ(timetable.events[1].uid, "20271030-demo@party");
}

struct BrokenCase {
  const char* name;
  // Receives the folder of a pack that has just been built without faults, and may also write
  // beside it, in the parent folder.
  std::function<void(const fs::path&)> break_it;
  // In the order in which the converter prints them, which need not be the order of the lines in a
  // file.
  std::vector<std::string> faults;  // file:line:column: what, the file within the pack
};

void PrintTo(const BrokenCase& broken, std::ostream* out) { *out << broken.name; }

class BrokenPacks : public BrokenPack, public ::testing::WithParamInterface<BrokenCase> {};

// Each case spoils one pack and lists the complete faults, so it must not cause others by
// accident. Lines and columns count from 1. A column in info.txt is one on the screen: a tab fills
// 8, so with 73 letters after it the line is 81 wide and the fault stands at 81.
const BrokenCase kBrokenCases[] = {
    {"LineOverEightyColumns",
     [](const fs::path& pack) { Write(pack / "info.txt", "ok\n" + std::string(81, 'x') + "\n"); },
     {"info.txt:2:81: line longer than 80 columns"}},
    {"TabsCountTowardTheEightyColumns",
     [](const fs::path& pack) { Write(pack / "info.txt", "\t" + std::string(73, 'x') + "\n"); },
     {"info.txt:1:81: line longer than 80 columns"}},
    {"CharacterOutsideTheCodePage",
     [](const fs::path& pack) { Write(pack / "info.txt", "Preis: 5 €\n"); },
     {"info.txt:1:10: '€' (U+20AC) is not in the font's code page"}},
    {"MalformedUtf8",
     [](const fs::path& pack) { Write(pack / "info.txt", "Gr\xFC\xDF\n"); },
     {"info.txt:1:3: malformed UTF-8", "info.txt:1:4: malformed UTF-8"}},
    {"TextOverTheMostLines",
     [](const fs::path& pack) { Write(pack / "info.txt", Repeated("x\n", 32768)); },
     {"info.txt:32768:1: the text has 32768 lines; at most 32767 can be shown"}},
    {"EmptyText",
     [](const fs::path& pack) { Write(pack / "info.txt", ""); },
     {"info.txt:1:1: the text has no lines"}},
    {"MissingText",
     [](const fs::path& pack) { fs::remove(pack / "info.txt"); },
     {"info.txt:1:1: missing: the pack needs this file"}},
    {"BannerNotSevenRows",
     [](const fs::path& pack) { Write(pack / "banner.txt", Repeated("b\n", 6)); },
     {"banner.txt:7:1: the banner has 6 lines; it must have 7"}},
    {"TwoBanners",
     [](const fs::path& pack) { Write(pack / "banner.ans", kSevenAnsiRows); },
     {"banner.ans:1:1: the pack has both banner.txt and banner.ans; keep one"}},
    {"AnsiSequenceNotUnderstood",
     [](const fs::path& pack) {
       // banner.txt has to go first, as a pack with both banners has the fault of TwoBanners. The
       // other cases that write a banner.ans do the same.
       fs::remove(pack / "banner.txt");
       // The two letters take columns 1 and 2, so the fault is placed at the escape byte, column
       // 3.
       Write(pack / "banner.ans", "ab\x1B[1q" + kSevenAnsiRows);
     },
     {"banner.ans:1:3: ANSI sequence \"ESC [1q\" is not understood"}},
    {"AnsiRepeatBeforeAnyCharacter",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // ESC [5b repeats the character before it five times; at the very start of the file there
       // is none.
       Write(pack / "banner.ans", "\x1B[5b" + kSevenAnsiRows);
     },
     {"banner.ans:1:1: ANSI sequence \"ESC [b\" (repeat) is not understood"}},
    {"AnsiRepeatWithAControlInside",  // the pack fuzzer's hang
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // The carriage return stands in the middle of the sequence, before its last number and its
       // final letter. It does not end the sequence, so b is still read as a repeat with nothing
       // before it.
       Write(pack / "banner.ans", "\x1B[;1;1\r5b" + kSevenAnsiRows);
     },
     {"banner.ans:1:1: ANSI sequence \"ESC [b\" (repeat) is not understood"}},
    {"AnsiBannerTallerThanSevenRows",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans", kSevenAnsiRows + "eighth\r\n");
     },
     {"banner.ans:8:1: picture cell: the picture is taller than the banner's 7 rows"}},
    {"AnsiBannerShorterThanSevenRows",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans", "one\r\ntwo\r\n");
     },
     {"banner.ans:3:1: the picture has 2 rows; the banner needs 7"}},
    {"SauceLiesAboutTheSize",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans",
             kSevenAnsiRows + testing_support::SauceTail({.picture_bytes = 9999}));
     },
     {"banner.ans:8:92: SAUCE record: it gives the picture 9999 bytes; the file has " +
      std::to_string(kSevenAnsiRows.size())}},
    {"SauceOfAnotherHeight",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // The size is right here, so that the height is the single fault. Its field lies 98 bytes
       // into the record, hence column 100.
       Write(
           pack / "banner.ans",
           kSevenAnsiRows + testing_support::SauceTail(
                                {.picture_bytes = static_cast<std::uint32_t>(kSevenAnsiRows.size()),
                                 .rows = 25}));
     },
     {"banner.ans:8:100: SAUCE record: the picture is 25 rows high; 7 expected"}},
    {"CreditsDoNotFitTheDialog",
     [](const fs::path& pack) { Write(pack / "credits.txt", "a\nb\nc\nd\n"); },
     {"credits.txt:4:1: the information dialog has room for 3 lines of credits; this file has 4"}},
    {"CreditLineWiderThanTheDialog",
     [](const fs::path& pack) { Write(pack / "credits.txt", std::string(41, 'c') + "\n"); },
     {"credits.txt:1:41: line longer than 40 columns"}},
    {"InterfaceTextTooLong",
     [](const fs::path& pack) {
       // The value starts at column 15 and has room for 28, so the first character too many is at
       // 15 + 28 = 43. Ü counts as one column although it is two bytes.
       WriteSettings(pack, "[texts]\nsound_title = Eine viel zu lange Überschrift\n");
     },
     {"pack.ini:2:43: the text \"sound_title\" is longer than the 28 columns it has"}},
    {"InterfaceTextOutsideTheCodePage",
     [](const fs::path& pack) { WriteSettings(pack, "[texts]\nsound_title = Zvuk č\n"); },
     {"pack.ini:2:20: 'č' (U+010D) is not in the font's code page"}},
    {"ClosingLineTooLong",
     [](const fs::path& pack) {
       // The value starts at column 13; 13 + 80 = 93 is the first r beyond the width.
       WriteSettings(pack, "[texts]\nrejection = " + std::string(81, 'r') + "\n");
     },
     {"pack.ini:2:93: the text \"rejection\" is longer than the 80 columns it has"}},
    {"TitleTooLong",
     [](const fs::path& pack) { WriteSettings(pack, "title = " + std::string(81, 't') + "\n"); },
     {"pack.ini:1:89: the text \"title\" is longer than the 80 columns it has"}},
    {"TitleWithAControlCharacter",
     [](const fs::path& pack) { WriteSettings(pack, "title = a\x01z\n"); },
     {"pack.ini:1:10: control character U+0001"}},
    {"BadName",
     [](const fs::path& pack) { WriteSettings(pack, "name = Party_2027\n"); },
     {"pack.ini:1:8: name \"Party_2027\" is not 2 to 40 of a-z 0-9 + - . starting with a letter or "
      "a digit"}},
    {"UnknownSetting",
     [](const fs::path& pack) { WriteSettings(pack, "\ncolour = red\n"); },
     {"pack.ini:2:1: unknown key \"colour\" in [pack]; known: name, title, version, code_page, "
      "language, description, maintainer, date, authors"}},
    {"BadPace",
     [](const fs::path& pack) { WriteSettings(pack, "[venue]\npace_ms = fast\n"); },
     {"pack.ini:2:11: pace_ms \"fast\" is not a number from 10 to 60000"}},
    // What the package needs of pack.ini, each fault where the organiser adds or mends it.
    {"MissingSettings",
     [](const fs::path& pack) { fs::remove(pack / "pack.ini"); },
     {"pack.ini:1:1: missing: the pack needs its language, description, maintainer and licences"}},
    {"MissingMaintainer",
     [](const fs::path& pack) {
       Write(pack / "pack.ini", "title = T\n[pack]\n" + AboutWithout("maintainer").substr(7));
     },
     {"pack.ini:2:1: no maintainer = ... in [pack]: who answers for the package, Name "
      "<user@host>"}},
    {"MissingLicences",
     [](const fs::path& pack) {
       // [licences] is the sixth line, the blank one counted. Two of its keys are missing, and
       // each gets a fault at the heading.
       Write(pack / "pack.ini",
             "[pack]\nlanguage = de\ndescription = D\nmaintainer = A <a@b.example>\n\n"
             "[licences]\ntext = MIT A\n");
     },
     {"pack.ini:6:1: no banner = ... in [licences]: the licence of the banner and its holders",
      "pack.ini:6:1: no music = ... in [licences]: the licence of the module or score and its "
      "holders"}},
    {"BadLanguageTag",
     [](const fs::path& pack) {
       // The underscore is the fault: en-GB, with a hyphen, is among the tags that the message
       // offers.
       Write(pack / "pack.ini", "language = en_GB\n" + AboutWithout("language"));
     },
     {"pack.ini:1:12: language \"en_GB\" is not a language tag (de, pl, en-GB, sr-Latn)"}},
    {"MaintainerWithoutAnAddress",
     [](const fs::path& pack) {
       Write(pack / "pack.ini", "maintainer = Jana Doe\n" + AboutWithout("maintainer"));
     },
     {"pack.ini:1:14: maintainer \"Jana Doe\" is not a name and an address, \"Jane Doe "
      "<jane@example.org>\""}},
    {"LicenceNotAnSpdxId",
     [](const fs::path& pack) {
       // The licence comes first on its line and the holders follow, so the fault stands at the
       // value's start, column 8. kAbout's own text line is taken out to avoid a second setting.
       Write(pack / "pack.ini", "[licences]\ntext = CC-BY-40 Jana Doe\n" + AboutWithout("text"));
     },
     {"pack.ini:2:8: \"CC-BY-40\" is not an SPDX licence id that the kit knows (CC0-1.0, "
      "CC-BY-4.0, CC-BY-SA-4.0, CC-BY-NC-4.0, CC-BY-NC-SA-4.0, CC-BY-ND-4.0, CC-BY-NC-ND-4.0, "
      "CC-BY-3.0, CC-BY-SA-3.0, MIT, BSD-2-Clause, BSD-3-Clause, Apache-2.0, GPL-2.0-or-later, "
      "GPL-3.0-or-later, OFL-1.1) nor LicenseRef- and letters, digits, . and -"}},
    {"LicenceWithoutHolders",
     [](const fs::path& pack) {
       // The fault stands just behind MIT, at column 12, where the holders ought to begin.
       Write(pack / "pack.ini", "[licences]\nmusic = MIT\n" + AboutWithout("music"));
     },
     {"pack.ini:2:12: the licence MIT names no holders; after it: Jane Doe, Pixel Crew"}},
    {"UnknownLicence",
     [](const fs::path& pack) { WriteSettings(pack, "[licences]\nfont = MIT Jana Doe\n"); },
     {"pack.ini:2:1: unknown key \"font\" in [licences]; known: text, banner, music"}},
    {"DateNotOnTheCalendar",
     [](const fs::path& pack) { WriteSettings(pack, "date = 2027-02-29\n"); },
     {"pack.ini:1:8: date \"2027-02-29\" is not a day of the calendar as YYYY-MM-DD"}},
    {"DescriptionOverEightyColumns",
     [](const fs::path& pack) {
       // The value starts at column 15, so column 95 holds its 81st character.
       Write(pack / "pack.ini",
             "description = " + std::string(81, 'd') + "\n" + AboutWithout("description"));
     },
     {"pack.ini:1:95: the text \"description\" is longer than the 80 columns it has"}},
    // The Polish words that the language chose, answered for by the language.
    {"PolishDefaultsOutsideTheCodePage",
     [](const fs::path& pack) {
       Write(pack / "pack.ini", "code_page = cp437\nlanguage = pl\n" + AboutWithout("language"));
     },
     {"pack.ini:2:12: the Polish \"status\" that the language chose: 'ł' (U+0142) is not in the "
      "font's code page",
      "pack.ini:2:12: the Polish \"sound_key\" that the language chose: 'ź' (U+017A) is not in "
      "the font's code page",
      "pack.ini:2:12: the Polish \"sound_key\" that the language chose: 'ę' (U+0119) is not in "
      "the font's code page",
      "pack.ini:2:12: the Polish \"esc_key\" that the language chose: 'ś' (U+015B) is not in the "
      "font's code page",
      "pack.ini:2:12: the Polish \"sound_question\" that the language chose: 'ź' (U+017A) is not "
      "in the font's code page",
      "pack.ini:2:12: the Polish \"sound_question\" that the language chose: 'ę' (U+0119) is not "
      "in the font's code page",
      "pack.ini:2:12: the Polish \"timetable_status\" that the language chose: 'ł' (U+0142) is "
      "not in the font's code page",
      "pack.ini:2:12: the Polish \"starts_in\" that the language chose: 'ą' (U+0105) is not in "
      "the font's code page"}},
    {"TwoModulesInAnyCase",
     [](const fs::path& pack) { Write(pack / "MUSIC.XM", "x"); },
     {"music.mod:1:1: the pack has more than one module (music.* or score.txt)"}},
    {"FontOfTheWrongSize",
     [](const fs::path& pack) { Write(pack / "font.f16", std::string(100, '\0')); },
     {"font.f16:1:1: an 8x16 font is 4096 bytes; this file has 100"}},
    {"ModuleThatLibxmpCannotLoad",
     [](const fs::path& pack) {
       fs::remove(pack / "music.mod");
       // The name is that of a known format but the bytes are not, so the contents decide and not
       // the ending.
       Write(pack / "music.xm", "not a module at all");
     },
     {"music.xm:1:1: libxmp cannot play it: not a module format that libxmp knows"}},
    {"FifteenInstrumentModule",
     [](const fs::path& pack) {
       const auto module = compose::Serialise(compose::MinimalModule());
       // A file that libxmp plays can still be refused: the fault here is that the web page does
       // not play this kind.
       testing_support::WriteBytes(pack / "music.mod", compose::WithFifteenInstruments(module));
     },
     {"music.mod:1:1: a module of the Soundtracker kind plays on the desktop but not on the web "
      "page; the formats that play everywhere are XM, IT, S3M and MOD with 31 instruments"}},
    {"StartrekkerModule",
     [](const fs::path& pack) {
       auto module = compose::Serialise(compose::MinimalModule());
       // In a module of 31 instruments the four-letter tag follows the title, the instruments and
       // the song's order: 20 + 31 * 30 + 2 + 128 = 1080. Changing those four bytes alone changes
       // the kind that is recognised.
       std::copy_n("FLT4", 4, module.begin() + 1080);
       testing_support::WriteBytes(pack / "music.mod", Bytes(module.begin(), module.end()));
     },
     {"music.mod:1:1: a module of the Startrekker kind plays on the desktop but not on the web "
      "page; the formats that play everywhere are XM, IT, S3M and MOD with 31 instruments"}},
    // Within the load limit on its own, over it with the length, signature and trailer.
    {"ModuleOverTheViewersLimit",
     [](const fs::path& pack) {
       fs::remove(pack / "music.mod");
       Bytes module = SourceFile("tests/second_pack/music.xm");
       // 16,777,212 bytes, 4 below the limit. The kit then adds 4 for the length, 8 for the
       // signature and 3 for the trailer, which makes the 16,777,227 of the message.
       module.resize(16 * 1024 * 1024 - 4);
       testing_support::WriteBytes(pack / "music.xm", module);
     },
     {"music.xm:1:1: the music file would be 16777227 bytes, over the viewer's load limit of "
      "16777216"}},
    {"TruncatedProTrackerModule",
     [](const fs::path& pack) {
       const auto module = compose::Serialise(compose::MinimalModule());
       // The header still promises the full sample, so the length worked out from it goes beyond
       // the file's end.
       testing_support::WriteBytes(pack / "music.mod", Bytes(module.begin(), module.end() - 10));
     },
     {"music.mod:1:1: the ProTracker module ends before its last sample"}},
    {"MissingModule",
     [](const fs::path& pack) { fs::remove(pack / "music.mod"); },
     {"music.mod:1:1: missing: the pack needs a module (music.mod, .s3m, .xm, .it) or a "
      "score.txt"}},
    // libvterm 0.1.4 overwrites its parser on a 17th argument and overflows on long numbers.
    {"AnsiSequenceOfSeventeenArguments",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // Sixteen numbers with a semicolon and a last one without: 17 arguments, one more than
       // AnAnsiSequenceAtTheParsersLimitsIsTaken sends.
       Write(pack / "banner.ans", "\x1B[" + Repeated("1;", 16) + "1m" + kSevenAnsiRows);
     },
     {"banner.ans:1:1: an ANSI sequence of 17 arguments; at most 16 are understood"}},
    {"AnsiSequenceOfEmptyArguments",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // Forty separators stand between 41 empty arguments, so empty ones and those parted by
       // colons count as well. The x before them puts the escape at column 2.
       Write(pack / "banner.ans", "x\x1B[" + std::string(40, ':') + "H" + kSevenAnsiRows);
     },
     {"banner.ans:1:2: an ANSI sequence of 41 arguments; at most 16 are understood"}},
    {"AnsiNumberOfManyDigits",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans", kSevenAnsiRows + "\x1B[" + std::string(30, '9') + "C");
     },
     {"banner.ans:8:1: an ANSI sequence with a number of 30 digits; at most 4 are understood"}},
    {"AnsiSequenceTooLong",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // No arguments and no digits to count here, so the length alone is over: ESC, [, 100
       // question marks and h make 103 bytes.
       Write(pack / "banner.ans", "\x1B[" + std::string(100, '?') + "h" + kSevenAnsiRows);
     },
     {"banner.ans:1:1: an ANSI sequence of 103 bytes; at most 96 are understood"}},
    {"AnsiSequenceOpenedAfterLetters",  // libvterm keeps the escape open over them
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans", kSevenAnsiRows + "\x1B\xFF\xFF\n[" + std::string(24, ':') + "H");
     },
     {"banner.ans:8:1: an ANSI sequence of 25 arguments; at most 16 are understood"}},
    {"AnsiSequenceAfterARefusedOne",  // the escape before the refused one stays no one's
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       // The refused number belongs to the second escape, at column 2. No fault is expected for
       // the 24 colons after it; what follows the refused sequence is drawn as text, which makes
       // the picture too tall.
       Write(pack / "banner.ans",
             kSevenAnsiRows + "\x1B\x1B[99999\xFF\n[" + std::string(24, ':') + "H");
     },
     {"banner.ans:8:2: an ANSI sequence with a number of 5 digits; at most 4 are understood",
      "banner.ans:8:1: picture cell: the picture is taller than the banner's 7 rows"}},
    // A link may lead anywhere in the pack, never out of it.
    {"TextLinkedOutOfThePack",
     [](const fs::path& pack) {
       // The target goes into root_, just outside the pack, and is removed with it. It is
       // readable, so the link is refused for where it leads and not for a failed read.
       Write(pack.parent_path() / "shadow", "root:secret\n");
       fs::remove(pack / "info.txt");
       fs::create_symlink(pack.parent_path() / "shadow", pack / "info.txt");
     },
     {"info.txt:1:1: a link out of the pack; only files inside the pack folder are read"}},
    {"CreditsLinkedOutOfThePackRelatively",
     [](const fs::path& pack) {
       Write(pack.parent_path() / "token", "secret\n");
       // The relative target counts from the pack folder, so ../token is the file written on the
       // line before.
       fs::create_symlink("../token", pack / "credits.txt");
     },
     {"credits.txt:1:1: a link out of the pack; only files inside the pack folder are read"}},
    {"ModuleLinkedOutOfThePack",
     [](const fs::path& pack) {
       // Moves the good module out instead of writing a bad one: the file behind the link would
       // pass, and its place is the single fault.
       fs::rename(pack / "music.mod", pack.parent_path() / "music.mod");
       fs::create_symlink(pack.parent_path() / "music.mod", pack / "music.mod");
     },
     {"music.mod:1:1: a link out of the pack; only files inside the pack folder are read"}},
    {"LinkToNothing",
     [](const fs::path& pack) { fs::create_symlink("nowhere", pack / "credits.txt"); },
     {"credits.txt:1:1: cannot be read: No such file or directory"}},
    {"FolderForAFile",
     [](const fs::path& pack) { fs::create_directory(pack / "credits.txt"); },
     {"credits.txt:1:1: not a regular file"}},
    {"FifoForAFile",  // read without waiting for a writer
     [](const fs::path& pack) { ::mkfifo((pack / "credits.txt").c_str(), 0600); },
     {"credits.txt:1:1: not a regular file"}},
    // Each file's limit, from the largest that can pass, checked before it is read.
    {"TextBeyondItsLargest",  // 3 + 32767 * (80 * 4 + 2)
     [](const fs::path& pack) { fs::resize_file(pack / "info.txt", 10550978); },
     {"info.txt:1:1: the file has 10550978 bytes; 32767 lines of 80 columns of UTF-8 need at "
      "most 10550977"}},
    {"TextOfLineEndsAtItsLargest",  // converted only as far as it can be shown
     [](const fs::path& pack) { Write(pack / "info.txt", std::string(10550977, '\n')); },
     {"info.txt:32768:1: the text has 10550977 lines; at most 32767 can be shown"}},
    {"PlainBannerBeyondItsLargest",  // 3 + 7 * (80 * 4 + 2)
     [](const fs::path& pack) { fs::resize_file(pack / "banner.txt", 2258); },
     {"banner.txt:1:1: the file has 2258 bytes; 7 lines of 80 columns of UTF-8 need at most "
      "2257"}},
    {"CreditsBeyondTheirLargest",  // 3 + 3 * (40 * 4 + 2)
     [](const fs::path& pack) { Write(pack / "credits.txt", std::string(490, 'x')); },
     {"credits.txt:1:1: the file has 490 bytes; 3 lines of 40 columns of UTF-8 need at most "
      "489"}},
    {"FontBeyondItsSize",
     [](const fs::path& pack) { Write(pack / "font.f16", std::string(4097, 'x')); },
     {"font.f16:1:1: the file has 4097 bytes; an 8x16 font has at most 4096"}},
    {"SettingsBeyondTheirLargest",
     [](const fs::path& pack) { Write(pack / "pack.ini", std::string(65537, ';')); },
     {"pack.ini:1:1: the file has 65537 bytes; the settings, with comments, may have at most "
      "65536"}},
    {"AnsiBannerBeyondItsLargest",
     [](const fs::path& pack) {
       fs::remove(pack / "banner.txt");
       Write(pack / "banner.ans", kSevenAnsiRows);
       // Grows the finished picture with zero bytes to 1,048,576 + 1, so the size alone is what is
       // wrong.
       fs::resize_file(pack / "banner.ans", 1048577);
     },
     {"banner.ans:1:1: the file has 1048577 bytes; a banner's picture may have at most 1048576"}},
    {"ModuleBeyondWhatTheViewerLoads",  // 16 MiB, not even read
     [](const fs::path& pack) {
       fs::rename(pack / "music.mod", pack / "music.xm");
       // One byte more than 16 * 1024 * 1024. The size is checked before the format, so the bytes
       // being those of a ProTracker module under an .xm name brings no further fault.
       fs::resize_file(pack / "music.xm", 16777217);
     },
     {"music.xm:1:1: the file has 16777217 bytes; the viewer loads a music file of at most "
      "16777216"}},
    // Nothing of a pack steers the organiser's terminal: a title and a clear screen here.
    {"ControlCharactersInAnEchoedValue",
     [](const fs::path& pack) { WriteSettings(pack, "name = a\x1B]0;owned\x07\x1B[2J\n"); },
     {"pack.ini:1:8: name \"a\\x1B]0;owned\\x07\\x1B[2J\" is not 2 to 40 of a-z 0-9 + - . starting "
      "with a letter or a digit"}},
    // pack.ini as organisers write it, and what it cannot take.
    {"KeySetTwice",
     [](const fs::path& pack) { WriteSettings(pack, "name = first\ntitle = T\n name = second\n"); },
     {"pack.ini:3:2: \"name\" is set again in [pack]; it was set on line 1"}},
    {"TextSetTwiceInItsSection",
     [](const fs::path& pack) {
       WriteSettings(pack, "[texts]\nclosing = a\n[pack]\n[texts]\nclosing = b ; again\n");
     },
     {"pack.ini:5:1: \"closing\" is set again in [texts]; it was set on line 2"}},
    {"NameOfFortyOneCharacters",
     [](const fs::path& pack) { WriteSettings(pack, "name = " + std::string(41, 'a') + "\n"); },
     {"pack.ini:1:8: name \"" + std::string(41, 'a') +
      "\" is not 2 to 40 of a-z 0-9 + - . starting with a letter or a digit"}},
    {"TextAfterTheClosingQuote",
     [](const fs::path& pack) { WriteSettings(pack, "title = \"My Party\" 2027\n"); },
     {"pack.ini:1:9: a quoted value without its closing quote, or text after it"}},
    {"QuoteLeftOpenBeforeASemicolon",
     [](const fs::path& pack) { WriteSettings(pack, "title = \"My Party ; 2027\n"); },
     {"pack.ini:1:9: a quoted value without its closing quote, or text after it"}},
    // The party's package never takes the place of one on the machine: dpkg's own here.
    {"NameOfAnInstalledPackage",
     [](const fs::path& pack) { WriteSettings(pack, "title = T\nname = dpkg\n"); },
     {"pack.ini:2:8: \"dpkg\" is the name of an installed package, which the party's package "
      "would replace; choose another name",
      "pack.ini:2:8: /usr/bin/dpkg is a file of the installed package dpkg; the party's "
      "program would take its place"}},
    {"ProgramThatIsAFileOfAnInstalledPackage",
     [](const fs::path& pack) { WriteSettings(pack, "name = dpkg-query\n"); },
     {"pack.ini:1:8: /usr/bin/dpkg-query is a file of the installed package dpkg; the party's "
      "program would take its place"}},
    // A page's word that the browser cannot show as one line, each at its key.
    {"PageWordsThatCannotBeShown",
     [](const fs::path& pack) {
       // Four words spoilt in four ways. The value of page_serve starts at column 14, so with room
       // for 240 the 241st s is at 14 + 240 = 254.
       WriteSettings(pack, "[texts]\npage_key_up = \"\"\npage_serve = " + std::string(241, 's') +
                               "\npage_keys = Tas\xFFten\npage_crash = \"a\tb\"\n");
     },
     // In the order of the page's words.
     {"pack.ini:3:254: the text \"page_serve\" is longer than the 240 columns it has",
      "pack.ini:5:15: control character U+0009", "pack.ini:4:16: malformed UTF-8",
      "pack.ini:2:15: the text \"page_key_up\" is empty; the page needs a word there"}},
    {"FaultsInSeveralFilesAtOnce",
     [](const fs::path& pack) {
       Write(pack / "info.txt", std::string(81, 'x') + "\n€\n");
       // pack.ini is read before the text, so its fault is printed first although info.txt was
       // written first.
       WriteSettings(pack, "name = -bad\n");
     },
     {"pack.ini:1:8: name \"-bad\" is not 2 to 40 of a-z 0-9 + - . starting with a letter or a "
      "digit",
      "info.txt:1:81: line longer than 80 columns",
      "info.txt:2:1: '€' (U+20AC) is not in the font's code page"}},
    {"TimetableDayNotInTheCalendar",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-02-30 18:00 | Demo\n"); },
     {"timetable.txt:1:1: \"2027-02-30\" is not a day of the calendar as YYYY-MM-DD"}},
    {"TimetableYearOutsideTheRange",
     [](const fs::path& pack) { WriteTimetable(pack, "1999-12-31 18:00 | Demo\n"); },
     {"timetable.txt:1:1: the year 1999 is not from 2000 to 2099"}},
    {"TimetableTimeNotOfTheDay",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 24:00 | Demo\n"); },
     {"timetable.txt:1:12: \"24:00\" is not a time of the day from 00:00 to 23:59"}},
    {"TimetableEndBeforeTheStart",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 - 19:00 | Demo\n"); },
     {"timetable.txt:1:20: the end 19:00 is not after the start 20:00; an event through "
      "midnight gives its end's day: 2027-10-30 23:00-2027-10-31 01:00"}},
    {"TimetableTextAfterTheTime",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 Demo | Demo\n"); },
     {"timetable.txt:1:18: after the start, \"-\" and the end, or the | before the title: "
      "YYYY-MM-DD HH:MM[-HH:MM] | title | place | kind | id"}},
    {"TimetableTimeThatDoesNotExist",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-03-28 02:30 | Demo\n"); },
     {"timetable.txt:1:12: 02:30 does not exist in Europe/Berlin on 2027-03-28, when the clocks "
      "go forward from 02:00 to 03:00: choose a time before 02:00 or from 03:00"}},
    {"TimetableTimeThatComesTwice",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 23:00-2027-10-31 02:00 | Kino\n"); },
     {"timetable.txt:1:29: 02:00 comes twice in Europe/Berlin on 2027-10-31, when the clocks go "
      "back from 03:00 to 02:00: choose a time before 02:00 or from 03:00"}},
    {"TimetableZoneUnknown",
     [](const fs::path& pack) {
       // Writes the settings itself, as WriteTimetable would name a zone that exists.
       WriteSettings(pack, "[timetable]\nzone = Europe/Hafenstadt\n");
       Write(pack / "timetable.txt", "2027-10-30 20:00 | Demo\n");
     },
     {"pack.ini:2:8: unknown zone \"Europe/Hafenstadt\"; a zone as tzdata names it: "
      "Europe/Berlin, America/New_York, UTC"}},
    {"TimetableWithoutAZone",
     [](const fs::path& pack) { Write(pack / "timetable.txt", "2027-10-30 20:00 | Demo\n"); },
     {"pack.ini:1:1: no zone = ... in [timetable]: the zone that timetable.txt's times are in, "
      "as Europe/Berlin"}},
    {"TimetableSoonMinutesTooMany",
     [](const fs::path& pack) {
       // One above the largest number taken. The pack has no timetable.txt, so the setting is
       // checked even when nothing uses it.
       WriteSettings(pack, "[timetable]\nzone = Europe/Berlin\nsoon_minutes = 121\n");
     },
     {"pack.ini:3:16: soon_minutes \"121\" is not a number from 0 to 120"}},
    {"TimetableLetterOutsideTheCodePage",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 | Preis: 5 €\n"); },
     {"timetable.txt:1:29: '€' (U+20AC) is not in the font's code page"}},
    {"TimetableTitleLongerThanTheDialogShows",
     [](const fs::path& pack) {
       // One letter over the 50 that are shown. The position is the title's start, column 20, not
       // the letter that is too many.
       WriteTimetable(pack, "2027-10-30 20:00 | " + std::string(51, 'x') + " | Saal\n");
     },
     {"timetable.txt:1:20: a title of 51 columns; the timetable shows 50"}},
    {"TimetableEventWithoutATitle",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 |  | Saal\n"); },
     {"timetable.txt:1:21: an event needs a title after its time and a |: YYYY-MM-DD "
      "HH:MM[-HH:MM] | title | place | kind | id"}},
    {"TimetableWithoutAnyBar",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 Demo\n"); },
     {"timetable.txt:1:22: an event needs a title after its time and a |: YYYY-MM-DD "
      "HH:MM[-HH:MM] | title | place | kind | id"}},
    {"TimetableKindNotLowerCase",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 | Demo | | Compo\n"); },
     {"timetable.txt:1:29: the kind \"Compo\" is not 1 to 16 of a-z 0-9 -, as compo, talk, "
      "food"}},
    {"TimetableTooManyFields",
     [](const fs::path& pack) { WriteTimetable(pack, "2027-10-30 20:00 | A | B | c | d | e\n"); },
     {"timetable.txt:1:34: more than five fields (time | title | place | kind | id); a | cannot "
      "stand in a title"}},
    {"TimetableSameTitleOnTheSameDay",
     [](const fs::path& pack) {
       WriteTimetable(pack, "2027-10-30 10:00 | Demo\n# later\n2027-10-30 20:00 | Demo\n");
     },
     {"timetable.txt:3:1: the same uid 20271030-demo@party as line 1: give one of them an id of "
      "its own (after the kind)"}},
    {"TimetableSameId",
     [](const fs::path& pack) {
       // Here day and title differ but both events give the id x, and an id of one's own takes the
       // place of the day and title in the uid.
       WriteTimetable(pack, "2027-10-30 10:00 | A | | | x\n2027-10-31 10:00 | B | | | x\n");
     },
     {"timetable.txt:2:1: the same uid x@party as line 1: give one of them an id of its own "
      "(after the kind)"}},
    {"TimetableWithoutEvents",
     [](const fs::path& pack) { WriteTimetable(pack, "# nothing yet\n\n"); },
     {"timetable.txt:1:1: the timetable has no events: YYYY-MM-DD HH:MM | title"}},
    {"TimetableOverTheMostEvents",
     [](const fs::path& pack) {
       std::string lines = "# many\n";
       // Each event gets an id of its own, d0 to d1000; with the same day and title they would
       // otherwise all share a uid and bring other faults.
       for (int i = 0; i < 1001; ++i)
         lines += "2027-10-30 10:00-11:00 | Demo | | | d" + std::to_string(i) + "\n";
       WriteTimetable(pack, lines);
     },
     {"timetable.txt:1002:1: more than 1000 events; the timetable holds 1000"}},
};

TEST_P(BrokenPacks, ReportEachFaultWithItsPlaceAndWriteNothing) {
  // The outputs of the pack before it broke do not stay to look like its own.
  ASSERT_EQ(Build().exit_code, 0);
  // Makes sure that there is something to clear away; without it the last check of the test would
  // pass for nothing.
  ASSERT_TRUE(OutputLeft());
  GetParam().break_it(pack_);
  std::string expected;
  // Joins the whole fault to the folder as if it were a file name, which gives the full path in
  // front of line and column. That works because no fault begins with a slash.
  for (const std::string& fault : GetParam().faults) expected += (pack_ / fault).string() + "\n";
  // The closing line counts the faults, as in "1 fault in the pack" or "2 faults in the pack",
  // followed by the folder.
  expected += std::to_string(GetParam().faults.size()) +
              (GetParam().faults.size() == 1 ? " fault" : " faults") + " in the pack " +
              pack_.string() + "\n";

  const Result check = Check();
  EXPECT_EQ(check.exit_code, 1);
  // Compares the complete error output, so a further fault, another order or a stray message fails
  // the case.
  EXPECT_EQ(check.errors, expected);

  const Result build = Build();
  EXPECT_EQ(build.exit_code, 1);
  // Both runs must print the same text, so an organiser who checks first meets nothing new when
  // building.
  EXPECT_EQ(build.errors, check.errors) << "--check finds what the build finds";
  // The first build of this test wrote its outputs, so the failed one has to remove them,
  // pack.cmake included.
  EXPECT_FALSE(OutputLeft());
}

INSTANTIATE_TEST_SUITE_P(Kit, BrokenPacks, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& param_info) { return param_info.param.name; });

}  // namespace

// The kit's music file for each format that a pack may bring: libxmp loads and plays it
// with the trailer after it, the viewer reads the pack's line count from it and stores
// the chosen device in its last byte.
struct ModuleFormat {
  const char* name;
  // The name of the format exactly as libxmp's test function reports it.
  const char* libxmp_type;
  // A function, so that the module is made or read when its test runs and not while the program
  // starts.
  std::function<Bytes()> module;
  // False for ProTracker: the kit puts the bare three-byte trailer after such a module, with no
  // length or signature.
  bool signed_by_the_kit;
};

// What follows a signed module, written out by hand: its length (32-bit little-endian)
// where `signature` asks for one, the signature and the trailer.
Bytes SignedTail(std::size_t module_bytes, std::string_view signature, const Bytes& trailer) {
  Bytes tail;
  // WPINFOKL is the signature that has a length before it. For WPINFOKT nothing is written there
  // and module_bytes is ignored, so callers pass 0.
  if (signature == "WPINFOKL") {
    // Lowest byte first: 300, which is 0x012C, becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
      tail.push_back(static_cast<std::uint8_t>(module_bytes >> shift));
  }
  tail.insert(tail.end(), signature.begin(), signature.end());
  tail.insert(tail.end(), trailer.begin(), trailer.end());
  return tail;
}

const ModuleFormat kModuleFormats[] = {
    {"ProTracker", "Amiga Protracker/Compatible",
     [] {
       const auto module = compose::Serialise(compose::MinimalModule());
       return Bytes(module.begin(), module.end());
     },
     false},
    {"FastTracker2", "Fast Tracker II", [] { return SourceFile("tests/second_pack/music.xm"); },
     true},
    {"ScreamTracker3", "Scream Tracker 3", [] { return SourceFile("tests/modules/tune.s3m"); },
     true},
    {"ImpulseTracker", "Impulse Tracker", [] { return SourceFile("tests/modules/tune.it"); }, true},
};

void PrintTo(const ModuleFormat& format, std::ostream* out) { *out << format.name; }

// The first start asks, as no device is stored; three steps down is the Sound Blaster.
// Each key comes when the one before has been read: the viewer empties the buffer.
void ChooseSoundBlasterAtStart(testing_support::HeadlessProgram& run) {
  // An arrow key gives two codes, 0 and then its scan code, while Enter and Esc give one. Enter
  // takes the device and Esc ends the program, so that Run() returns.
  const std::vector<std::vector<std::uint8_t>> presses = {{0, platform::pc::kDown},
                                                          {0, platform::pc::kDown},
                                                          {0, platform::pc::kDown},
                                                          {platform::pc::kEnter},
                                                          {platform::pc::kEsc}};
  std::size_t next = 0;
  // The handler refers to the locals of this function, so it is good for the one Run() below; a
  // caller that runs the program again has to set another.
  run.machine.keyboard.on_key_wait = [&] {
    // While codes are left, nothing is added: the second code of an arrow key has to be read
    // before the next key comes.
    if (run.machine.keyboard.keys.empty() && next < presses.size()) {
      run.machine.keyboard.keys.assign(presses[next].begin(), presses[next].end());
      ++next;
    }
  };
  run.Run();
}

class MusicFileFormats : public ::testing::TestWithParam<ModuleFormat> {};

TEST_P(MusicFileFormats, PlayWithTheTrailerAndTakeTheDeviceByte) {
  const Bytes module = GetParam().module();
  // First makes sure that the test module is what its name says; otherwise the checks of the tail
  // below could pass for the wrong format.
  xmp_test_info about{};
  ASSERT_EQ(xmp_test_module_from_memory(module.data(), static_cast<long>(module.size()), &about),
            0);
  EXPECT_STREQ(about.type, GetParam().libxmp_type);

  const auto file = kit::MusicFileFor(module, 42);
  // Whatever the kit put after the module. The module itself must stand unchanged in front, which
  // the next check shows.
  const Bytes tail(file.begin() + static_cast<std::ptrdiff_t>(module.size()), file.end());
  EXPECT_TRUE(std::equal(module.begin(), module.end(), file.begin()));
  if (GetParam().signed_by_the_kit) {
    // 42 lines are stored as 42, 0, low byte first, and no device is chosen yet.
    EXPECT_EQ(tail, SignedTail(module.size(), "WPINFOKL", {42, 0, platform::pc::kNoDevice}));
  } else {
    EXPECT_EQ(tail, (Bytes{42, 0, platform::pc::kNoDevice}));
  }
  // Asks about the finished file and not the bare module, as the extra bytes at the end must not
  // keep libxmp from playing it.
  EXPECT_EQ(kit::LibxmpRefuses(file), std::nullopt);
  EXPECT_EQ(platform::music::LoadModuleBytes(file, {}).status, platform::pc::kStartPlays);

  testing_support::HeadlessProgram run;
  // The viewer looks for this name whatever the format inside, so an XM or IT is called
  // WP_INFO.MOD too.
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), Bytes(file.begin(), file.end()));
  ChooseSoundBlasterAtStart(run);
  EXPECT_EQ(run.program.LineCount, 42);
  const Bytes after = *testing_support::ReadBytes(run.machine.PathOf("WP_INFO.MOD"));
  // Stops on a different length, because std::equal below reads as many bytes from `after` as
  // `file` has before its last.
  ASSERT_EQ(after.size(), file.size());
  // Leaves out the last byte, the one that storing the device may change.
  EXPECT_TRUE(std::equal(file.begin(), file.end() - 1, after.begin()));
  EXPECT_EQ(after.back(), platform::pc::kSoundBlaster);
}

INSTANTIATE_TEST_SUITE_P(Kit, MusicFileFormats, ::testing::ValuesIn(kModuleFormats),
                         [](const auto& param_info) { return param_info.param.name; });

// Without the kit's signature a module of another format is no file of the viewer's:
// the device chosen is never written into it.
TEST(MusicFileFormats, AnXmWithATrailerButNoSignatureIsLeftAlone) {
  Bytes file = SourceFile("tests/second_pack/music.xm");
  // A complete trailer, 42 lines and no device, so the missing signature is the one thing that
  // sets this file apart from the kit's.
  file.insert(file.end(), {0x2A, 0x00, platform::pc::kNoDevice});
  testing_support::HeadlessProgram run;
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), file);
  ChooseSoundBlasterAtStart(run);
  // Without this the unchanged file could just mean that the keys never reached the dialog.
  EXPECT_EQ(run.program.SoundDevice, platform::pc::kSoundBlaster) << "the choice was made";
  EXPECT_EQ(*testing_support::ReadBytes(run.machine.PathOf("WP_INFO.MOD")), file);
}

// The device chosen is written only where the file's end vouches for a module before it
// (the layout check's MOD, or the kit's signature over bytes that libxmp's format test
// knows); any other file stays byte for byte as it was, at start-up and after the choice.
struct SignedFileCase {
  const char* name;
  std::function<Bytes()> file;
  // Whether the last byte is expected to become the chosen device; if not, the file must stay the
  // same throughout.
  bool written;
};

const std::string kNotes = "Notes for the party\nnothing here is a module\n";
// Copied from kNotes, which must therefore stand above it: objects in one file are initialised in
// the order of their definitions.
const Bytes kText(kNotes.begin(), kNotes.end());

// Takes `body` by value and appends to that copy, so kText can serve several cases.
Bytes Followed(Bytes body, const Bytes& tail) {
  body.insert(body.end(), tail.begin(), tail.end());
  return body;
}

Bytes Xm() { return SourceFile("tests/second_pack/music.xm"); }

const SignedFileCase kSignedFileCases[] = {
    {"ProTrackerModule",
     [] {
       // Needs no signature, as the layout of a MOD tells where the module ends and the trailer
       // begins.
       const auto module = compose::Serialise(compose::MinimalModule());
       return Followed(Bytes(module.begin(), module.end()), {42, 0, platform::pc::kNoDevice});
     },
     true},
    {"XmWithItsLength",
     [] {
       // The length in the tail is that of the XM in front of it, so signature, length and
       // contents agree.
       return Followed(Xm(), SignedTail(Xm().size(), "WPINFOKL", {42, 0, 0xFF}));
     },
     true},
    {"XmOfAnEarlierKit",
     [] {
       // The earlier signature has no length, so here the format of the bytes in front is what
       // supports it.
       return Followed(Xm(), SignedTail(0, "WPINFOKT", {42, 0, 0xFF}));
     },
     true},
    {"XmWithALengthOneShort",
     [] {
       // The signature and the module are both good; a length that is one off is enough to leave
       // the file alone. The next case is off by one the other way.
       return Followed(Xm(), SignedTail(Xm().size() - 1, "WPINFOKL", {42, 0, 0xFF}));
     },
     false},
    {"XmWithALengthOneLong",
     [] {
       return Followed(Xm(), SignedTail(Xm().size() + 1, "WPINFOKL", {42, 0, 0xFF}));
     },
     false},
    // 'x' is no device: today's start-up would mend it to FF with no key pressed.
    {"TextWithTheSignature",
     [] {
       // Here signature and length agree, but the bytes before them are no module, so the
       // signature alone must not be enough.
       return Followed(kText, SignedTail(kText.size(), "WPINFOKL", {42, 0, 'x'}));
     },
     false},
    {"TextWithTheEarlierSignature",
     [] {
       return Followed(kText, SignedTail(0, "WPINFOKT", {42, 0, 'x'}));
     },
     false},
};

void PrintTo(const SignedFileCase& c, std::ostream* out) { *out << c.name; }

class SignedFiles : public ::testing::TestWithParam<SignedFileCase> {};

TEST_P(SignedFiles, TakeTheDeviceOnlyWhenTheyHoldAModule) {
  const Bytes before = GetParam().file();
  testing_support::HeadlessProgram run;
  testing_support::WriteBytes(run.machine.PathOf("WP_INFO.MOD"), before);
  ChooseSoundBlasterAtStart(run);
  EXPECT_EQ(run.program.SoundDevice, platform::pc::kSoundBlaster) << "the choice was made";
  // Starts from the file as it was and changes the last byte at most, so the comparison below also
  // finds a byte changed elsewhere or a new length.
  Bytes expected = before;
  if (GetParam().written) expected.back() = platform::pc::kSoundBlaster;
  EXPECT_EQ(*testing_support::ReadBytes(run.machine.PathOf("WP_INFO.MOD")), expected);
}

INSTANTIATE_TEST_SUITE_P(Viewer, SignedFiles, ::testing::ValuesIn(kSignedFileCases),
                         [](const auto& param_info) { return param_info.param.name; });

// Takes the codes over as characters, unconverted, so it gives readable text for ASCII just as
// TextOf does.
std::string AsString(const kit::Line& line) { return {line.begin(), line.end()}; }

// What organisers' editors write and the checker takes: a byte order mark, CR LF, tabs.
TEST(PackCheck, TakesAByteOrderMarkCrLfAndTabsToMultiplesOfEight) {
  kit::Faults faults;
  // The byte order mark is a literal of its own because a hexadecimal escape takes in all hex
  // digits that follow: \xBFa would be read as one number.
  const auto lines = kit::ConvertLines(
      "\xEF\xBB\xBF"
      "a\tb\r\n1234567\tx\tend\n\n",
      "info.txt", data::kMazovia, 80, faults);
  EXPECT_TRUE(faults.empty());
  // The last newline ends the empty third line and does not open a fourth.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(AsString(lines[0]), "a       b");
  // The first tab stands at column 7 and fills one column, up to 8; the second, after the x, fills
  // seven, from 9 up to 16.
  EXPECT_EQ(AsString(lines[1]), "1234567 x       end");
  EXPECT_EQ(AsString(lines[2]), "");
}

TEST(PackCheck, ConvertsIntoTheSettingsCodePage) {
  kit::Faults faults;
  const auto mazovia = kit::ConvertLines("ąé", "info.txt", data::kMazovia, 80, faults);
  const auto cp852 = kit::ConvertLines("ąé", "info.txt", data::kCp852, 80, faults);
  EXPECT_TRUE(faults.empty());
  // The same two letters in two code pages: ą moves from 86 to A5, while é has code 82 in both.
  EXPECT_EQ(mazovia.front(), (kit::Line{0x86, 0x82}));
  EXPECT_EQ(cp852.front(), (kit::Line{0xA5, 0x82}));
  // Adds to the list that was empty until now. é is not in this text, because code page 437 has it
  // and it would bring no fault.
  kit::ConvertLines("ą", "info.txt", data::kCp437, 80, faults);
  ASSERT_EQ(faults.list().size(), 1u);
  EXPECT_EQ(kit::Describe(faults.list()[0]),
            "info.txt:1:1: 'ą' (U+0105) is not in the font's code page");
}

TEST(PackCheck, QuotedSettingsKeepTheirSpacesAndTheRestKeepsTheDefaults) {
  kit::Faults faults;
  // The comment and the headings are lines like any other, and the keys of each section end up in
  // the one Settings.
  const kit::Settings settings = kit::ReadSettings(
      "; comment\n[pack]\nname = party-2027\n[texts]\nsilence = \"0. Ruhe   \"\n"
      "[venue]\ndefault_device = pc-speaker\n" +
          kAbout,
      faults);
  EXPECT_TRUE(faults.empty());
  EXPECT_EQ(settings.name, "party-2027");
  EXPECT_EQ(settings.default_device, platform::pc::kPcSpeaker);
  // The [venue] section is there but sets no pace, so the default has to come from the key that is
  // missing and not from the missing section.
  EXPECT_EQ(settings.pace_ms, data::kDefaultVenuePaceMs);
  const auto texts = kit::ConvertTexts(settings, faults);
  EXPECT_TRUE(faults.empty());
  // The three blanks before the closing quote belong to the text; without quotes they would be
  // lost.
  EXPECT_EQ(AsString(texts[static_cast<std::size_t>(data::TextId::kSilence)]), "0. Ruhe   ");
}

TEST(PackCheck, EveryDeviceSpellingReadsAsOnTheCommandLine) {
  // The table comes from a shared header, so a spelling added there is tried here as well.
  for (const testing_support::DeviceSpelling& spelling : testing_support::kDeviceSpellings) {
    kit::Faults faults;
    const kit::Settings settings = kit::ReadSettings(
        "[venue]\ndefault_device = " + std::string(spelling.name) + "\n" + kAbout, faults);
    EXPECT_TRUE(faults.empty()) << spelling.name;
    EXPECT_EQ(settings.default_device, spelling.device) << spelling.name;
  }
  // Other case, a bare number, an underscore and a name with a letter too many: near misses that
  // must not be taken for a device. Each gets a new Faults, so the count of one is its own.
  for (const char* unknown : {"gus", "Covox", "2", "255", "pc_speaker", "sound-blasterx"}) {
    kit::Faults faults;
    kit::ReadSettings("[venue]\ndefault_device = " + std::string(unknown) + "\n" + kAbout, faults);
    EXPECT_EQ(faults.list().size(), 1u) << unknown;
  }
}

// A Polish pack that sets no texts speaks as the default pack does, byte for byte.
TEST(PackCheck, TheDefaultWordingIsTheDefaultPacks) {
  kit::Faults faults;
  kit::Settings polish;
  polish.language = kit::Settings::Value{u8"pl", 1, 12};
  const auto texts = kit::ConvertTexts(polish, faults);
  EXPECT_TRUE(faults.empty());
  for (std::size_t id = 0; id < texts.size(); ++id) {
    // The built-in sheet is the measure, so changing the default wording in one place and not the
    // other fails here.
    const auto built_in = data::Text(testing_support::BuiltIn(), static_cast<data::TextId>(id));
    EXPECT_EQ(texts[id], kit::Line(built_in.begin(), built_in.end())) << data::kTextSlots[id].key;
  }
}

// `script` with its runs of blanks as one space, and a string split over lines
// ('...' + '...') joined again.
std::string JoinedSplitStrings(std::string_view script) {
  std::string spaced;
  for (const char c : script) {
    const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r';
    // A blank is added unless a space already ends the text, so a line break with its indentation
    // shrinks to one space. That gives every split string the same seam.
    if (!blank || spaced.empty() || spaced.back() != ' ') spaced += blank ? ' ' : c;
  }
  // Five characters go: quote, space, plus, space and quote. So 'one ' + 'two' becomes 'one two',
  // and the loop goes on until no seam is left.
  for (std::size_t at; (at = spaced.find("' + '")) != std::string::npos;) spaced.erase(at, 5);
  return spaced;
}

// The page's words for a Polish pack are the default page's own, as index.html and page.js
// say them (a string split over lines joined again); any other pack's are English, and
// each word a pack sets is its own.
TEST(PackCheck, ThePageWordsAreTheDefaultPagesForAPolishPackAndEnglishElse) {
  // The words may stand in the markup or in the script, so both files are searched as one text.
  std::string page = Read(std::filesystem::path(WPINFO_SOURCE_DIR) / "platform/web/index.html") +
                     Read(std::filesystem::path(WPINFO_SOURCE_DIR) / "platform/web/page.js");
  page = JoinedSplitStrings(page);
  kit::Faults faults;
  kit::Settings polish;
  polish.language = kit::Settings::Value{u8"pl", 1, 12};
  const auto polish_words = kit::ConvertPageWords(polish, faults);
  kit::Settings german;
  german.language = kit::Settings::Value{u8"de", 1, 12};
  // The German pack sets one word of its own, to show that the others stay English beside it.
  german.page_words[static_cast<std::size_t>(data::PageWord::kKeyUp)] =
      kit::Settings::Value{u8"hoch", 20, 15};
  const auto german_words = kit::ConvertPageWords(german, faults);
  EXPECT_TRUE(faults.empty());
  for (std::size_t id = 0; id < data::kPageWordCount; ++id) {
    const std::u8string_view own = data::kPageWordSlots[id].polish;
    EXPECT_EQ(polish_words[id], std::string(own.begin(), own.end()));
    // Looks for each Polish word in the page itself: the table has to follow when the page's
    // wording changes.
    EXPECT_NE(page.find(polish_words[id]), std::string::npos)
        << data::kPageWordSlots[id].key << " is not the default page's: " << polish_words[id];
    const std::u8string_view english = kit::kEnglishPageWords[id];
    // The word that the pack set is left out here and checked after the loop.
    if (id != static_cast<std::size_t>(data::PageWord::kKeyUp)) {
      EXPECT_EQ(german_words[id], std::string(english.begin(), english.end()));
    }
  }
  EXPECT_EQ(german_words[static_cast<std::size_t>(data::PageWord::kKeyUp)], "hoch");
}

// The text's limits at their edges: the last size taken and the first refused.
struct TextEdge {
  const char* name;
  std::string text;
  // Also counts where a fault is expected: a line that is too long still gives a row, and of too
  // many lines the first 32767 are kept.
  std::size_t lines;  // taken
  std::vector<std::string> faults;
};

void PrintTo(const TextEdge& edge, std::ostream* out) { *out << edge.name; }

class TextEdges : public ::testing::TestWithParam<TextEdge> {};

TEST_P(TextEdges, TakeTheLastSizeAndReportTheFirstBeyond) {
  kit::Faults faults;
  const auto codes = kit::ConvertInfoText(GetParam().text, data::kMazovia, faults);
  std::vector<std::string> described;
  for (const auto& fault : faults.list()) described.push_back(kit::Describe(fault));
  EXPECT_EQ(described, GetParam().faults);
  // Each row has exactly 80 codes, so the 81 letters of EightyOneColumns leave 80 and nothing
  // spills into a second row.
  EXPECT_EQ(codes.size(), GetParam().lines * 80);
}

// Seven tabs fill 7 * 8 = 56 columns, and 24 letters make 80: the last column is reached and not
// passed.
const TextEdge kTextEdges[] = {
    {"EightyColumns", std::string(80, 'x') + "\n", 1, {}},
    {"EightyOneColumns",
     std::string(81, 'x') + "\n",
     1,
     {"info.txt:1:81: line longer than 80 columns"}},
    {"TabsToTheEightiethColumn", "\t\t\t\t\t\t\t" + std::string(24, 'x') + "\n", 1, {}},
    {"MostLines", Repeated("x\n", 32767), 32767, {}},
    {"OneLineMore",
     Repeated("x\n", 32768),
     32767,
     {"info.txt:32768:1: the text has 32768 lines; at most 32767 can be shown"}},
};

INSTANTIATE_TEST_SUITE_P(PackCheck, TextEdges, ::testing::ValuesIn(kTextEdges),
                         [](const auto& param_info) { return param_info.param.name; });

// The venue's pace at the edges of its range.
TEST(PackCheck, PaceFromTenToSixtyThousandMilliseconds) {
  const struct {
    const char* value;
    // nullopt marks a value that must be refused.
    std::optional<std::uint16_t> taken;
  } paces[] = {{"10", 10},
               {"60000", 60000},
               {"9", std::nullopt},
               {"60001", std::nullopt},
               {"0", std::nullopt}};
  for (const auto& pace : paces) {
    // New for each value, so a fault of one does not count for the next.
    kit::Faults faults;
    const kit::Settings settings =
        kit::ReadSettings("[venue]\npace_ms = " + std::string(pace.value) + "\n" + kAbout, faults);
    if (pace.taken) {
      EXPECT_TRUE(faults.empty()) << pace.value;
      EXPECT_EQ(settings.pace_ms, *pace.taken);
    } else {
      ASSERT_EQ(faults.list().size(), 1u) << pace.value;
      EXPECT_EQ(kit::Describe(faults.list()[0]), "pack.ini:2:11: pace_ms \"" +
                                                     std::string(pace.value) +
                                                     "\" is not a number from 10 to 60000");
    }
  }
}

TEST(PackCheck, PackNames) {
  // a0 has the least length, two characters, and x+y.z shows the signs that are allowed after the
  // first character.
  for (const char* good : {"wpinfo", "party-2027", "a0", "x+y.z"})
    EXPECT_TRUE(data::IsPackName(good));
  // Each breaks one rule: empty, too short, a sign in front, a capital, a blank, an underscore,
  // and a dot in front.
  for (const char* bad : {"", "a", "-party", "Party", "par ty", "party_1", ".x"})
    EXPECT_FALSE(data::IsPackName(bad)) << bad;
}

// data/ is the default pack: its files through the kit give what the default build holds.
TEST(PackCheck, TheDefaultPacksFilesThroughTheKitGiveTheBuiltInBlocksAndModule) {
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("wpinfo_default_pack_" + std::to_string(::getpid()));
  const fs::path source = fs::path(WPINFO_SOURCE_DIR) / "data";
  fs::create_directories(folder);
  // The sources have other names than a pack's files, so each is copied under the name that the
  // kit looks for.
  fs::copy_file(source / "info_text.txt", folder / "info.txt");
  fs::copy_file(source / "banner.txt", folder / "banner.txt");
  fs::copy_file(source / "music/score.txt", folder / "score.txt");
  // The default credits exist as strings in the code and not as a file, so they are written out
  // one a line.
  std::string credits;
  for (const std::u8string_view line : data::kDefaultCredits)
    credits += std::string(line.begin(), line.end()) + "\n";
  Write(folder / "credits.txt", credits);
  // The folder's name holds the process id and is not the pack's, so the name has to be set here.
  Write(folder / "pack.ini", "name = wpinfo\nlanguage = pl\n" + AboutWithout("language"));
  kit::Faults faults;
  const kit::ConvertedPack converted = kit::ReadPack(folder, faults);
  // Removed before the first check that can end the test, so a failure leaves no folder behind.
  // From here on the test uses what `converted` holds.
  fs::remove_all(folder);
  // front() is evaluated just when the list is not empty, as that is when this check fails.
  ASSERT_TRUE(faults.empty()) << kit::Describe(faults.list().front());
  EXPECT_EQ(converted.name, "wpinfo");

  const auto text = testing_support::BuiltInText();
  EXPECT_EQ(converted.text, Bytes(text.begin(), text.end()));
  const auto banner = testing_support::BuiltIn().banner;
  EXPECT_TRUE(std::equal(banner.begin(), banner.end(), converted.banner.begin()));
  // A plain text banner brings no colours of its own.
  EXPECT_FALSE(converted.banner_colours);
  ASSERT_EQ(converted.credits.size(), testing_support::BuiltIn().credits.size());
  for (std::size_t line = 0; line < converted.credits.size(); ++line) {
    const auto credit = testing_support::BuiltIn().credits[line];
    EXPECT_EQ(converted.credits[line], kit::Line(credit.begin(), credit.end()));
  }
  // The module that the build composed from the same score, so this test needs the build to have
  // produced it first.
  const Bytes composed =
      *testing_support::ReadBytes(fs::path(WPINFO_BUILD_DIR) / "installed/WP_INFO.MOD");
  EXPECT_EQ(converted.music_file, composed);
}
