/*
 * Finds the pack a desktop program shows and starts the program with it. StartDesktopProgram takes
 * the names from the executable's path, lets AnswerArguments deal with the arguments, then calls
 * LoadPack; an exit code from either of the last two ends the start. FindPack looks at the named
 * file alone if there is one, else at the places from PackPlaces, then at the built-in sheet.
 * Reasons for failure travel as strings until LoadPack prints them.
 */
#include "platform/pack_file/pack_file_finder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "data/pack_file.h"
#include "platform/file_descriptor.h"
#include "platform/installed_music.h"
#include "platform/options/pack_words.h"
#include "platform/program_name.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kReadStep = 64 * 1024;

// A file's bytes, or why they cannot be had; nullopt when there is no such file.
using Read = std::optional<std::variant<Bytes, std::string>>;

// The whole of a regular file of at most data::kMostPackFileBytes, opened without waiting
// on a FIFO; through a link only when `follow_link`.
Read ReadWhole(const fs::path& path, bool follow_link) {
  // The file's kind is known only after opening, so the open itself must neither wait nor, by
  // O_NOCTTY, make a terminal the controlling one.
  const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (follow_link ? 0 : O_NOFOLLOW);
  const FileDescriptor file(::open(path.c_str(), flags));
  // Just these two errors count as absent and let FindPack try its next place; another, such as a
  // refused permission, is reported.
  if (file.get() < 0 && (errno == ENOENT || errno == ENOTDIR)) return std::nullopt;
  if (file.get() < 0 && errno == ELOOP && !follow_link)
    return std::string("a link, which is not followed");
  if (file.get() < 0) return std::string(std::strerror(errno));
  struct stat status;
  // Asks about the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(file.get(), &status) != 0) return std::string(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return std::string("not a regular file");
  const std::string too_large =
      "larger than " + std::to_string(data::kMostPackFileBytes) + " bytes, no pack file";
  if (static_cast<std::uintmax_t>(status.st_size) > data::kMostPackFileBytes) return too_large;
  Bytes bytes;
  for (;;) {
    // Read on until the end, whatever size fstat said: the file may grow meanwhile.
    const std::size_t done = bytes.size();
    // Checked before each step, so the buffer outgrows the limit by one step at most. A file of
    // exactly the limit passes and gets the read that finds its end.
    if (done > data::kMostPackFileBytes) return too_large;
    bytes.resize(done + kReadStep);
    const ssize_t got = ::read(file.get(), bytes.data() + done, kReadStep);
    // Cuts the buffer back to what arrived. A failed read adds nothing, so after EINTR the next
    // try continues at the same place.
    bytes.resize(done + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::string(std::strerror(errno));
    if (got == 0) return bytes;
  }
}

// The sheet in the file at `path`, or the line why there is none.
std::variant<ShownPack, std::string> SheetIn(const fs::path& path,
                                             const std::variant<Bytes, std::string>& read) {
  if (const std::string* why = std::get_if<std::string>(&read)) return path.string() + ": " + *why;
  std::variant<data::Sheet, std::string> sheet = data::ReadPackFile(std::get<Bytes>(read));
  if (std::string* why = std::get_if<std::string>(&sheet)) return path.string() + ": " + *why;
  // The sheet is held here and the built-in pointer is null; FindPack's built-in case is the
  // reverse.
  return ShownPack{std::move(std::get<data::Sheet>(sheet)), nullptr, path, std::get<Bytes>(read)};
}

}  // namespace

// For /usr/bin/wpinfo and the name "wpinfo": the pack file in /usr/bin, then the one in
// /usr/share/wpinfo. An unknown program path gives no places.
std::vector<fs::path> PackPlaces(const fs::path& program, std::string_view name) {
  if (program.empty()) return {};
  const std::string file = std::string(name) + std::string(data::kPackFileExtension);
  const fs::path folder = program.parent_path();
  return {folder / file, folder.parent_path() / "share" / name / file};
}

std::variant<ShownPack, std::string> FindPack(const PackSearch& search) {
  if (!search.named.empty()) {
    const Read read = ReadWhole(search.named, true);
    // A named file that is missing is an error, with no fall back to the other places or the
    // built-in sheet.
    if (!read) return search.named.string() + ": " + std::strerror(ENOENT);
    return SheetIn(search.named, *read);
  }
  const std::vector<fs::path> places = PackPlaces(search.program, search.name);
  for (const fs::path& place : places) {
    // The first place that holds something decides: if it cannot be read or is no pack, its error
    // is the answer and the next place is not tried.
    if (const Read read = ReadWhole(place, false)) return SheetIn(place, *read);
  }
  if (search.built_in != nullptr) return ShownPack{std::nullopt, search.built_in, {}, {}};
  std::string looked_for;
  for (const fs::path& place : places)
    looked_for += (looked_for.empty() ? "" : ", ") + place.string();
  return "no pack file: looked for " + (looked_for.empty() ? "none" : looked_for);
}

// Without a built-in sheet the file's name decides, so a renamed program looks for a pack of its
// new name: "party-vga" with the suffix "-vga" gives "party". A name that is nothing but the
// suffix is kept, so the result does not become empty.
std::string OwnName(const fs::path& program, std::string_view suffix) {
  std::string name = program.filename().string();
  if (data::BuiltInSheet() != nullptr || name.empty()) return WPINFO_NAME;
  if (name.size() > suffix.size() && name.ends_with(suffix))
    name.resize(name.size() - suffix.size());
  return name;
}

std::variant<int, ShownPack> LoadPack(const PackSearch& search, std::string_view program,
                                      std::FILE* errors) {
  std::variant<ShownPack, std::string> found = FindPack(search);
  if (ShownPack* shown = std::get_if<ShownPack>(&found)) return std::move(*shown);
  std::fprintf(errors, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
               std::get<std::string>(found).c_str());
  return kExitNoPack;
}

// Gives nullopt with a built-in sheet, whatever --pack names, and also when no pack can be read:
// --help and --version then use the program's own words instead of failing.
std::optional<PackAbout> AboutPack(const PackSearch& search) {
  if (search.built_in != nullptr) return std::nullopt;
  const auto found = FindPack(search);
  const ShownPack* shown = std::get_if<ShownPack>(&found);
  if (shown == nullptr) return std::nullopt;
  const data::Sheet& sheet = shown->sheet();
  const options::PackWords words = options::WordsFor(sheet.code_page, sheet.venue);
  return PackAbout{sheet.version, sheet.authors,
                   sheet.title + ": " + std::to_string(sheet.LineCount()) + " lines in " +
                       options::LanguageName(sheet.language) + "; F2 writes them in " +
                       words.export_code_page + "; the venue mode shows a line every " +
                       words.venue_pace + " seconds and plays " + words.venue_device +
                       " when no device is stored.",
                   words};
}

std::variant<int, DesktopStart> StartDesktopProgram(std::span<const char* const> arguments,
                                                    std::string_view suffix,
                                                    std::string_view where) {
  DesktopStart start;
  const std::filesystem::path executable = RunningProgram();
  start.name = OwnName(executable, suffix);
  start.program = start.name + std::string(suffix);
  start.where = where;
  SetProgramName(start.program);
  // Runs inside AnswerArguments, for --help and --version, when start.read is not filled yet;
  // hence the pack's name comes from `read`. The search is otherwise the one made below, so the
  // help describes the pack that would be shown.
  const auto about = [&](const options::Arguments& read) {
    return AboutPack({start.name, executable, read.pack, data::BuiltInSheet()});
  };
  // start.names() needs the name, program and where set above.
  const auto answered = AnswerArguments(arguments, start.names(), about, stdout, stderr);
  if (const int* code = std::get_if<int>(&answered)) return *code;
  start.read = std::get<options::Arguments>(answered);
  start.search = {start.name, executable, start.read.pack, data::BuiltInSheet()};
  auto pack = LoadPack(start.search, start.program, stderr);
  if (const int* code = std::get_if<int>(&pack)) return *code;
  start.shown = std::move(std::get<ShownPack>(pack));
  return start;
}

}  // namespace platform
