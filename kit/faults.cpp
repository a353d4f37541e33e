/*
 * Collects faults with their places, limits how many a single file can add, and renders them as
 * text for a terminal. Add keeps a count for each file name; Describe escapes both the name and
 * the message; Placer turns byte offsets into the lines and columns that faults carry.
 */
#include "kit/faults.h"

#include <cstdio>

namespace kit {
namespace {

constexpr std::size_t kMostFaultsAFile = 100;  // beyond that, one line says how many more

}  // namespace

void Faults::Add(std::string_view file, std::size_t line, std::size_t column, std::string what) {
  auto counted = in_file_.find(file);
  if (counted == in_file_.end()) counted = in_file_.emplace(std::string(file), 0).first;
  // The count before this fault: 0 to 99 are kept as they are, 100 becomes the closing line, and
  // later ones are only counted.
  const std::size_t in_file = counted->second++;
  if (in_file == kMostFaultsAFile) {
    what = "and more faults; only the first " + std::to_string(kMostFaultsAFile) + " are shown";
  } else if (in_file > kMostFaultsAFile) {
    return;
  }
  list_.push_back({std::string(file), line, column, std::move(what)});
}

std::string Describe(const Fault& fault) {
  return Escaped(fault.file) + ":" + std::to_string(fault.line) + ":" +
         std::to_string(fault.column) + ": " + Escaped(fault.what);
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    char code[8];
    if (byte < 0x20 || byte == 0x7F) {
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      escaped += code;
    } else if (byte == 0xC2 && at + 1 < text.size() &&
               static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[at + 1]) < 0xA0) {
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned char>(text[++at]));
      escaped += code;
    } else {
      escaped += text[at];
    }
  }
  return escaped;
}

Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return Placer(bytes).At(offset);
}

Place Placer::At(std::size_t offset) {
  // The count only runs forward, so an earlier offset starts again from the first byte.
  if (offset < offset_) *this = Placer(bytes_);
  for (; offset_ < offset && offset_ < bytes_.size(); ++offset_) {
    if (bytes_[offset_] == '\n') {
      ++place_.line;
      place_.column = 1;
    } else {
      ++place_.column;
    }
  }
  return place_;
}

}  // namespace kit
