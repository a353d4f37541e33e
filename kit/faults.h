#pragma once
// The checker's faults: each kept with its place in its file, so that one run reports all
// of them.

#include <cstddef>
#include <cstdint>
#include <map>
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
  std::map<std::string, std::size_t, std::less<>> in_file_;  // faults found, kept or not
};

// "file:line:column: what", the form editors jump to, with every control character
// escaped: a pack's bytes never steer the organiser's terminal.
std::string Describe(const Fault& fault);
// `text` with C0 and C1 controls and DEL as \xNN (a C1 control as \u0080..\u009F).
std::string Escaped(std::string_view text);

// Where the byte at `offset` stands: its line and column, from 1.
struct Place {
  std::size_t line, column;
};
Place PlaceOf(std::span<const std::uint8_t> bytes, std::size_t offset);

// Places in one file asked for in rising order, each found from the last one: a file of
// many faults is counted through once.
class Placer {
 public:
  explicit Placer(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  Place At(std::size_t offset);

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t offset_ = 0;
  Place place_{1, 1};
};

}  // namespace kit
