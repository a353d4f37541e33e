// The content kit's checker and converter:
//   pack_converter --check PACK_DIR         reports every fault of the pack, writes nothing
//   pack_converter PACK_DIR OUTPUT_DIR      and, for a sound pack, writes into OUTPUT_DIR
//     WP_INFO.MOD (its module with the trailer), <name>.wpk (its pack file,
//     data/pack_file.h) and pack.cmake (its name, title, version and line count for the kit).
// Faults go to the standard error as file:line:column: what, and the exit code is 1;
// OUTPUT_DIR is then left without any of these files.

#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/blocks.h"
#include "data/pack_file.h"
#include "data/pack_rules.h"
#include "kit/build_files.h"
#include "kit/pack.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNamesFile = "pack.cmake";

bool WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

constexpr std::string_view kNameLine = "set(WPINFO_PACK_NAME ";

std::string PackFileName(std::string_view name) {
  return std::string(name) + std::string(data::kPackFileExtension);
}

// The pack that an earlier run wrote OUTPUT_DIR's files for, as its pack.cmake's first line
// names it; none where that file is not our own.
std::optional<std::string> EarlierName(const fs::path& output) {
  std::ifstream names(output / kNamesFile);
  std::string first_line;
  if (!std::getline(names, first_line) || !first_line.starts_with(kNameLine)) return std::nullopt;
  std::string_view quoted = std::string_view(first_line).substr(kNameLine.size());
  if (!quoted.starts_with('"')) return std::nullopt;
  quoted.remove_prefix(1);
  const std::string_view name = quoted.substr(0, quoted.find('"'));
  if (!data::IsPackName(name)) return std::nullopt;
  return std::string(name);
}

// The outputs of an earlier run, which no longer stand for the pack; only where our own
// pack.cmake says they are ours, so that no one's WP_INFO.MOD of the same name goes.
void RemoveOutputs(const fs::path& output) {
  const std::optional<std::string> earlier = EarlierName(output);
  if (!earlier) return;
  std::error_code error;
  for (const std::string& file : {std::string("WP_INFO.MOD"), PackFileName(*earlier)})
    fs::remove(output / file, error);
  fs::remove(output / kNamesFile, error);
}

// A folder of the converter's own beside OUTPUT_DIR, made anew under a name no one has.
std::optional<fs::path> MakeFolderBeside(const fs::path& output) {
  std::error_code error;
  if (output.has_parent_path()) fs::create_directories(output.parent_path(), error);
  std::string name = output.string() + ".partial-XXXXXX";
  if (::mkdtemp(name.data()) == nullptr) return std::nullopt;
  return fs::path(name);
}

// Written beside OUTPUT_DIR and moved into it, so that no half of them is ever there;
// only what it made is removed.
bool WriteOutputs(const kit::ConvertedPack& converted, const fs::path& output) {
  const std::optional<fs::path> partial = MakeFolderBeside(output);
  if (!partial) {
    std::cerr << kit::Escaped(output.string()) << ": no folder can be made beside it\n";
    return false;
  }
  const std::string_view module(reinterpret_cast<const char*>(converted.music_file.data()),
                                converted.music_file.size());
  const std::vector<std::uint8_t> pack_file = data::WritePackFile(kit::SheetOf(converted));
  const std::array<std::pair<std::string, std::string>, 3> files = {{
      {"WP_INFO.MOD", std::string(module)},
      {PackFileName(converted.name), std::string(pack_file.begin(), pack_file.end())},
      {std::string(kNamesFile), kit::PackNames(converted)},  // the last: it says done
  }};
  const std::optional<std::string> earlier = EarlierName(output);
  std::error_code error;
  bool written = true;
  for (const auto& [name, bytes] : files) written = written && WriteFile(*partial / name, bytes);
  if (!written) std::cerr << kit::Escaped(partial->string()) << ": cannot be written\n";
  if (written) fs::create_directories(output, error);
  for (const auto& [name, bytes] : files) {
    if (written && !error) fs::rename(*partial / name, output / name, error);
  }
  if (written && error)
    std::cerr << kit::Escaped(output.string()) << ": " << error.message() << '\n';
  std::error_code ignored;
  // A pack named anew leaves no pack file of its old name.
  if (written && !error && earlier && *earlier != converted.name)
    fs::remove(output / PackFileName(*earlier), ignored);
  for (const auto& [name, bytes] : files) fs::remove(*partial / name, ignored);
  fs::remove(*partial, ignored);
  return written && !error;
}

void Summarise(const kit::ConvertedPack& converted) {
  std::cout << converted.name << ": " << converted.text.size() / data::kTextColumns << " lines, "
            << (converted.banner_colours ? "an ANSI" : "a plain") << " banner, "
            << converted.credits.size() << " lines of credits, code page "
            << converted.settings.code_page << ", a music file of " << converted.music_file.size()
            << " bytes";
  if (!converted.timetable.events.empty()) {
    std::cout << ", " << converted.timetable.events.size() << " events in "
              << converted.timetable.zone;
  }
  std::cout << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (!check && argc != 3) {
    std::cerr << "usage: pack_converter --check PACK_DIR | pack_converter PACK_DIR OUTPUT_DIR\n";
    return 2;
  }
  const fs::path folder = check ? argv[2] : argv[1];
  kit::Faults faults;
  const kit::ConvertedPack converted = kit::ReadPack(folder, faults);
  if (!faults.empty()) {
    for (kit::Fault fault : faults.list()) {
      fault.file = (folder / fault.file).lexically_normal().string();  // where an editor finds it
      std::cerr << kit::Describe(fault) << '\n';
    }
    std::cerr << faults.list().size() << (faults.list().size() == 1 ? " fault" : " faults")
              << " in the pack " << kit::Escaped(folder.string()) << '\n';
    if (!check) RemoveOutputs(argv[2]);
    return 1;
  }
  Summarise(converted);
  if (check) return 0;
  return WriteOutputs(converted, argv[2]) ? 0 : 1;
}
