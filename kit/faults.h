#pragma once
// The checker's faults: each kept with its place in its file, so that one run reports all
// of them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct Fault {
  std::string file;
  std::size_t line;    // from 1
  std::size_t column;  // from 1, in characters (bytes for a file that is not UTF-8)
  std::string what;
};

class Faults {
 public:
  void Add(std::string_view file, std::size_t line, std::size_t column, std::string what);
  const std::vector<Fault>& list() const { return list_; }
  bool empty() const { return list_.empty(); }

 private:
  std::vector<Fault> list_;
};

// "file:line:column: what", the form editors jump to.
std::string Describe(const Fault& fault);

// Where the byte at `offset` stands: its line and column, from 1.
struct Place {
  std::size_t line, column;
};
Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace kit
