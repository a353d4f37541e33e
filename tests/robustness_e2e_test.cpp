// The real wpinfo as a hostile user or a strange machine meets it: bytes that make
// no key, special files under its two names, limits, job control, odd sizes and
// standard descriptors. It neither ends nor hangs, and writes only what it may.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/process_stats.h"
#include "support/pty_terminal.h"
#include "support/wpinfo_session.h"

namespace {

namespace pc = platform::pc;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::Bytes;
using testing_support::Key;
using testing_support::PtyOptions;
using testing_support::PtyTerminal;

constexpr char kExportName[] = "W-PARTY.NFO";

std::vector<std::string> NamesIn(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

// Every row the terminal shows, one a line.
std::string ScreenText(const PtyTerminal& terminal) {
  std::string rows;
  for (int row = 0; row < 25; ++row) rows += terminal.screen().RowText(row) + "\n";
  return rows;
}

// The viewer still reads keys: Down moves the view one line.
void ExpectStillViewing(PtyTerminal& terminal) {
  terminal.Press(Key::kHome);
  ASSERT_TRUE(terminal.WaitUntil([&] { return testing_support::TextWindowShows(terminal, 0); }));
  terminal.Press(Key::kDown);
  EXPECT_TRUE(terminal.WaitUntil([&] { return testing_support::TextWindowShows(terminal, 1); }))
      << "the viewer no longer takes keys";
}

void EndWithEsc(PtyTerminal& terminal) {
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(terminal);
}

// Each byte typed as a key of its own: sent once the viewer has read the one before.
void TypeOneByOne(PtyTerminal& terminal, const std::string& bytes) {
  for (const char byte : bytes) {
    const auto before = testing_support::BytesRead(terminal.pid());
    ASSERT_TRUE(before);
    terminal.Send(std::string(1, byte));
    ASSERT_TRUE(terminal.WaitUntil([&] {
      const auto now = testing_support::BytesRead(terminal.pid());
      return now && *now > *before;
    })) << "the byte was never read";
  }
}

struct Typed {
  const char* name;
  std::string bytes;
  bool pasted = false;  // in one write, rather than a key at a time
};

void Type(PtyTerminal& terminal, const Typed& typed) {
  if (typed.pasted) {
    terminal.Send(typed.bytes);
  } else {
    TypeOneByOne(terminal, typed.bytes);
  }
}

void PrintTo(const Typed& typed, std::ostream* out) { *out << typed.name; }

// Bytes that are no UTF-8 in the C.UTF-8 locale of the session.
const Typed kUndecodable[] = {
    {"three_ff", "\xFF\xFF\xFF"},
    {"latin2_letters", "\xB1\xE6\xEA"},     // ą ć ę on an ISO-8859-2 terminal
    {"alt_as_eighth_bit", "\xE1\xE2\xE3"},  // Alt+a, b, c where Alt sets bit 7
    {"pasted_thousand", std::string(1000, '\xFF'), true},
};

class UndecodableInput : public testing::TestWithParam<Typed> {};

TEST_P(UndecodableInput, IsDroppedAtTheKeyWait) {
  const testing_support::ScratchDirectory directory("undecodable");
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  Type(*terminal, GetParam());
  ExpectStillViewing(*terminal);
  EndWithEsc(*terminal);
}

TEST_P(UndecodableInput, LeavesTheSoundDialogOpen) {
  const testing_support::ScratchDirectory directory("undecodable-dialog");
  testing_support::WriteBytes(directory.MusicFile(), testing_support::DefaultModule(pc::kNoDevice));
  PtyTerminal terminal(testing_support::WpinfoBinary(),
                       testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal.WaitForText(8, "Konfiguracja"));
  ASSERT_TRUE(terminal.WaitForQuiet());
  Type(terminal, GetParam());
  terminal.Press(Key::kDown);
  terminal.Press(Key::kEnter);
  ASSERT_TRUE(terminal.WaitUntil([&] { return testing_support::TextWindowShows(terminal, 0); }))
      << ScreenText(terminal);
  EndWithEsc(terminal);
  const auto module = testing_support::ReadBytes(directory.MusicFile());
  ASSERT_TRUE(module);
  EXPECT_EQ(module->back(), 0x00) << "the choice made after the bytes was not stored";
}

INSTANTIATE_TEST_SUITE_P(Bytes, UndecodableInput, testing::ValuesIn(kUndecodable),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// What stands under WP_INFO.MOD: none of these is a file of ours, and none may
// block the start (a FIFO's open waits for a writer).
enum class Special { kFifo, kDirectory, kSocket, kLinkToDevice };

struct SpecialCase {
  const char* name;
  Special kind;
};

void PrintTo(const SpecialCase& special, std::ostream* out) { *out << special.name; }

void MakeSpecial(Special kind, const fs::path& path) {
  switch (kind) {
    case Special::kFifo:
      ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
      break;
    case Special::kDirectory:
      fs::create_directory(path);
      break;
    case Special::kSocket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      ASSERT_LT(path.string().size(), sizeof address.sun_path);
      std::copy_n(path.c_str(), path.string().size(), address.sun_path);
      ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
      ::close(fd);
      break;
    }
    case Special::kLinkToDevice:
      fs::create_symlink("/dev/zero", path);
      break;
  }
}

bool StillSpecial(Special kind, const fs::path& path) {
  switch (kind) {
    case Special::kFifo:
      return fs::is_fifo(fs::symlink_status(path));
    case Special::kDirectory:
      return fs::is_directory(fs::symlink_status(path));
    case Special::kSocket:
      return fs::is_socket(fs::symlink_status(path));
    case Special::kLinkToDevice:
      return fs::is_symlink(fs::symlink_status(path));
  }
  return false;
}

class SpecialMusicFile : public testing::TestWithParam<SpecialCase> {};
class SpecialFile : public testing::TestWithParam<SpecialCase> {};

TEST_P(SpecialMusicFile, CountsAsMissing) {
  const testing_support::ScratchDirectory directory("special-music");
  MakeSpecial(GetParam().kind, directory.MusicFile());
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal) << "the start blocked";
  EXPECT_EQ(terminal->screen().RowText(8).find("Konfiguracja"), std::string::npos)
      << "a sound dialog for a file that is not there";
  ExpectStillViewing(*terminal);
  EndWithEsc(*terminal);
  EXPECT_TRUE(StillSpecial(GetParam().kind, directory.MusicFile()));
}

TEST_P(SpecialFile, UnderTheExportsNameMakesF2FailQuietly) {
  const testing_support::ScratchDirectory directory("special-export");
  MakeSpecial(GetParam().kind, directory.path() / kExportName);
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  terminal->Press(Key::kF2);
  ExpectStillViewing(*terminal);
  EndWithEsc(*terminal);
  EXPECT_TRUE(StillSpecial(GetParam().kind, directory.path() / kExportName));
  EXPECT_EQ(NamesIn(directory.path()), std::vector<std::string>{kExportName})
      << "a stray file stayed";
}

// A link by the export's name is replaced instead (see ExportOverALink).
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialFile,
                         testing::Values(SpecialCase{"fifo", Special::kFifo},
                                         SpecialCase{"directory", Special::kDirectory},
                                         SpecialCase{"socket", Special::kSocket}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

INSTANTIATE_TEST_SUITE_P(Kinds, SpecialMusicFile,
                         testing::Values(SpecialCase{"fifo", Special::kFifo},
                                         SpecialCase{"directory", Special::kDirectory},
                                         SpecialCase{"socket", Special::kSocket},
                                         SpecialCase{"link_to_device", Special::kLinkToDevice}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// W-PARTY.NFO as a link: the export takes the link's place and leaves what it named alone.
struct LinkCase {
  const char* name;
  const char* target;
};

void PrintTo(const LinkCase& link, std::ostream* out) { *out << link.name; }

class ExportOverALink : public testing::TestWithParam<LinkCase> {};

TEST_P(ExportOverALink, ReplacesTheLinkNotItsTarget) {
  const testing_support::ScratchDirectory directory("export-link");
  const Bytes module = testing_support::DefaultModule(pc::kSoundBlaster);
  testing_support::WriteBytes(directory.MusicFile(), module);
  testing_support::WriteBytes(directory.path() / "notes.txt", {'n', 'o', 't', 'e', 's'});
  fs::create_symlink(GetParam().target, directory.path() / kExportName);
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(terminal->WaitForQuiet());
  const std::string screen_before = ScreenText(*terminal);

  terminal->Press(Key::kF2);
  const fs::path exported = directory.path() / kExportName;
  ASSERT_TRUE(terminal->WaitUntil([&] {
    return fs::is_regular_file(fs::symlink_status(exported));
  })) << "the link is still there";
  ASSERT_TRUE(terminal->WaitForQuiet());
  EXPECT_EQ(ScreenText(*terminal), screen_before) << "the export reached the terminal";
  EndWithEsc(*terminal);

  const auto text = testing_support::ReadBytes(exported);
  ASSERT_TRUE(text);
  EXPECT_GT(text->size(), 606u * 2);
  EXPECT_EQ(testing_support::ReadBytes(directory.MusicFile()), module);
  EXPECT_EQ(testing_support::ReadBytes(directory.path() / "notes.txt"),
            (Bytes{'n', 'o', 't', 'e', 's'}));
  EXPECT_EQ(NamesIn(directory.path()),
            (std::vector<std::string>{kExportName, "WP_INFO.MOD", "notes.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportOverALink,
                         testing::Values(LinkCase{"music_file", "WP_INFO.MOD"},
                                         LinkCase{"other_file", "notes.txt"},
                                         LinkCase{"terminal", "/dev/tty"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// W-PARTY.NFO of another user (root) in a directory of this user's own: the system
// would let this user put another file in its place, but it is not this user's to
// write, so F2 leaves it alone. The same file made this user's is replaced.
class ExportOverAnotherUsersFile : public testing::TestWithParam<mode_t> {};

constexpr uid_t kUnprivilegedUser = 65534;  // nobody
constexpr gid_t kUnprivilegedGroup = 65534;

// F2 by the unprivileged user in `directory`, then Esc.
void ExportAsUnprivilegedUser(const fs::path& directory) {
  PtyOptions options = testing_support::SessionOptions(directory);
  options.arguments = {"--reuid=" + std::to_string(kUnprivilegedUser),
                       "--regid=" + std::to_string(kUnprivilegedGroup), "--clear-groups",
                       testing_support::WpinfoBinary().string()};
  PtyTerminal terminal("/usr/bin/setpriv", options);
  ASSERT_TRUE(terminal.WaitForText(24, testing_support::kStatusRowText));
  terminal.Press(Key::kF2);
  ExpectStillViewing(terminal);
  EndWithEsc(terminal);
}

TEST_P(ExportOverAnotherUsersFile, StaysAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run the viewer as another user";
  const testing_support::ScratchDirectory directory("another-users-export");
  ASSERT_EQ(::chown(directory.path().c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
  const fs::path exported = directory.path() / kExportName;
  const Bytes earlier = {'r', 'o', 'o', 't', 0x0D, 0x0A};
  testing_support::WriteBytes(exported, earlier, GetParam());

  ExportAsUnprivilegedUser(directory.path());
  EXPECT_EQ(testing_support::ReadBytes(exported), earlier);
  struct stat status = {};
  ASSERT_EQ(::stat(exported.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 0u) << "replaced by a file of the user's";
  EXPECT_EQ(NamesIn(directory.path()), std::vector<std::string>{kExportName});

  ASSERT_EQ(::chown(exported.c_str(), kUnprivilegedUser, kUnprivilegedGroup), 0);
  ExportAsUnprivilegedUser(directory.path());
  const auto text = testing_support::ReadBytes(exported);
  ASSERT_TRUE(text);
  EXPECT_GT(text->size(), 606u * 2) << "the user's own file was not replaced";
}

INSTANTIATE_TEST_SUITE_P(Modes, ExportOverAnotherUsersFile, testing::Values(0644, 0600),
                         [](const auto& param_info) {
                           return "mode_" + std::to_string(param_info.param >> 6) +
                                  std::to_string((param_info.param >> 3) & 7) +
                                  std::to_string(param_info.param & 7);
                         });

// A file-size limit as `ulimit -f 16` sets it in a login shell, SIGXFSZ at its default:
// the module is larger than the limit, and so is the export.
TEST(FileSizeLimit, LeavesTheEarlierExportAndTheViewerRunning) {
  const testing_support::ScratchDirectory directory("file-size-limit");
  const Bytes module = testing_support::DefaultModule(pc::kPcSpeaker);
  ASSERT_GT(module.size(), 16u * 1024);
  testing_support::WriteBytes(directory.MusicFile(), module);
  const Bytes earlier = {'o', 'l', 'd', 0x0D, 0x0A};
  testing_support::WriteBytes(directory.path() / kExportName, earlier);
  PtyOptions options = testing_support::SessionOptions(directory.path());
  options.file_size_limit = 16 * 1024;
  const auto terminal = testing_support::StartWpinfo(options);
  ASSERT_TRUE(terminal);

  terminal->Press(Key::kF2);
  ExpectStillViewing(*terminal);
  terminal->Press(Key::kF3);  // the answer's device byte lies beyond the limit
  ASSERT_TRUE(terminal->WaitForText(8, "Konfiguracja"));
  terminal->Press(Key::kEnter);
  ExpectStillViewing(*terminal);
  EndWithEsc(*terminal);
  EXPECT_EQ(testing_support::ReadBytes(directory.path() / kExportName), earlier);
  EXPECT_EQ(testing_support::ReadBytes(directory.MusicFile()), module);
  EXPECT_EQ(NamesIn(directory.path()), (std::vector<std::string>{kExportName, "WP_INFO.MOD"}));
}

// A file under the music file's name that is no module, its last byte no device:
// nothing in it is ever written, whether named directly or through a link.
class MusicFileNotAModule : public testing::TestWithParam<bool> {};

TEST_P(MusicFileNotAModule, StaysAsItWas) {
  const testing_support::ScratchDirectory directory("not-a-module");
  const bool through_link = GetParam();
  const fs::path file = through_link ? directory.path() / "diary.txt" : directory.MusicFile();
  const Bytes text(3000, 'x');
  testing_support::WriteBytes(file, text);
  if (through_link) fs::create_symlink("diary.txt", directory.MusicFile());
  PtyTerminal terminal(testing_support::WpinfoBinary(),
                       testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal.WaitForText(8, "Konfiguracja"));
  terminal.Press(Key::kEnter);
  ASSERT_TRUE(terminal.WaitUntil([&] { return testing_support::TextWindowShows(terminal, 0); }));
  EndWithEsc(terminal);
  EXPECT_EQ(testing_support::ReadBytes(file), text);
}

INSTANTIATE_TEST_SUITE_P(Names, MusicFileNotAModule, testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "link" : "file"; });

// `<&-`: the descriptors the viewer opens itself must not become its standard input.
TEST(StandardDescriptors, AClosedStandardInputEndsAsEsc) {
  const testing_support::ScratchDirectory directory("stdin-closed");
  PtyOptions options = testing_support::SessionOptions(directory.path());
  options.stdin_closed = true;
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(terminal);
}

// Ctrl+Z, then `kill %1` from a shell with job control: the stopped job is killed
// in the background, and gives the terminal back without stopping again.
TEST(JobControl, AKilledStoppedJobEnds) {
  const testing_support::ScratchDirectory directory("job-control");
  PtyOptions options = testing_support::SessionOptions(directory.path());
  // The viewer's own parent, a shell in the job, reports its status: the job-control
  // shell may reap the job before its `wait` runs, and then has no status to give.
  // That shell names the job and kills it once told that the whole job has stopped
  // (it sees the job stopped when the viewer's parent is, before the viewer is).
  options.arguments = {"-c",
                       "set -m; sh -c 'trap : TERM; \"$0\"; echo \"ended $?\"' \"$0\"; "
                       "job=$(jobs -p %1); echo \"job $job.\"; read -r _; kill %1; "
                       "while kill -0 \"$job\" 2>/dev/null; do wait \"$job\"; done; exit 0",
                       testing_support::WpinfoBinary().string()};
  PtyTerminal shell("/bin/bash", options);
  ASSERT_TRUE(shell.WaitForText(24, testing_support::kStatusRowText));
  shell.Send("\x1A");
  pid_t job = 0;
  ASSERT_TRUE(shell.WaitUntil([&] {
    const std::size_t named = shell.output().find("job ", shell.output().find("Stopped"));
    if (named == std::string::npos || shell.output().find('.', named) == std::string::npos) {
      return false;
    }
    job = static_cast<pid_t>(std::stol(shell.output().substr(named + 4)));
    return true;
  })) << testing::PrintToString(shell.output());
  ASSERT_TRUE(shell.WaitUntil([&] { return testing_support::ProcessGroupStopped(job); }));
  shell.Send("\n");
  EXPECT_TRUE(shell.WaitUntil([&] {
    return shell.output().find("ended 255") != std::string::npos;
  })) << "the job did not end; the shell printed: "
      << testing::PrintToString(
             shell.output().substr(std::max<std::size_t>(shell.output().size(), 400) - 400));
  EXPECT_EQ(shell.WaitForExit(), 0);
}

// The screen is the size the machine check measured, whatever LINES and COLUMNS say.
TEST(TerminalSize, TheEnvironmentDoesNotShrinkTheScreen) {
  const testing_support::ScratchDirectory directory("lines-columns");
  for (const char* setting : {"LINES=24", "COLUMNS=60"}) {
    PtyOptions options = testing_support::SessionOptions(directory.path());
    options.environment.push_back(setting);
    const auto terminal = testing_support::StartWpinfo(options);
    ASSERT_TRUE(terminal) << setting;
    EXPECT_TRUE(terminal->WaitUntil([&] { return testing_support::TextWindowShows(*terminal, 0); }))
        << setting << ":\n"
        << ScreenText(*terminal);
    EXPECT_NE(terminal->screen().RowText(24).find(testing_support::kStatusRowText),
              std::string::npos)
        << setting;
    EndWithEsc(*terminal);
  }
}

// A terminal that reports a size far beyond any screen.
TEST(TerminalSize, AHugeReportedSizeShowsTheScreen) {
  const testing_support::ScratchDirectory directory("huge-size");
  for (const auto& size : {std::pair{65535, 80}, std::pair{25, 65535}, std::pair{65535, 65535}}) {
    PtyOptions options = testing_support::SessionOptions(directory.path());
    options.reported_size = size;
    const auto terminal = testing_support::StartWpinfo(options);
    ASSERT_TRUE(terminal) << size.first << "x" << size.second;
    EXPECT_TRUE(terminal->WaitUntil([&] { return testing_support::TextWindowShows(*terminal, 0); }))
        << ScreenText(*terminal);
    EndWithEsc(*terminal);
  }
}

// Keys with Shift, Ctrl or Alt give a code as on a PC: each closes the information
// dialog and is then ignored, the view staying where it was.
TEST(ModifiedKeys, CloseTheInformationDialog) {
  const testing_support::ScratchDirectory directory("modified-keys");
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  testing_support::VtScreen keyboard(25, 80);
  const struct {
    const char* name;
    std::string bytes;
  } keys[] = {
      {"Shift+Tab", "\x1b[Z"},
      {"Ctrl+Left", keyboard.KeyBytes(Key::kLeft, VTERM_MOD_CTRL)},
      {"Ctrl+Right", keyboard.KeyBytes(Key::kRight, VTERM_MOD_CTRL)},
      {"Shift+Up", keyboard.KeyBytes(Key::kUp, VTERM_MOD_SHIFT)},
      {"Shift+F1", keyboard.KeyBytes(Key::kF1, VTERM_MOD_SHIFT)},
      {"Ctrl+F1", keyboard.KeyBytes(Key::kF1, VTERM_MOD_CTRL)},
      {"Alt+F1", keyboard.KeyBytes(Key::kF1, VTERM_MOD_ALT)},
      {"Alt+A", keyboard.CharacterBytes(U'a', VTERM_MOD_ALT)},
      {"Ctrl+PgDn", keyboard.KeyBytes(Key::kPageDown, VTERM_MOD_CTRL)},
      {"Ctrl+PgUp", keyboard.KeyBytes(Key::kPageUp, VTERM_MOD_CTRL)},
      {"Ctrl+Home", keyboard.KeyBytes(Key::kHome, VTERM_MOD_CTRL)},
      {"Ctrl+End", keyboard.KeyBytes(Key::kEnd, VTERM_MOD_CTRL)},
      {"Shift+Home", keyboard.KeyBytes(Key::kHome, VTERM_MOD_SHIFT)},
      {"Ctrl+F12", keyboard.KeyBytes(Key::kF12, VTERM_MOD_CTRL)},
  };
  for (const auto& key : keys) {
    terminal->Press(Key::kF1);
    ASSERT_TRUE(terminal->WaitForText(7, "Informacja")) << key.name;
    terminal->Send(key.bytes);
    ASSERT_TRUE(terminal->WaitUntil([&] { return testing_support::TextWindowShows(*terminal, 0); }))
        << key.name << " left the dialog open";
  }
  EndWithEsc(*terminal);
}

}  // namespace
