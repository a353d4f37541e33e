// The installation as the package makes it: `cmake --install` of this build into a staging root
// under /usr, then the installed files and programs themselves.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc.h"
#include "support/child_process.h"
#include "support/device_spellings.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"
#include "tools/option_texts.h"
#include "tools/reference_tables.h"

namespace {

using namespace std::chrono_literals;
using std::filesystem::path;
using testing_support::Bytes;
using testing_support::Key;
using testing_support::ReadBytes;

// Everything that carries the program's name is built from this: the files in bin, the folders
// under share, the manual pages and the start of the message on standard error. The second program
// is this name with "-vga" added.
const std::string kName = WPINFO_NAME;

// Compared with the whole of standard output, so the blank lines and the \r\n line ends count as
// much as the words.
constexpr char kRejection[] =
    "\r\nSorry, mistrzu, ale nie masz nawet 286 i VGA! Nic z tego!\r\n\r\n";

// A status of -1 lies outside the 0 to 255 that a program can exit with, so a command killed by a
// signal is not taken for one that ended with a code of its own.
struct Finished {
  int status = -1;
  std::string output;
};

// Single quotes keep the shell from splitting the path or expanding anything in it. The path
// itself must hold no single quote, since that would end the quoting early.
std::string Quoted(const path& file) { return "'" + file.string() + "'"; }

// A file that cannot be read gives the same empty text as an empty file. Tests that need to tell
// the two apart call ReadBytes and look at the optional.
std::string Text(const path& file) {
  const Bytes bytes = ReadBytes(file).value_or(Bytes{});
  return {bytes.begin(), bytes.end()};
}

// A shell command, its two output streams gathered in a file of `directory`.
Finished RunShell(const path& directory, const std::string& command) {
  // Each call in the same directory writes the same log, so the text is read before returning. The
  // redirection is added at the end of the command: in a pipeline it covers the last program only,
  // and the status is that program's too.
  const path log = directory / "command.log";
  const int status = std::system((command + " >" + Quoted(log) + " 2>&1").c_str());
  // std::system gives a wait status, not an exit code. On Linux an exit with 2 comes back as 512,
  // and WEXITSTATUS turns it into 2 again; the macro has a meaning only when WIFEXITED holds.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(log)};
}

// Each test gets an installation of its own in a scratch folder, so one test may start programs
// and choose devices without another seeing it. The staged files lie in root/usr and the user's
// files in home, side by side, while the logs go straight into the scratch folder.
class Installed : public testing::Test {
 protected:
  void SetUp() override {
    // DESTDIR is put before the prefix: a file meant for /usr/bin lands in root/usr/bin, while the
    // install step still works with /usr as its prefix. The machine's own /usr is therefore not
    // touched.
    const Finished install =
        RunShell(scratch_.path(), "DESTDIR=" + Quoted(scratch_.path() / "root") + " " +
                                      Quoted(WPINFO_CMAKE) + " --install " +
                                      Quoted(WPINFO_BUILD_DIR) + " --prefix /usr");
    // A fatal failure in SetUp keeps the test's body from running, so no test goes on with half an
    // installation.
    ASSERT_EQ(install.status, 0) << install.output;
    // The home starts empty, without .local, so a first start finds no copy from before.
    std::filesystem::create_directories(Home());
  }
  path Usr() const { return scratch_.path() / "root" / "usr"; }
  path Home() const { return scratch_.path() / "home"; }
  // Where the copy belongs when only HOME is set: .local/share is the usual data folder below a
  // home.
  path UserCopy() const { return Home() / (".local/share/" + kName + "/WP_INFO.MOD"); }

  testing_support::ScratchDirectory scratch_{"install"};
};

// Checks the files listed here and no others: a file newly added to the installation goes
// unnoticed until it gets a row of its own.
TEST_F(Installed, PutsEachFileInItsPlace) {
  struct Expected {
    std::string file;
    std::filesystem::perms permissions;
  };
  constexpr auto kProgram = std::filesystem::perms(0755);
  constexpr auto kData = std::filesystem::perms(0644);
  // Not even the owner has a write bit on the module. The chosen device is kept in the last byte
  // of the user's copy instead, which the terminal tests below check.
  constexpr auto kReadOnly = std::filesystem::perms(0444);
  for (const Expected& expected :
       {Expected{"bin/" + kName, kProgram}, Expected{"bin/" + kName + "-vga", kProgram},
        Expected{"share/man/man1/" + kName + ".1.gz", kData},
        Expected{"share/man/man1/" + kName + "-vga.1.gz", kData},
        Expected{"share/applications/" + kName + "-vga.desktop", kData},
        Expected{"share/icons/hicolor/scalable/apps/" + kName + "-vga.svg", kData},
        Expected{"share/" + kName + "/WP_INFO.MOD", kReadOnly},
        Expected{"share/doc/" + kName + "/copyright", kData},
        Expected{"share/doc/" + kName + "/changelog.gz", kData},
        Expected{"share/lintian/overrides/" + kName, kData}}) {
    // This follows links, so a link to a regular file would pass with the permissions of its
    // target. The kind is asserted first because the permissions of a missing file say nothing.
    const auto status = std::filesystem::status(Usr() / expected.file);
    ASSERT_TRUE(std::filesystem::is_regular_file(status)) << expected.file;
    EXPECT_EQ(status.permissions(), expected.permissions) << expected.file;
  }
}

// Not the build folder's copy, whose last byte keeps the device chosen there (and which may
// come from an older score): the module of today's score, which asks for a device at first.
TEST_F(Installed, ModuleHasNoDeviceChosen) {
  const path fresh = scratch_.path() / "fresh.mod";
  // The composer is run again on the score in the source tree, so the comparison does not depend
  // on when the build folder's module was made.
  const Finished compose = RunShell(
      scratch_.path(), Quoted(WPINFO_COMPOSER) + " " +
                           Quoted(WPINFO_SOURCE_DIR "/data/music/score.txt") + " " + Quoted(fresh));
  ASSERT_EQ(compose.status, 0) << compose.output;
  const auto installed = ReadBytes(Usr() / ("share/" + kName + "/WP_INFO.MOD"));
  // back() may be called only on a vector with something in it, hence the stop here for a file
  // that is unreadable or empty.
  ASSERT_TRUE(installed && !installed->empty());
  EXPECT_EQ(installed->back(), platform::pc::kNoDevice);
  // Two optionals are compared: a fresh module that could not be read is empty and so differs from
  // the installed one, which is known to hold bytes by now.
  EXPECT_EQ(installed, ReadBytes(fresh));
}

TEST_F(Installed, ProgramsRunAndTurnDownAMachineWithoutTheirScreen) {
  struct Case {
    std::string program;
    std::vector<std::string> environment;
  };
  const std::vector<Case> cases = {
      {kName, {"TERM=dumb"}},
      {kName + "-vga", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
  };
  // Taken by value because the loop adds to the environment, while the list of cases is const.
  for (Case run : cases) {
    run.environment.push_back("SDL_AUDIODRIVER=dummy");
    run.environment.push_back("HOME=" + Home().string());
    run.environment.push_back("XDG_DATA_HOME");
    {
      // The inner block ends the child's object before its output files are read below.
      testing_support::ChildProcess program(Usr() / "bin" / run.program, scratch_.path(),
                                            run.environment);
      // Being turned down is a normal end with status 0. What tells it apart is the text on
      // standard output and the reason on standard error.
      EXPECT_EQ(program.WaitForExit(20s), 0) << run.program;
    }
    EXPECT_EQ(Text(scratch_.path() / "stdout.txt"), kRejection) << run.program;
    EXPECT_NE(Text(scratch_.path() / "stderr.txt"), "") << run.program << ": no reason given";
  }
  // Looked at after both programs have run, so a copy made by either one fails here.
  EXPECT_FALSE(std::filesystem::exists(UserCopy())) << "a copy made for a program turned down";
}

// Runs whichever checkers the machine has. With one to three of the four missing the test still
// passes or fails on the rest; only when all four are missing is it reported as skipped.
TEST_F(Installed, ManualPageAndDesktopEntryPassTheirCheckers) {
  const std::string page = Quoted(Usr() / ("share/man/man1/" + kName + ".1.gz"));
  const std::string entry = Quoted(Usr() / ("share/applications/" + kName + "-vga.desktop"));
  struct Checker {
    const char* program;
    std::string command;
    // Where this is set the output must be empty as well, since a checker may print warnings and
    // still exit with 0. It is false for lexgrog, which prints the name and description it found
    // when it succeeds.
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

// Keeps the two streams apart, unlike Finished, because the tests demand that an answer goes to
// standard output alone and a refusal to standard error alone.
struct Answered {
  int status = -1;
  std::string out;
  std::string errors;
};

// The installed program with `argument`, without a terminal or a display to touch.
Answered RunInstalled(const path& directory, const path& program, const std::string& argument) {
  // Both files are overwritten by the next call. The texts are copied into the result, so an
  // earlier answer can still be compared after later calls.
  const path out = directory / "answer.out";
  const path errors = directory / "answer.err";
  // The argument is left unquoted on purpose: the shell splits "--venue=0.5 extra" into two
  // arguments, so one string can stand for a whole command line. Input comes from /dev/null, so
  // the program cannot wait for a key from the terminal that runs the tests.
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY TERM=dumb HOME=" + Quoted(directory) + " " +
      Quoted(program) + " " + argument + " >" + Quoted(out) + " 2>" + Quoted(errors) +
      " </dev/null";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(out), Text(errors)};
}

TEST_F(Installed, BothProgramsAnswerHelpAndVersionAndRefuseOtherArguments) {
  for (const std::string& program : {kName, kName + "-vga"}) {
    const path binary = Usr() / "bin" / program;
    const Answered help = RunInstalled(scratch_.path(), binary, "--help");
    EXPECT_EQ(help.status, 0) << program;
    // The usage line must carry the name of the program that was started, so the one ending in
    // "-vga" may not answer with the other's name.
    EXPECT_TRUE(help.out.starts_with("Usage: " + program + " [--help | --version]\n")) << help.out;
    EXPECT_NE(help.out.find("\n       " + program + " [--pack=FILE] [--venue[=SECONDS] "),
              std::string::npos);
    // The venue mode's options are its own: beside --help they are no unknown argument.
    EXPECT_EQ(RunInstalled(scratch_.path(), binary, "--venue=0.5 --help").out, help.out);
    const std::vector<std::string> parts = {
        "\nKeys:\n", "\nFiles, in the order they are looked for:\n",
        "~/.local/share/" + kName + "/WP_INFO.MOD", "\nExit codes:\n"};
    for (const std::string& part : parts) {
      EXPECT_NE(help.out.find(part), std::string::npos) << program << " --help lacks " << part;
    }
    EXPECT_EQ(help.errors, "") << program;

    const Answered version = RunInstalled(scratch_.path(), binary, "--version");
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_TRUE(version.out.starts_with(program + " " + WPINFO_VERSION + "\n")) << version.out;
    EXPECT_EQ(version.errors, "") << program;

    // Near misses of what is accepted: a known option with letters added, a value given to --help,
    // a good option followed by a stray word, and numbers just past the limits. 3600.001 and
    // 86400.001 are refused here, while the next test has 3600 and 86400 accepted.
    for (const char* wrong : {"-h", "--helpme", "extra", "--venue=0.5 extra", "--venuex", "--foo",
                              "--venue --venue-devicex=1", "--help=1", "--venue=3600.001",
                              "--venue --venue-resume=86400.001", "--venue --venue-device=2"}) {
      const Answered refused = RunInstalled(scratch_.path(), binary, wrong);
      EXPECT_EQ(refused.status, 2) << program << " " << wrong;
      EXPECT_EQ(refused.out, "") << program << " " << wrong;
      // Exactly one line end means the refusal is a single line, and that line has to point the
      // user to --help.
      EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1)
          << refused.errors;
      EXPECT_NE(refused.errors.find("--help"), std::string::npos) << refused.errors;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(UserCopy())) << "a copy made for an option";
}

// Read before --help is answered: a spelling the program did not know would end it with 2.
TEST_F(Installed, BothProgramsTakeEveryDeviceSpellingAndTheLimits) {
  for (const std::string& program : {kName, kName + "-vga"}) {
    const path binary = Usr() / "bin" / program;
    // The smallest and the largest values tried for both times; the largest are the limits
    // themselves, which must still be accepted.
    std::vector<std::string> readable = {"--venue=0.001 --venue-resume=0.001",
                                         "--venue=3600 --venue-resume=86400"};
    for (const testing_support::DeviceSpelling& spelling : testing_support::kDeviceSpellings) {
      readable.push_back(std::string("--venue --venue-device=") + spelling.name);
    }
    for (const std::string& arguments : readable) {
      // With --help at the end the program answers and exits instead of opening the viewer, so a
      // status of 0 shows that all the arguments before it were understood.
      const Answered answered = RunInstalled(scratch_.path(), binary, arguments + " --help");
      EXPECT_EQ(answered.status, 0) << program << " " << arguments << ": " << answered.errors;
    }
  }
}

// Makes texts comparable that were wrapped or indented differently: backquotes go, and each run of
// white space becomes one space. "a `b`", a line end, three spaces and "c" come out as "a b c".
// White space at the start vanishes, but at the end one space may stay.
std::string Spaced(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '`') continue;
    // isspace is defined only for values of unsigned char and EOF, and a byte of a UTF-8 letter is
    // negative where char is signed.
    if (std::isspace(static_cast<unsigned char>(c)) == 0) {
      out += c;
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// --help and the manual page say what the options' table and the reference say, row by row.
TEST_F(Installed, HelpAndManualGiveTheSameOptionsAndExitCodes) {
  if (!testing_support::HaveProgram("man")) GTEST_SKIP() << "no man";
  const Answered help = RunInstalled(scratch_.path(), Usr() / "bin" / kName, "--help");
  ASSERT_EQ(help.status, 0);
  // Lines this wide keep man from hyphenating words at a line's end, which Spaced could not put
  // together again.
  const Finished manual =
      RunShell(scratch_.path(),
               "MANWIDTH=1000 man -l " + Quoted(Usr() / ("share/man/man1/" + kName + ".1.gz")));
  ASSERT_EQ(manual.status, 0) << manual.output;
  // The reference comes from the source tree, so the installed texts are held against their source
  // and not merely against each other.
  const tools::Reference reference =
      tools::ReadReference(Text(WPINFO_SOURCE_DIR "/package/reference.txt"), kName);
  const tools::ReferenceTable* exit_codes = tools::FindTable(reference, "exit codes");
  ASSERT_NE(exit_codes, nullptr);
  // Held in a variable because the loop below takes its address and uses the rows through it.
  const tools::ReferenceTable options = tools::OptionsReference();
  const std::string help_words = Spaced(help.out);
  const std::string manual_words = Spaced(manual.output);
  // Each row is looked for twice, its term and its explanation, in both texts. The search is for
  // the words in one piece: a changed word in either text fails, but the order of the rows does
  // not matter.
  for (const tools::ReferenceTable* table : {exit_codes, &options}) {
    for (const tools::ReferenceRow& row : table->rows) {
      for (const std::string& words : {Spaced(row.term), Spaced(row.what)}) {
        EXPECT_NE(help_words.find(words), std::string::npos) << "--help lacks " << words;
        EXPECT_NE(manual_words.find(words), std::string::npos) << "the manual lacks " << words;
      }
    }
  }
}

// Man breaks no name of the options at a line's end, neither by hyphenating it nor at
// its own hyphen: each device name and option is as often whole at any width as on one
// line.
TEST_F(Installed, TheManualBreaksNoNameAtAnyWidth) {
  if (!testing_support::HaveProgram("man")) GTEST_SKIP() << "no man";
  const std::string page = Quoted(Usr() / ("share/man/man1/" + kName + ".1.gz"));
  // Gives the options' section alone, at the asked width. Both headings must stand alone on their
  // lines, OPTIONS before KEYS, because the cut is found by them.
  const auto rendered = [&](int width) {
    const Finished manual =
        RunShell(scratch_.path(), "MANWIDTH=" + std::to_string(width) + " man -l " + page);
    EXPECT_EQ(manual.status, 0) << manual.output;
    // The options, where every name is code; prose words elsewhere may be hyphenated.
    const std::size_t options = manual.output.find("\nOPTIONS\n");
    // The second argument of substr is a length, not an end: with OPTIONS at 200 and KEYS at 900
    // it takes 700 characters.
    return manual.output.substr(options, manual.output.find("\nKEYS\n") - options);
  };
  // Counts the whole names only: a letter, a digit or a hyphen on either side makes the find part
  // of a longer name. "lpt" in "lpt lpt1 x-lpt" counts once, as the second is followed by 1 and
  // the third comes after a hyphen. A name cut by a line end is not found at all, so the count
  // drops.
  const auto count = [](const std::string& text, const std::string& name) {
    int found = 0;
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
      const auto part_of_a_name = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
      };
      const bool starts = at == 0 || !part_of_a_name(text[at - 1]);
      const std::size_t end = at + name.size();
      if (starts && (end == text.size() || !part_of_a_name(text[end]))) ++found;
    }
    return found;
  };
  std::vector<std::string> names;
  for (const testing_support::DeviceSpelling& spelling : testing_support::kDeviceSpellings) {
    if (std::isalpha(static_cast<unsigned char>(spelling.name[0]))) names.push_back(spelling.name);
  }
  for (const char* option :
       {"--venue[=SECONDS]", "--venue-resume=SECONDS", "--venue-device=DEVICE"})
    names.push_back(option);
  // The measure for all the other widths. Comparing counts, not mere presence, catches a name that
  // is whole in one place and broken in another.
  const std::string one_line = rendered(1000);
  // Widths 30, 34 and so on up to 130, which makes 26 renderings. A name falls at a line's end
  // only at some widths, so a single narrow one would prove little.
  for (int width = 30; width <= 130; width += 4) {
    const std::string page_text = rendered(width);
    for (const std::string& name : names) {
      EXPECT_EQ(count(page_text, name), count(one_line, name))
          << name << " at " << width << " columns";
    }
  }
}

// Every write to /dev/full fails as on a full disk. The program must notice this before it ends
// and return 1, which is neither the 0 of an answer given nor the 2 of a refused argument.
TEST_F(Installed, AnAnswerThatCannotBeWrittenIsNoSuccess) {
  const std::string command = Quoted(Usr() / ("bin/" + kName)) + " --help >/dev/full";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
}

// The installed viewer in a terminal, started in `directory` with a home of its own.
class InstalledInTerminal : public Installed {
 protected:
  // SDL's disk driver writes the sound to a file instead of a device, which lets the tests hear
  // the music on a machine without a sound card. Standard error goes to a file of its own and so
  // stays out of the terminal's screen.
  std::unique_ptr<testing_support::PtyTerminal> Start(const path& directory) {
    testing_support::PtyOptions options;
    options.directory = directory;
    options.environment = {"HOME=" + Home().string(), "SDL_AUDIODRIVER=disk",
                           "SDL_DISKAUDIOFILE=" + Audio().string()};
    options.stderr_file = scratch_.path() / "stderr.txt";
    return std::make_unique<testing_support::PtyTerminal>(Usr() / ("bin/" + kName), options);
  }
  path Audio() const { return scratch_.path() / "audio.raw"; }
  path InstalledModule() const { return Usr() / ("share/" + kName + "/WP_INFO.MOD"); }
  // Silence is written as zeros, so a single sample other than zero counts as music. With no
  // samples yet the answer is false, which suits the callers that wait for it to change.
  bool Playing() const {
    const std::vector<float> samples = testing_support::DiskAudioSamples(Audio());
    return std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0; });
  }

  // Chooses the PC speaker in the dialog at the start, hears the music and ends.
  void ChooseSpeakerAndHear(const path& directory) {
    const auto terminal = Start(directory);
    ASSERT_TRUE(terminal->WaitForText(8, "Konfiguracja")) << "no sound dialog at the first start";
    // One step down and Enter take the entry that is stored as kPcSpeaker, the value
    // ExpectStoredInTheUserCopyOnly looks for. A change in the order of the dialog's entries has
    // to be followed here and in HearWithoutKeeping.
    terminal->Press(Key::kDown);
    terminal->Press(Key::kEnter);
    EXPECT_TRUE(terminal->WaitUntil([&] { return Playing(); })) << "no music after the dialog";
    terminal->Press(Key::kEsc);
    EXPECT_EQ(terminal->WaitForExit(), 0);
  }
  // To be called after the program has ended, as ChooseSpeakerAndHear leaves it.
  void ExpectStoredInTheUserCopyOnly() {
    const auto copy = ReadBytes(UserCopy());
    ASSERT_TRUE(copy && !copy->empty()) << "no copy in the user's data folder";
    EXPECT_EQ(copy->back(), platform::pc::kPcSpeaker);
    const auto installed = ReadBytes(InstalledModule());
    ASSERT_TRUE(installed && !installed->empty());
    EXPECT_EQ(installed->back(), platform::pc::kNoDevice) << "the installed module was written";
    // The device is the last byte, so the two files are compared up to there and only that byte
    // may differ.
    EXPECT_TRUE(std::equal(copy->begin(), copy->end() - 1, installed->begin()));
  }
};

TEST_F(InstalledInTerminal, StartedFromHomeItPlaysTheUsersCopyAndRemembersTheDevice) {
  ChooseSpeakerAndHear(Home());
  ExpectStoredInTheUserCopyOnly();
  EXPECT_FALSE(std::filesystem::exists(Home() / "WP_INFO.MOD")) << "a module made in the home";

  // Without this the samples of the first run would make Playing() true at once, whether or not
  // the second run plays.
  std::filesystem::remove(Audio());
  const auto again = Start(Home());
  // The status row shows that the viewer itself is up. Only then does the missing dialog title on
  // row 8 mean anything; checked earlier, it might just not have been drawn yet.
  ASSERT_TRUE(again->WaitForText(24, testing_support::kStatusRowText));
  EXPECT_TRUE(again->WaitUntil([&] { return Playing(); })) << "the stored device does not play";
  EXPECT_EQ(again->screen().RowText(8).find("Konfiguracja"), std::string::npos)
      << "the dialog again, with a device stored";
  again->Press(Key::kEsc);
  EXPECT_EQ(again->WaitForExit(), 0);
}

// As `cd /usr/share/wpinfo && wpinfo` would: the installed file is the one found, and still
// the user's copy takes the device, for root too (the tests run as whoever runs them).
TEST_F(InstalledInTerminal, StartedBesideTheInstalledModuleItWritesTheUsersCopyInstead) {
  ChooseSpeakerAndHear(InstalledModule().parent_path());
  ExpectStoredInTheUserCopyOnly();
}

// Where no copy of the music can be kept, or none may be: the installed module plays, only
// read, the sound dialog asks at each start, and once the program has ended one line on
// standard error says why; nothing in the case's folders is written, made or replaced.
constexpr uid_t kOtherUser = 65534;  // nobody
constexpr gid_t kOtherGroup = 65534;

// One case's folders: `folder` holds everything of it, the home among them.
struct Layout {
  path folder;
  // Outside `folder`, so a snapshot of the case does not cover it; Run looks at the installed
  // module separately.
  path usr;  // the installation
  path Home() const { return folder / "home"; }
  path DataFolder() const { return Home() / (".local/share/" + kName); }
  path Copy() const { return DataFolder() / "WP_INFO.MOD"; }
};

// One reason for which no copy is kept. Run calls lay_out once, on an empty case folder and before
// the first snapshot, and compares the line on standard error with the text from `because` after
// each of the two starts.
struct UnkeptCase {
  const char* what;
  // Lays the case out; gives its HOME and XDG_DATA_HOME, "NAME=value".
  std::function<std::vector<std::string>(const Layout&)> lay_out;
  // What the program is to name as the reason.
  std::function<std::string(const Layout&)> because;
  // Root could write where the other user cannot; a full disk stands in as a file-size
  // limit below the module's size.
  enum class Start { kAsRoot, kAsOtherUser, kWithFileSizeLimit } start;
};

// 16384 bytes. The module has to stay larger than this, or its copy would fit and the case would
// test nothing.
constexpr rlim_t kFileSizeLimit = 16 * 1024;

// The mode is set in a step of its own because the umask would take bits away from a folder just
// made, such as the write bits of 0777. Only the last folder gets it; parents made on the way keep
// the default.
void MakeFolder(const path& folder, std::filesystem::perms mode = std::filesystem::perms(0755)) {
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, mode);
}

// `paths` made the other user's, as a folder or file of someone else's.
void GiveToOtherUser(const std::vector<path>& paths) {
  // lchown changes a link itself and not what it points to, so a case can have another user's link
  // to a folder that stays root's. The expected messages call this owner by name, so user 65534
  // must be known as nobody on the machine.
  for (const path& given : paths) ASSERT_EQ(::lchown(given.c_str(), kOtherUser, kOtherGroup), 0);
}

// Sets HOME alone, so the data folder is the one below .local/share, as Layout has it.
std::vector<std::string> HomeOf(const Layout& layout) { return {"HOME=" + layout.Home().string()}; }

// Every name under `folder` with its kind, owner, mode, inode and contents.
std::vector<std::string> Snapshot(const path& folder) {
  std::vector<std::string> entries;
  // The iterator does not go into folders reached through a link, so a link to the installed
  // folder is one entry here and not a walk through the installation.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    // lstat describes a link itself; stat would give the owner and the inode of its target.
    struct stat status {};
    ::lstat(entry.path().c_str(), &status);
    // The mode number holds both the kind and the permission bits. The inode gives away a file
    // that was replaced by another with the same contents, owner and mode.
    std::string line = entry.path().lexically_relative(folder).string() + " mode " +
                       std::to_string(status.st_mode) + " owner " + std::to_string(status.st_uid) +
                       " inode " + std::to_string(status.st_ino);
    if (S_ISREG(status.st_mode)) {
      line += " bytes " + std::to_string(std::hash<std::string>{}(Text(entry.path())));
    } else if (S_ISLNK(status.st_mode)) {
      line += " to " + std::filesystem::read_symlink(entry.path()).string();
    }
    entries.push_back(line);
  }
  // A directory is listed in no fixed order, so two snapshots can be compared only once sorted.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Goes through a list of cases: RunEach calls Run for each, which lays out fresh folders, takes a
// snapshot, starts the viewer twice and compares the folders again. The program's own output goes
// to Out(), beside the case's folder.
class InstalledWithoutAKeptCopy : public InstalledInTerminal {
 protected:
  void SetUp() override {
    InstalledInTerminal::SetUp();
    // The other user reaches the installed program and a folder of its own for the output.
    std::filesystem::permissions(scratch_.path(), std::filesystem::perms(0755));
  }
  Layout Lay() const { return {scratch_.path() / "case", Usr()}; }
  // Not inside the case's folder, since the audio and error files written here would otherwise
  // show up as changes in the snapshot.
  path Out() const { return scratch_.path() / "out"; }

  // `set` holds the case's HOME and, where given, XDG_DATA_HOME; the sound settings are added to
  // it. The working folder is Out(), which LayFresh has emptied, so no module lies beside the
  // start.
  std::unique_ptr<testing_support::PtyTerminal> StartCase(const UnkeptCase& run,
                                                          const std::vector<std::string>& set) {
    testing_support::PtyOptions options;
    options.directory = Out();
    options.environment = set;
    options.environment.push_back("SDL_AUDIODRIVER=disk");
    options.environment.push_back("SDL_DISKAUDIOFILE=" + (Out() / "audio.raw").string());
    options.stderr_file = Out() / "stderr.txt";
    if (run.start == UnkeptCase::Start::kWithFileSizeLimit)
      options.file_size_limit = kFileSizeLimit;
    const path program = Usr() / ("bin/" + kName);
    if (run.start != UnkeptCase::Start::kAsOtherUser) {
      return std::make_unique<testing_support::PtyTerminal>(program, options);
    }
    // The mode bits of a folder do not hold root back, so a case about a missing write permission
    // must run as someone else. setpriv changes the user and the group, drops root's other groups
    // and then becomes the program.
    options.arguments = {"--reuid=" + std::to_string(kOtherUser),
                         "--regid=" + std::to_string(kOtherGroup), "--clear-groups",
                         program.string()};
    return std::make_unique<testing_support::PtyTerminal>("/usr/bin/setpriv", options);
  }

  // A start: the dialog, the music after it, and `said` only after the end.
  void HearWithoutKeeping(const UnkeptCase& run, const std::vector<std::string>& set,
                          const std::string& said) {
    // Leaves nothing of the start before, whose samples would pass for music in this one.
    std::filesystem::remove(Out() / "audio.raw");
    const auto terminal = StartCase(run, set);
    ASSERT_TRUE(terminal->WaitForText(8, "Konfiguracja")) << "no sound dialog";
    // Read while the dialog is still open: a message written now would spoil the screen, so it has
    // to wait until the program has ended.
    EXPECT_EQ(Text(Out() / "stderr.txt"), "") << "said over the screen";
    terminal->Press(Key::kDown);
    terminal->Press(Key::kEnter);
    EXPECT_TRUE(terminal->WaitUntil([&] {
      const auto samples = testing_support::DiskAudioSamples(Out() / "audio.raw");
      return std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0; });
    })) << "no music after the dialog";
    terminal->Press(Key::kEsc);
    EXPECT_EQ(terminal->WaitForExit(), 0);
    // The whole text is compared, so the reason must come once and with nothing beside it.
    EXPECT_EQ(Text(Out() / "stderr.txt"), said);
  }

  // Removes what the case before left and makes both folders anew. Out() is given to the other
  // user when the program is to run as that user, or it could not write its audio there; the
  // case's folder stays root's until lay_out gives parts of it away.
  Layout LayFresh(const UnkeptCase& run) {
    const Layout layout = Lay();
    std::filesystem::remove_all(layout.folder);
    std::filesystem::remove_all(Out());
    MakeFolder(layout.folder);
    MakeFolder(Out());
    if (run.start == UnkeptCase::Start::kAsOtherUser) GiveToOtherUser({Out()});
    return layout;
  }

  // The fixed part of the line; a case supplies only the reason. With "there is no home folder" it
  // reads, after the program's name, ": the sound device cannot be kept: there is no home folder".
  static std::string Said(const std::string& because) {
    return kName + ": the sound device cannot be kept: " + because + "\n";
  }

  // Two starts, the dialog at each; nothing changed in the case's folders.
  void Run(const UnkeptCase& run) {
    const Layout layout = LayFresh(run);
    const std::vector<std::string> set = run.lay_out(layout);
    // Taken after lay_out, so what the case itself makes is not counted as a change.
    const std::vector<std::string> before = Snapshot(layout.folder);
    // The second start shows that the choice made in the first was kept nowhere: the dialog must
    // come again.
    for (int start = 1; start <= 2; ++start) {
      SCOPED_TRACE("start " + std::to_string(start));
      HearWithoutKeeping(run, set, Said(run.because(layout)));
    }
    EXPECT_EQ(Snapshot(layout.folder), before) << "written in the case's folders";
    const auto installed = ReadBytes(InstalledModule());
    ASSERT_TRUE(installed && !installed->empty());
    // The missing write bits would not stop a program run by root, so the module's last byte is
    // checked as well.
    EXPECT_EQ(installed->back(), platform::pc::kNoDevice) << "the installed module was written";
  }

  void RunEach(const std::vector<UnkeptCase>& cases) {
    // GTEST_SKIP returns from this method only, not from the test that called it, so the tests
    // call RunEach as their last step.
    if (geteuid() != 0) GTEST_SKIP() << "only root can lay out another user's folders";
    for (const UnkeptCase& run : cases) {
      SCOPED_TRACE(run.what);
      Run(run);
    }
  }
};

// Resolves the links in the path, because the message names the installation by its resolved path.
// The file must exist, or canonical throws.
std::string Canonical(const path& file) { return std::filesystem::canonical(file).string(); }

TEST_F(InstalledWithoutAKeptCopy, NoCopyCanBeHad) {
  const std::vector<UnkeptCase> cases = {
      {"no home", [](const Layout&) { return std::vector<std::string>{"HOME=relative/home"}; },
       [](const Layout&) { return std::string("there is no home folder"); },
       UnkeptCase::Start::kAsRoot},
      {"a missing home",
       [](const Layout& layout) {
         // Nobody makes "gone", so the program is given an absolute path to nothing. The snapshot
         // also shows that it does not make the home itself.
         return std::vector<std::string>{"HOME=" + (layout.folder / "gone").string()};
       },
       [](const Layout& layout) {
         return "the home folder " + (layout.folder / "gone").string() + " does not exist";
       },
       UnkeptCase::Start::kAsRoot},
      {"a read-only home",
       [](const Layout& layout) {
         // The home is given to the user who runs the program, so the missing write bit is the
         // reason and not a foreign owner.
         MakeFolder(layout.Home(), std::filesystem::perms(0555));
         GiveToOtherUser({layout.Home()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return "cannot make " + (layout.Home() / ".local").string() + ": Permission denied";
       },
       UnkeptCase::Start::kAsOtherUser},
      {"a data home that is a file",
       [](const Layout& layout) {
         testing_support::WriteBytes(layout.folder / "data", {'x'});
         // The home named here is never made. The reason expected is still the one about the data
         // home, so with XDG_DATA_HOME set the missing home does not come into it.
         return std::vector<std::string>{"HOME=" + layout.Home().string(),
                                         "XDG_DATA_HOME=" + (layout.folder / "data").string()};
       },
       [](const Layout& layout) { return (layout.folder / "data").string() + " is not a folder"; },
       UnkeptCase::Start::kAsRoot},
      {"a data folder that links to the installed folder",
       [](const Layout& layout) {
         MakeFolder(layout.DataFolder().parent_path());
         // The message gives the folder as the user would spell it, yet calls it inside the
         // installation, so the program has to follow the link before it decides.
         std::filesystem::create_directory_symlink(layout.usr / ("share/" + kName),
                                                   layout.DataFolder());
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.DataFolder().string() + " is inside " + Canonical(layout.usr) +
                ", where the program is installed";
       },
       UnkeptCase::Start::kAsRoot},
      {"a data home inside the installation",
       [](const Layout& layout) {
         // The same refusal without a link: the data folder would be the installed folder itself,
         // share and the program's name.
         return std::vector<std::string>{"HOME=" + layout.Home().string(),
                                         "XDG_DATA_HOME=" + (layout.usr / "share").string()};
       },
       [](const Layout& layout) {
         return (layout.usr / ("share/" + kName)).string() + " is inside " + Canonical(layout.usr) +
                ", where the program is installed";
       },
       UnkeptCase::Start::kAsRoot},
      {"a read-only data folder",
       [](const Layout& layout) {
         // Every folder on the way belongs to the user who runs the program, so only the missing
         // write bit on the last one, 0500, stands in the way.
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0500));
         GiveToOtherUser({layout.Home(), layout.Home() / ".local", layout.Home() / ".local/share",
                          layout.DataFolder()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return "cannot write " + layout.Copy().string() + ": Permission denied";
       },
       UnkeptCase::Start::kAsOtherUser},
      {"WP_INFO.MOD that is a folder",
       [](const Layout& layout) {
         // MakeFolder is used on the path of the copy itself, which puts a folder where the file
         // should be.
         MakeFolder(layout.Copy());
         return HomeOf(layout);
       },
       [](const Layout& layout) { return layout.Copy().string() + " is a folder"; },
       UnkeptCase::Start::kAsRoot},
      {"a read-only WP_INFO.MOD",
       [](const Layout& layout) {
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0700));
         std::filesystem::copy_file(layout.usr / ("share/" + kName + "/WP_INFO.MOD"),
                                    layout.Copy());
         // The program runs as root here and could write to a file with mode 0444, so it must go
         // by the mode and not wait for a write to fail.
         std::filesystem::permissions(layout.Copy(), std::filesystem::perms(0444));
         return HomeOf(layout);
       },
       [](const Layout& layout) { return layout.Copy().string() + " is read-only"; },
       UnkeptCase::Start::kAsRoot},
      {"a full disk (a file-size limit below the module's size)",
       [](const Layout& layout) {
         // Nothing is wrong with the folder; the copy fails part of the way through. A piece left
         // behind would be a new name in the folder, and the second snapshot would show it.
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0700));
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return "cannot write " + layout.Copy().string() + ": File too large";
       },
       UnkeptCase::Start::kWithFileSizeLimit},
      {"a data folder that links to another user's folder",
       [](const Layout& layout) {
         // The folder is both another user's and open to all. The reason expected is the owner, so
         // that is the one to be reported when both apply.
         MakeFolder(layout.folder / "other", std::filesystem::perms(0777));
         GiveToOtherUser({layout.folder / "other"});
         MakeFolder(layout.DataFolder().parent_path());
         std::filesystem::create_directory_symlink(layout.folder / "other", layout.DataFolder());
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.DataFolder().string() + " belongs to nobody, not to root";
       },
       UnkeptCase::Start::kAsRoot},
      {"a data folder that other users may write",
       [](const Layout& layout) {
         // The folder is root's own this time, so the write bit for others is enough for a refusal
         // by itself.
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0777));
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.DataFolder().string() + " may be written by other users";
       },
       UnkeptCase::Start::kAsRoot},
  };
  RunEach(cases);
}

// Another user's folders, through a link or as `sudo -E` leaves HOME: root makes nothing of
// its own there and replaces nothing of theirs.
TEST_F(InstalledWithoutAKeptCopy, NothingOfAnotherUsersIsWritten) {
  // A copy of 64 bytes with a device in its last byte. A stored device means no dialog at the
  // start, so the dialog that HearWithoutKeeping waits for shows that this copy was not used.
  const Bytes theirs = [] {
    Bytes module(64, 't');
    module.back() = platform::pc::kCovox;
    return module;
  }();
  const std::vector<UnkeptCase> cases = {
      {"a link to another user's folder that everyone may write, their copy in it",
       [theirs](const Layout& layout) {
         MakeFolder(layout.folder / "other", std::filesystem::perms(0777));
         // Anyone may write this file and its folder, so only the program's own check keeps it as
         // it is; the snapshot would show a new inode or other contents.
         testing_support::WriteBytes(layout.folder / "other/WP_INFO.MOD", theirs, 0666);
         GiveToOtherUser({layout.folder / "other", layout.folder / "other/WP_INFO.MOD"});
         MakeFolder(layout.DataFolder().parent_path());
         std::filesystem::create_directory_symlink(layout.folder / "other", layout.DataFolder());
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.DataFolder().string() + " belongs to nobody, not to root";
       },
       UnkeptCase::Start::kAsRoot},
      {"sudo -E: another user's home and copy",
       [theirs](const Layout& layout) {
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0700));
         testing_support::WriteBytes(layout.Copy(), theirs, 0644);
         GiveToOtherUser({layout.Home(), layout.Home() / ".local", layout.Home() / ".local/share",
                          layout.DataFolder(), layout.Copy()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.DataFolder().string() + " belongs to nobody, not to root";
       },
       UnkeptCase::Start::kAsRoot},
      {"the user's copy left as root's by an earlier sudo -E",
       [theirs](const Layout& layout) {
         // The copy is missing from the list given away below, so it stays root's in a folder of
         // the other user. The program runs as that user, and the reason is the file's owner, not
         // the folder's.
         MakeFolder(layout.DataFolder(), std::filesystem::perms(0700));
         testing_support::WriteBytes(layout.Copy(), theirs, 0644);
         GiveToOtherUser({layout.Home(), layout.Home() / ".local", layout.Home() / ".local/share",
                          layout.DataFolder()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.Copy().string() + " belongs to root, not to nobody";
       },
       UnkeptCase::Start::kAsOtherUser},
      {"sudo -E: another user's home without a data folder",
       [](const Layout& layout) {
         // Only the home exists, with nothing below it. The owner of the home must be enough for a
         // refusal, before a .local of root's is made in it.
         MakeFolder(layout.Home());
         GiveToOtherUser({layout.Home()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return layout.Home().string() + " belongs to nobody, not to root";
       },
       UnkeptCase::Start::kAsRoot},
      {"sudo -E: another user's data folder that links to a folder of root's, as /etc",
       [](const Layout& layout) {
         // The folder at the end of the link is root's and would pass a look at its owner alone.
         // The refusal has to come from the folder that holds the link, .local/share, whose owner
         // could point the link anywhere.
         MakeFolder(layout.folder / "etc");
         MakeFolder(layout.DataFolder().parent_path());
         std::filesystem::create_directory_symlink(layout.folder / "etc", layout.DataFolder());
         GiveToOtherUser({layout.Home(), layout.Home() / ".local", layout.Home() / ".local/share",
                          layout.DataFolder()});
         return HomeOf(layout);
       },
       [](const Layout& layout) {
         return (layout.Home() / ".local/share").string() + " belongs to nobody, not to root";
       },
       UnkeptCase::Start::kAsRoot},
  };
  RunEach(cases);
}

// A data home in a folder that everyone may write (as /tmp), where another user makes the
// data folder between the viewer's check and its mkdir: the folder is checked again as made,
// and nothing is written in it.
TEST_F(InstalledWithoutAKeptCopy, AFolderThatAnotherUserMakesFirstIsRefusedAsMade) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a folder another user's";
  // The two functions are left empty because LayFresh and StartCase use only `start`. Run would
  // call them, so this case cannot go through it; besides, the data folder appears during the
  // start and the snapshots would differ.
  const UnkeptCase run = {"squatted", nullptr, nullptr, UnkeptCase::Start::kAsRoot};
  const Layout layout = LayFresh(run);
  const path shared = layout.folder / "shared";
  const path data_folder = shared / kName;
  MakeFolder(layout.Home());
  // 01777 is the mode of /tmp: anyone may make a name in it, and the sticky bit keeps others from
  // removing it.
  MakeFolder(shared, std::filesystem::perms(01777));
  // A library loaded before the sanitizer's own makes AddressSanitizer stop at the start, so its
  // check of the order is turned off in the call below. Options already set are kept, with the new
  // one added after a colon.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const path log = Out() / "squat.log";
  HearWithoutKeeping(
      run,
      {"HOME=" + layout.Home().string(), "XDG_DATA_HOME=" + shared.string(),
       "LD_PRELOAD=" WPINFO_SQUATTER, "SQUAT_FOLDER=" + data_folder.string(),
       "SQUAT_OWNER=" + std::to_string(kOtherUser), "SQUAT_LOG=" + log.string(),
       std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"},
      Said(data_folder.string() + " belongs to nobody, not to root"));
  // Without this the test could pass for the wrong reason: the log shows that the preloaded
  // library really made the folder first.
  EXPECT_EQ(Text(log), "squatted\n") << "the other user did not come first";
  EXPECT_TRUE(std::filesystem::is_empty(data_folder)) << "written in another user's folder";
}

}  // namespace
