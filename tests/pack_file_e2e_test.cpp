// The pack file as the real programs find it, in a pseudo-terminal: a copy of the programs
// built without a pack of their own, named after the second pack, shows that pack from the
// file beside it; without one, or given a file that cannot be shown, a program says so in
// one line and draws nothing.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"
#include "support/second_pack_start.h"
#include "support/wpinfo_session.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Key;
using testing_support::PtyTerminal;
using testing_support::ReadBytes;

const fs::path kSecondPack = WPINFO_SECOND_PACK_OUTPUT;
const fs::path kPackFile = kSecondPack / "pixelsommer.wpk";
constexpr int kExitNoPack = 3;

// A folder with a copy of `program` named `name`, the second pack's module in it.
struct Folder {
  testing_support::ScratchDirectory directory{"pack_file"};
  fs::path program;

  Folder(const fs::path& original, const std::string& name) : program(directory.path() / name) {
    fs::copy_file(original, program);
    fs::permissions(program, fs::perms::owner_all);
    testing_support::WriteBytes(directory.MusicFile(), *ReadBytes(kSecondPack / "WP_INFO.MOD"));
  }
  fs::path operator/(const std::string& file) const { return directory.path() / file; }
};

testing_support::PtyOptions Options(const Folder& folder, std::vector<std::string> arguments) {
  testing_support::PtyOptions options = testing_support::SessionOptions(folder.directory.path());
  options.arguments = std::move(arguments);
  options.stderr_file = folder / "errors.txt";
  return options;
}

std::string Errors(const Folder& folder) {
  const auto bytes = ReadBytes(folder / "errors.txt");
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Each row a program that must end with exit code 3 and one line, nothing drawn.
struct Refusal {
  const char* what;
  const char* program;
  const char* name;  // the copy's name
  // Puts what the case needs into the folder; the arguments.
  std::vector<std::string> (*put)(const Folder&);
  std::string (*line)(const Folder&);  // the line on the standard error, without its newline
};

std::string LookedFor(const Folder& folder, const char* shown) {
  return std::string(shown) + ": no pack file: looked for " +
         (folder / "pixelsommer.wpk").string() + ", " +
         (folder.directory.path().parent_path() / "share/pixelsommer/pixelsommer.wpk").string();
}

const Refusal kRefusals[] = {
    {"the generic program without its pack", WPINFO_GENERIC_TERMINAL, "pixelsommer",
     [](const Folder&) { return std::vector<std::string>{}; },
     [](const Folder& f) { return LookedFor(f, "pixelsommer"); }},
    {"the generic window program without its pack", WPINFO_GENERIC_WINDOW, "pixelsommer-vga",
     [](const Folder&) { return std::vector<std::string>{}; },
     [](const Folder& f) { return LookedFor(f, "pixelsommer-vga"); }},
    {"a link beside the program, leading to the pack", WPINFO_GENERIC_TERMINAL, "pixelsommer",
     [](const Folder& f) {
       fs::copy_file(kPackFile, f / "elsewhere.wpk");
       fs::create_symlink(f / "elsewhere.wpk", f / "pixelsommer.wpk");
       return std::vector<std::string>{};
     },
     [](const Folder& f) {
       return "pixelsommer: " + (f / "pixelsommer.wpk").string() +
              ": a link, which is not followed";
     }},
    {"--pack naming a file cut short", WPINFO_GENERIC_TERMINAL, "pixelsommer",
     [](const Folder& f) {
       testing_support::Bytes bytes = *ReadBytes(kPackFile);
       bytes.resize(bytes.size() / 2);
       testing_support::WriteBytes(f / "damaged.wpk", bytes);
       fs::copy_file(kPackFile, f / "pixelsommer.wpk");
       return std::vector<std::string>{"--pack=" + (f / "damaged.wpk").string()};
     },
     [](const Folder& f) {
       const std::size_t size = ReadBytes(kPackFile)->size();
       return "pixelsommer: " + (f / "damaged.wpk").string() + ": damaged: cut short, " +
              std::to_string(size / 2) + " of its " + std::to_string(size) + " bytes";
     }},
    {"the default program given --pack with what is no pack", WPINFO_TERMINAL_PROGRAM, "wpinfo",
     [](const Folder& f) {
       return std::vector<std::string>{"--pack=" + f.directory.MusicFile().string()};
     },
     [](const Folder& f) {
       return std::string(WPINFO_NAME) + ": " + f.directory.MusicFile().string() +
              ": not a pack file";
     }},
    {"the default window program given --pack with a missing file", WPINFO_WINDOW_PROGRAM,
     "wpinfo-vga", [](const Folder&) { return std::vector<std::string>{"--pack=missing.wpk"}; },
     [](const Folder&) {
       return std::string(WPINFO_NAME) + "-vga: missing.wpk: No such file or directory";
     }},
};

TEST(PackFileOnTerminal, WithoutAPackFileThatCanBeShownSaysWhyInOneLineAndDrawsNothing) {
  for (const Refusal& refusal : kRefusals) {
    SCOPED_TRACE(refusal.what);
    const Folder folder(refusal.program, refusal.name);
    PtyTerminal terminal(folder.program, Options(folder, refusal.put(folder)));
    EXPECT_EQ(terminal.WaitForExit(), kExitNoPack);
    EXPECT_EQ(Errors(folder), refusal.line(folder) + "\n");
    EXPECT_EQ(terminal.output(), "") << "the terminal was touched";
  }
}

// The second pack's first screen, as the second pack's own tests know it, and nothing of
// the default pack's.
void ExpectSecondPacksStart(PtyTerminal& terminal) {
  testing_support::ExpectSecondPacksFirstScreen(terminal);
  if (testing::Test::HasFatalFailure()) return;
  for (int row = 0; row < platform::pc::kRows; ++row) {
    EXPECT_EQ(terminal.screen().RowText(row).find("informacja"), std::string::npos)
        << "row " << row << ": " << terminal.screen().RowText(row);
  }
  terminal.Press(Key::kEsc);
  EXPECT_EQ(terminal.WaitForExit(), 0);
}

TEST(PackFileOnTerminal, ACopyNamedAfterAPackShowsThePackFileBesideIt) {
  const Folder folder(WPINFO_GENERIC_TERMINAL, "pixelsommer");
  fs::copy_file(kPackFile, folder / "pixelsommer.wpk");
  PtyTerminal terminal(folder.program, Options(folder, {}));
  ExpectSecondPacksStart(terminal);
  EXPECT_EQ(Errors(folder), "");
}

TEST(PackFileOnTerminal, TheDefaultProgramShowsThePackFileItIsGiven) {
  const Folder folder(WPINFO_TERMINAL_PROGRAM, "wpinfo");
  PtyTerminal terminal(folder.program, Options(folder, {"--pack=" + kPackFile.string()}));
  ExpectSecondPacksStart(terminal);
  EXPECT_EQ(Errors(folder), "");
}

// Each row a party's program, the pack file beside it, that answers or refuses without
// drawing: what it must print (standard output and error together) and nothing of the
// default pack's.
struct PartyAnswer {
  const char* what;
  const char* program;
  const char* name;
  std::vector<std::string> arguments;
  int rows, columns;
  std::vector<std::string> printed;
  bool pack_beside;         // the pack file beside the program, or none found
  const char* errors_line;  // how a line of standard error starts (SDL may add its own)
};

const PartyAnswer kPartyAnswers[] = {
    {"--version",
     WPINFO_GENERIC_TERMINAL,
     "pixelsommer",
     {"--version"},
     25,
     80,
     {"pixelsommer 2027.1\nPixelgruppe Hafenkinder\n", "The viewer "},
     true,
     ""},
    {"--help",
     WPINFO_GENERIC_TERMINAL,
     "pixelsommer",
     {"--help"},
     25,
     80,
     {"Usage: pixelsommer [--help | --version]\n", "in a terminal",
      "Pixelsommer 2027 – Infos: 1234 lines in German; F2 writes them in code page\n437",
      "a line every 0.25 seconds\nand plays the Covox on LPT1",
      "a line every SECONDS (0.25 when\n                      not given)",
      "(the\n                      Covox on LPT1 when not given)",
      "(pixelsommer-vga and the browser)", "  pixelsommer.wpk beside the program\n",
      "(/usr/share/pixelsommer/pixelsommer.wpk from a party's\n                      package)",
      "written on F2: the text in code page 437 (the first DOS\n                      code page)",
      "The manual: man 1 pixelsommer\n"},
     true,
     ""},
    {"the window program's --help",
     WPINFO_GENERIC_WINDOW,
     "pixelsommer-vga",
     {"--help"},
     25,
     80,
     {"Usage: pixelsommer-vga [--help", "(pixelsommer-vga and the browser)",
      "The manual: man 1 pixelsommer\n"},
     true,
     ""},
    {"the window program with no display",
     WPINFO_GENERIC_WINDOW,
     "pixelsommer-vga",
     {},
     25,
     80,
     {},
     true,
     "pixelsommer-vga: "},
    {"a terminal too small",
     WPINFO_GENERIC_TERMINAL,
     "pixelsommer",
     {},
     10,
     40,
     {"pixelsommer: the terminal is smaller than 80x25\n",
      "Dieser Rechner hat weder 286 noch VGA – schade!"},
     true,
     "pixelsommer: "},
    {"--help with no pack file found",
     WPINFO_GENERIC_TERMINAL,
     "pixelsommer",
     {"--help"},
     25,
     80,
     {"with its music,",
      "a line every SECONDS (the pack's\n                      pace in seconds when not given)",
      "(the\n                      pack's device when not given)",
      "the text in the pack's code page", "  pixelsommer.wpk beside the program\n"},
     false,
     ""},
    {"--version with no pack file found",
     WPINFO_GENERIC_TERMINAL,
     "pixelsommer",
     {"--version"},
     25,
     80,
     {"pixelsommer " WPINFO_VERSION "\nThe MIT licence"},
     false,
     ""},
};

TEST(PackFileOnTerminal, APartysProgramSpeaksItsNameAndItsPacksWords) {
  for (const PartyAnswer& answer : kPartyAnswers) {
    SCOPED_TRACE(answer.what);
    const Folder folder(answer.program, answer.name);
    if (answer.pack_beside) fs::copy_file(kPackFile, folder / "pixelsommer.wpk");
    testing_support::PtyOptions options = Options(folder, answer.arguments);
    options.rows = answer.rows;
    options.columns = answer.columns;
    options.translate_newlines = false;
    PtyTerminal terminal(folder.program, options);
    EXPECT_EQ(terminal.WaitForExit(), 0);
    const std::string printed = terminal.output() + Errors(folder);
    for (const std::string& part : answer.printed) {
      EXPECT_NE(printed.find(part), std::string::npos) << part << "\nin:\n" << printed;
    }
    EXPECT_NE(("\n" + Errors(folder)).find("\n" + std::string(answer.errors_line)),
              std::string::npos)
        << Errors(folder);
    for (const char* of_the_default : {"Tiska", "Polish", "Mazovia", "wpinfo"}) {
      EXPECT_EQ(printed.find(of_the_default), std::string::npos) << of_the_default << " in:\n"
                                                                 << printed;
    }
  }
}

// 2027-10-30 12:05 UTC, in the second pack's talk (14:00-15:00 in Berlin's summer time).
constexpr std::int64_t kDuringTheTalk = 1824897900;

// faketime's offset from the real clock to `at_s`, signed: "+123s".
std::string FakeTimeOffset(std::int64_t at_s) {
  const std::int64_t offset_s = at_s - std::time(nullptr);
  return (offset_s < 0 ? "" : "+") + std::to_string(offset_s) + "s";
}

struct ZoneCase {
  const char* zone;
  const char* now;  // the talk's start in the zone, its title cut at the line's half
  const char* next;
  const char* label;
};

// The generic program's own clock set by Debian's faketime: the banner's last row gives the
// same events in each zone's local time, labelled with the zone's offset that day.
TEST(PackFileOnTerminal, TheTimetablesLineGivesTheUsersOwnTime) {
  if (std::string(WPINFO_LIBFAKETIME).empty()) GTEST_SKIP() << "no libfaketime (Debian: faketime)";
  const ZoneCase cases[] = {
      {"America/New_York", "Jetzt: 08:00 Vortrag: Größte Bitma", "Danach: 16:00 Demo", "UTC-04:00"},
      {"Asia/Tokyo", "Jetzt: 21:00 Vortrag: Größte Bitma", "Danach: 05:00 Demo", "UTC+09:00"},
  };
  const char* asan = std::getenv("ASAN_OPTIONS");
  for (const ZoneCase& zone : cases) {
    SCOPED_TRACE(zone.zone);
    const Folder folder(WPINFO_GENERIC_TERMINAL, "pixelsommer");
    fs::copy_file(kPackFile, folder / "pixelsommer.wpk");
    testing_support::PtyOptions options = Options(folder, {});
    // The sanitizers' runtime is not first in the preloaded list, which they allow when told.
    options.environment.insert(
        options.environment.end(),
        {"TZ=" + std::string(zone.zone), "LD_PRELOAD=" WPINFO_LIBFAKETIME,
         "FAKETIME=" + FakeTimeOffset(kDuringTheTalk), "FAKETIME_DONT_FAKE_MONOTONIC=1",
         std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
    PtyTerminal terminal(folder.program, options);
    ASSERT_TRUE(terminal.WaitForText(10, "Welcher Klang soll es sein?"))
        << terminal.screen().RowText(10);
    terminal.Press(Key::kEsc);
    ASSERT_TRUE(terminal.WaitForText(6, zone.label)) << terminal.screen().RowText(6);
    const std::string row = terminal.screen().RowText(6);
    EXPECT_NE(row.find(zone.now), std::string::npos) << row;
    EXPECT_NE(row.find(zone.next), std::string::npos) << row;
    terminal.Press(Key::kEsc);
    EXPECT_EQ(terminal.WaitForExit(), 0);
    EXPECT_EQ(Errors(folder), "");
  }
}

}  // namespace
