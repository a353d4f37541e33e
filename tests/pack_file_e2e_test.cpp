// The pack file as the real programs find it, in a pseudo-terminal: a copy of the programs
// built without a pack of their own, named after the second pack, shows that pack from the
// file beside it; without one, or given a file that cannot be shown, a program says so in
// one line and draws nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"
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
  ASSERT_TRUE(terminal.WaitForText(10, "Welcher Klang soll es sein?"))
      << terminal.screen().RowText(10);
  terminal.Press(Key::kEsc);
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - Hilfe; F4 - Zeitplan"))
      << terminal.screen().RowText(24);
  ASSERT_TRUE(terminal.WaitForText(11, "Willkommen! Diese Datei erklärt alles, was Ihr über"))
      << terminal.screen().RowText(11);
  EXPECT_NE(terminal.screen().RowText(6).find("14.-16. August 2027 · Kiel"), std::string::npos);
  EXPECT_NE(terminal.screen().RowText(22).find("Lübeck und Århus"), std::string::npos)
      << terminal.screen().RowText(22);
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

}  // namespace
