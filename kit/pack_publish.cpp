// The content kit's publisher, for a pack changed during the party:
//   pack_publish CONVERTED_DIR NAME FOLDER...
// puts the converter's NAME.wpk from CONVERTED_DIR (with the .gz and .br beside it there)
// into each FOLDER that the kit made: a site (its index.html names NAME.wpk) or a hall (the
// program NAME is in it). WP_INFO.MOD goes too only when its music changed, the trailer
// aside; a hall keeps the device that its viewer wrote into the last byte. Every folder is
// checked before anything is written, each file is written under a name of its own in its
// folder, flushed and renamed into place, and no link in a folder is followed.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "data/pack_file.h"
#include "platform/file_descriptor.h"
#include "platform/pc.h"
#include "sound/protracker.h"

namespace {

using platform::FileDescriptor;

constexpr std::string_view kModule = "WP_INFO.MOD";
constexpr std::string_view kIndex = "index.html";
constexpr std::array<std::string_view, 2> kCompressed = {".gz", ".br"};
constexpr std::string_view kPartMark = ".publishing-";  // .<file>.publishing-XXXXXX
constexpr std::size_t kMostPageBytes = 1024 * 1024;
constexpr std::size_t kMostCompressedBytes = platform::pc::kMostModuleFileBytes + 65536;

// One file of a folder, read through no link and within `most` bytes; nullopt where it is
// missing, and `fault` says why where it is there but cannot be taken.
std::optional<std::string> ReadEntry(int folder, const std::string& name, std::size_t most,
                                     std::string& fault) {
  const FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.get() < 0) {
    if (errno != ENOENT) fault = name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) > most) {
    fault = name + ": not a file of at most " + std::to_string(most) + " bytes";
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t part = ::read(file.get(), bytes.data() + got, bytes.size() - got);
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) {
      fault = name + ": cannot be read";
      return std::nullopt;
    }
    got += static_cast<std::size_t>(part);
  }
  return bytes;
}

// Whether `name` is a file of the folder's own: missing, or a plain file and no link.
bool PlainOrMissing(int folder, const std::string& name) {
  struct stat status {};
  if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return S_ISREG(status.st_mode);
}

bool IsProgram(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(status.st_mode) && (status.st_mode & S_IXUSR) != 0;
}

struct Converted {
  std::string name;
  std::string pack_file;  // NAME.wpk
  std::string pack, module;
  std::array<std::string, 2> pack_compressed, module_compressed;
};

struct Folder {
  std::string path;
  int fd = -1;
  bool site = false, hall = false;
  std::optional<std::string> module;  // its WP_INFO.MOD
};

bool ReadConverted(const std::string& path, Converted& converted) {
  const FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string fault;
  const auto read = [&](const std::string& name, std::size_t most, std::string& to) {
    std::optional<std::string> bytes = ReadEntry(folder.get(), name, most, fault);
    if (bytes) to = std::move(*bytes);
    return bytes.has_value();
  };
  bool whole = folder.get() >= 0 &&
               read(converted.pack_file, data::kMostPackFileBytes, converted.pack) &&
               read(std::string(kModule), platform::pc::kMostModuleFileBytes, converted.module);
  for (std::size_t kind = 0; whole && kind < kCompressed.size(); ++kind) {
    whole = read(converted.pack_file + std::string(kCompressed[kind]), kMostCompressedBytes,
                 converted.pack_compressed[kind]) &&
            read(std::string(kModule) + std::string(kCompressed[kind]), kMostCompressedBytes,
                 converted.module_compressed[kind]);
  }
  if (!whole) std::cerr << path << ": the converted files are not all there " << fault << '\n';
  return whole;
}

// Every file that a publish may replace in a folder, which must be no link.
std::vector<std::string> Replaced(const Converted& converted) {
  std::vector<std::string> names;
  for (const std::string_view file : {std::string_view(converted.pack_file), kModule}) {
    names.emplace_back(file);
    for (const std::string_view kind : kCompressed)
      names.push_back(std::string(file) + std::string(kind));
  }
  return names;
}

// The folder, when the kit made it for this pack; otherwise why it is refused.
std::optional<std::string> Check(const Converted& converted, Folder& folder) {
  folder.fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
  std::string fault;
  const std::optional<std::string> page =
      ReadEntry(folder.fd, std::string(kIndex), kMostPageBytes, fault);
  const std::string naming = std::string(data::kPackFileMeta) + converted.pack_file + "\"";
  folder.site = page && page->find(naming) != std::string::npos;
  folder.hall = IsProgram(folder.fd, converted.name);
  if (!folder.site && !folder.hall)
    return "not a folder that the kit made for " + converted.name + ": no " + std::string(kIndex) +
           " naming " + converted.pack_file + ", no program " + converted.name + " (" + fault + ")";
  for (const std::string& name : Replaced(converted)) {
    if (!PlainOrMissing(folder.fd, name)) return name + " is a link or no plain file";
  }
  folder.module =
      ReadEntry(folder.fd, std::string(kModule), platform::pc::kMostModuleFileBytes, fault);
  if (!fault.empty()) return fault;
  return std::nullopt;
}

// Whether the two modules hold the same music: the same bytes but for the settings trailer.
bool SameMusic(std::string_view earlier, std::string_view now) {
  const std::size_t trailer = module_layout::kTrailerBytes;
  return earlier.size() == now.size() && now.size() >= trailer &&
         earlier.substr(0, now.size() - trailer) == now.substr(0, now.size() - trailer);
}

bool WriteAll(int file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t part = ::write(file, bytes.data(), bytes.size());
    if (part < 0 && errno == EINTR) continue;
    if (part <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(part));
  }
  return true;
}

std::string PartName(const std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  std::string part = "." + name + std::string(kPartMark);
  for (int i = 0; i < 6; ++i) part += static_cast<char>('a' + random() % 26);
  return part;
}

// What an interrupted publish left of `name`: never anything but its own part files.
void RemoveParts(int folder, const std::string& name) {
  const std::string prefix = "." + name + std::string(kPartMark);
  const int copy = ::dup(folder);
  DIR* entries = copy < 0 ? nullptr : ::fdopendir(copy);
  if (entries == nullptr) return;
  std::vector<std::string> parts;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name.starts_with(prefix) && entry_name.size() == prefix.size() + 6)
      parts.emplace_back(entry_name);
  }
  ::closedir(entries);
  for (const std::string& part : parts) {
    if (PlainOrMissing(folder, part)) ::unlinkat(folder, part.c_str(), 0);
  }
}

// `bytes` as the folder's `name`: written whole beside it, flushed, then renamed over it, so
// that a reader has the old file or the new one; the old one stays where anything fails.
bool Replace(const Folder& folder, const std::string& name, std::string_view bytes) {
  RemoveParts(folder.fd, name);
  std::string part;
  int file = -1;
  for (int attempt = 0; file < 0 && attempt < 16; ++attempt) {
    part = PartName(name);
    file = ::openat(folder.fd, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0644);
    if (file < 0 && errno != EEXIST) break;
  }
  if (file < 0) {
    std::cerr << folder.path << '/' << name << ": " << std::strerror(errno) << '\n';
    return false;
  }
  bool done = WriteAll(file, bytes) && ::fsync(file) == 0;
  const int failure = errno;
  done = ::close(file) == 0 && done;
  done = done && ::renameat(folder.fd, part.c_str(), folder.fd, name.c_str()) == 0;
  if (!done) {
    std::cerr << folder.path << '/' << name << ": " << std::strerror(failure ? failure : errno)
              << "; the earlier file stays\n";
    ::unlinkat(folder.fd, part.c_str(), 0);
    return false;
  }
  ::fsync(folder.fd);  // the rename is made; a folder's flush may be refused
  return true;
}

// A file, and in a site its precompressed copies: written where they are these very bytes,
// otherwise removed, so that no server sends an older one.
bool Publish(const Folder& folder, const std::string& name, std::string_view bytes,
             std::string_view converted, const std::array<std::string, 2>& compressed) {
  for (std::size_t kind = 0; folder.site && kind < kCompressed.size(); ++kind) {
    const std::string copy = name + std::string(kCompressed[kind]);
    if (bytes == converted && !Replace(folder, copy, compressed[kind])) return false;
    if (bytes != converted) ::unlinkat(folder.fd, copy.c_str(), 0);
  }
  return Replace(folder, name, bytes);
}

// The module that the folder gets, or nullopt where its music is the same.
std::optional<std::string> NewModule(const Converted& converted, const Folder& folder) {
  if (folder.module && SameMusic(*folder.module, converted.module)) return std::nullopt;
  std::string module = converted.module;
  if (folder.hall && folder.module && !folder.module->empty() && !module.empty())
    module.back() = folder.module->back();  // the device the hall's viewer was set to
  return module;
}

bool PublishInto(const Converted& converted, const Folder& folder) {
  const std::optional<std::string> module = NewModule(converted, folder);
  if (module && !Publish(folder, std::string(kModule), *module, converted.module,
                         converted.module_compressed))
    return false;
  if (!Publish(folder, converted.pack_file, converted.pack, converted.pack,
               converted.pack_compressed))
    return false;
  std::cout << folder.path << ": " << converted.pack_file << (folder.site ? " (.gz, .br)" : "")
            << (module ? " and " + std::string(kModule) : std::string(", the same music")) << '\n';
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: pack_publish CONVERTED_DIR NAME FOLDER...\n";
    return 2;
  }
  Converted converted;
  converted.name = argv[2];
  converted.pack_file = converted.name + std::string(data::kPackFileExtension);
  if (!ReadConverted(argv[1], converted)) return 1;
  std::vector<Folder> folders;
  bool refused = false;
  for (int arg = 3; arg < argc; ++arg) {
    Folder& folder = folders.emplace_back();
    folder.path = argv[arg];
    if (const std::optional<std::string> why = Check(converted, folder)) {
      std::cerr << folder.path << ": " << *why << "; refused\n";
      refused = true;
    }
  }
  if (refused) {
    std::cerr << "Nothing is published\n";
    return 1;
  }
  const bool all = std::all_of(folders.begin(), folders.end(), [&](const Folder& folder) {
    return PublishInto(converted, folder);
  });
  for (const Folder& folder : folders) ::close(folder.fd);
  return all ? 0 : 1;
}
