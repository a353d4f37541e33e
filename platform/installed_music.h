#pragma once
// The music of an installed program: a program that finds the module installed under
// share/<name>/ beside its own bin/ or games/ folder plays, from a directory without a
// module of its own, the user's copy in $XDG_DATA_HOME/<name>/ (~/.local/share/<name>/),
// made from the installed module. The installed file is never written, and neither is
// anything that is not the user's own: without a copy that can be kept the installed
// module plays as it is, and the program says why when it ends. A program run from
// anywhere else (a build tree, a kit's output folder) looks in the current directory
// only, as it always did.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// Which file the core's music file name stands for in this process.
struct MusicFile {
  enum class Kind {
    kCurrentDirectory,  // the name as the core gives it
    kUserCopy,          // `path`, the user's copy
    kReadOnly,          // `path`, only read: no copy can be kept, for `unkept_because`
  };
  Kind kind = Kind::kCurrentDirectory;
  std::filesystem::path path;
  std::string unkept_because;  // a file or folder and what is wrong with it
};

struct MusicSearch {
  std::filesystem::path executable;  // the running program, its links resolved
  std::string folder_name;           // under share/ and under the user's data folder
  std::string file_name;             // the music file's name
  // $XDG_DATA_HOME, or ~/.local/share; nullopt when the user has no home.
  std::optional<std::filesystem::path> user_data_home;
  std::optional<std::filesystem::path> home;  // $HOME, or the user's entry's
  int current_directory_fd;                   // where the core looks for `file_name`
  uid_t user;  // whose folders and files may be written: the effective user
};

// Finds the music for `search`, making or renewing the user's copy on the way. The copy
// is made again from the installed module whenever anything but its last byte (the
// device) differs from it, the device carried over. Each folder on the way, from the
// home down, is checked as a careful login server checks its files: the data folder and
// the copy must be the user's, the folders above it the user's or root's, and none may
// be written by another user; a link is judged by where it leads.
MusicFile FindMusicFile(const MusicSearch& search);

// The user's home: $HOME, or the user's entry's when it is unset or empty; nullopt
// without an absolute one.
std::optional<std::filesystem::path> UserHome();

// The user's data folder as the XDG base directories name it (a relative
// $XDG_DATA_HOME counts as unset), or nullopt without a home directory.
std::optional<std::filesystem::path> UserDataHome();

// This process's program, from /proc/self/exe; empty when it cannot be read.
std::filesystem::path RunningProgram();

// FindMusicFile for this process (its program, the user's data folder, the current
// directory), done once, when the music file is first opened: a program that ends
// before, turned down by the machine check, makes no copy. When no copy can be kept,
// why is written to standard error as the program exits, after it has given the
// terminal or the window back.
class MusicFileFinder {
 public:
  MusicFileFinder(std::string_view folder_name, std::string_view file_name)
      : folder_name_(folder_name), file_name_(file_name) {}
  const std::string& file_name() const { return file_name_; }
  const MusicFile& Find();

 private:
  std::string folder_name_;
  std::string file_name_;
  std::optional<MusicFile> found_;
};

// Files with the music file's name sent to the file FindMusicFile chose; every other
// name goes through as it is.
class MusicFileFiles : public Files {
 public:
  MusicFileFiles(Files& files, MusicFileFinder& music) : files_(files), music_(music) {}

  std::optional<FileHandle> OpenReadWrite(std::string_view name) override;
  std::optional<FileHandle> CreateReplacement(std::string_view name) override;
  bool CommitReplacement(FileHandle file) override { return files_.CommitReplacement(file); }
  std::optional<std::int64_t> Seek(FileHandle file, std::int64_t offset, SeekFrom from) override {
    return files_.Seek(file, offset, from);
  }
  std::optional<std::size_t> Read(FileHandle file, std::span<std::uint8_t> into) override {
    return files_.Read(file, into);
  }
  std::optional<std::size_t> Write(FileHandle file, std::span<const std::uint8_t> bytes) override;
  bool Close(FileHandle file) override;

 private:
  Files& files_;
  MusicFileFinder& music_;
  std::optional<FileHandle> read_only_;  // the music file, opened only to be read
};

// The music player with the music file's name sent where MusicFileFiles sends it.
class MusicFilePlayer : public MusicPlayer {
 public:
  MusicFilePlayer(MusicPlayer& player, MusicFileFinder& music) : player_(player), music_(music) {}

  void Stop() override { player_.Stop(); }
  void DetectDevices() override { player_.DetectDevices(); }
  void SetVolume(std::uint16_t volume1, std::uint16_t volume2, std::uint16_t volume3,
                 std::uint16_t volume4) override {
    player_.SetVolume(volume1, volume2, volume3, volume4);
  }
  void Start(std::uint16_t& status, std::uint16_t device, std::uint16_t mixing_rate_hz,
             std::uint16_t volume_slide_switch, std::uint16_t end_of_song_mode,
             std::string_view file_name) override;
  bool RecognisesModule(std::span<const std::uint8_t> module) override {
    return player_.RecognisesModule(module);
  }
  void Pause(bool paused) override { player_.Pause(paused); }

 private:
  MusicPlayer& player_;
  MusicFileFinder& music_;
};

}  // namespace platform
