#pragma once
// The pack file a desktop program shows: the one --pack names, else <N>.wpk beside the
// program, else share/<N>/<N>.wpk beside the program's folder (where a package installs
// it), N being the program's own name. With none found a build's built-in sheet is shown;
// a build without one, like any file that cannot be shown, gets one line saying why.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/sheet.h"
#include "platform/options/command_line.h"

namespace platform {

// The exit code when no pack file can be shown.
inline constexpr int kExitNoPack = 3;

// The sheet to show and the file it came from.
struct ShownPack {
  std::optional<data::Sheet> file_sheet;  // the pack file's; nullopt for the built-in sheet
  const data::Sheet* built_in = nullptr;
  std::filesystem::path path;       // the pack file read; empty for the built-in sheet
  std::vector<std::uint8_t> bytes;  // the file's bytes as read; empty for the built-in sheet
  const data::Sheet& sheet() const { return file_sheet ? *file_sheet : *built_in; }
};

struct PackSearch {
  std::string name;               // N
  std::filesystem::path program;  // the running program, its links resolved; empty: unknown
  std::filesystem::path named;    // --pack's file; empty when none is named
  const data::Sheet* built_in;    // shown when no file is named or found; nullptr: none
};

// Where a pack file of program `name` is looked for when none is named, in order.
std::vector<std::filesystem::path> PackPlaces(const std::filesystem::path& program,
                                              std::string_view name);

// The sheet for `search`, or one line (without the program's name) why none can be shown.
// A file found in PackPlaces is read only when it is a regular file itself, never through
// a link; a named one as its links lead. A file that is there but cannot be read or holds
// no pack is never passed over for the next place or the built-in sheet.
std::variant<ShownPack, std::string> FindPack(const PackSearch& search);

// The name the program goes by: where the build holds a pack of its own, the build's
// (WPINFO_NAME), as it always was; otherwise its executable's file name less `suffix`
// ("-vga"), so that a copy named after a party's pack finds that pack.
std::string OwnName(const std::filesystem::path& program, std::string_view suffix);

// FindPack for a desktop program: the sheet to show, or the exit code once the line why
// none can be, after `program`'s name, is written to `errors`, before anything is drawn.
std::variant<int, ShownPack> LoadPack(const PackSearch& search, std::string_view program,
                                      std::FILE* errors);

// What the pack file that `search` finds says about itself; nullopt for a build with a pack
// of its own (whose --help and --version stay its own) and when no pack file can be shown.
std::optional<PackAbout> AboutPack(const PackSearch& search);

// How a desktop program starts, as both do: its name is its executable's less `suffix`,
// and it tells `where` it shows the screen; its arguments answered, then its pack found.
struct DesktopStart {
  std::string name;     // N
  std::string program;  // N and the suffix
  std::string_view where;
  options::Arguments read;
  PackSearch search;
  ShownPack shown;
  ProgramNames names() const { return {program, name, where}; }
};
// The start, or the exit code once --help or --version has answered or the arguments or the
// pack have been refused with their line on the standard error.
std::variant<int, DesktopStart> StartDesktopProgram(std::span<const char* const> arguments,
                                                    std::string_view suffix,
                                                    std::string_view where);

}  // namespace platform
