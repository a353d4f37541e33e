#include "text/export.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "text/view.h"

namespace text {
namespace {

constexpr char kExportFileName[] = "W-PARTY.NFO";
constexpr std::array<std::uint8_t, 2> kLineEnd = {0x0D, 0x0A};

// A file written in blocks: bytes gather in memory and go out when the buffer
// is full and at the end. After a short write nothing more is written.
class BufferedFile {
 public:
  BufferedFile(platform::Files& files, platform::FileHandle file) : files_(files), file_(file) {}

  void Put(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && !failed_) {
      const std::size_t taken = std::min(bytes.size(), buffer_.size() - used_);
      std::copy_n(bytes.begin(), taken, buffer_.begin() + used_);
      used_ += taken;
      bytes = bytes.subspan(taken);
      if (used_ == buffer_.size()) Flush();
    }
  }

  // The file takes the place of the earlier export only when every byte went out.
  void Finish() {
    Flush();
    if (failed_) {
      files_.Close(file_);
    } else {
      files_.CommitReplacement(file_);
    }
  }

  bool failed() const { return failed_; }

 private:
  void Flush() {
    if (used_ == 0 || failed_) return;
    const auto written = files_.Write(file_, std::span(buffer_).first(used_));
    failed_ = !written || *written != used_;  // full disk: the rest is dropped
    used_ = 0;
  }

  platform::Files& files_;
  platform::FileHandle file_;
  std::array<std::uint8_t, 4096> buffer_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

std::span<const std::uint8_t> WithoutTrailingSpaces(std::span<const std::uint8_t> line) {
  while (!line.empty() && line.back() == ' ') line = line.first(line.size() - 1);
  return line;
}

}  // namespace

void ExportText(core::Program& program) {
  // An existing file is replaced without a question, but only by a whole export.
  const auto file = program.platform.files.CreateReplacement(kExportFileName);
  if (!file) return;
  BufferedFile out(program.platform.files, *file);
  const int line_count = EffectiveLineCount(program);
  for (int index = 0; index < line_count && !out.failed(); ++index) {
    out.Put(WithoutTrailingSpaces(TextLine(program, index)));
    out.Put(kLineEnd);
  }
  out.Finish();
}

void WriteWholeFile(core::Program& program, std::string_view name,
                    std::span<const std::uint8_t> bytes) {
  const auto file = program.platform.files.CreateReplacement(name);
  if (!file) return;
  BufferedFile out(program.platform.files, *file);
  out.Put(bytes);
  out.Finish();
}

}  // namespace text
