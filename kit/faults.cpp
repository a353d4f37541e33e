#include "kit/faults.h"

#include <algorithm>

namespace kit {
namespace {

constexpr std::size_t kMostFaultsAFile = 100;  // beyond that, one line says how many more

}  // namespace

void Faults::Add(std::string_view file, std::size_t line, std::size_t column, std::string what) {
  const auto in_file = std::count_if(list_.begin(), list_.end(),
                                     [&](const kit::Fault& fault) { return fault.file == file; });
  if (static_cast<std::size_t>(in_file) == kMostFaultsAFile) {
    what = "and more faults; only the first " + std::to_string(kMostFaultsAFile) + " are shown";
  } else if (static_cast<std::size_t>(in_file) > kMostFaultsAFile) {
    return;
  }
  list_.push_back({std::string(file), line, column, std::move(what)});
}

std::string Describe(const Fault& fault) {
  return fault.file + ":" + std::to_string(fault.line) + ":" + std::to_string(fault.column) + ": " +
         fault.what;
}

Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset) {
  Place place{1, 1};
  for (std::size_t at = 0; at < offset && at < bytes.size(); ++at) {
    if (bytes[at] == '\n') {
      ++place.line;
      place.column = 1;
    } else {
      ++place.column;
    }
  }
  return place;
}

}  // namespace kit
