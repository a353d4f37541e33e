#pragma once
// The end of an ANSI picture as the scene's editors save it: the end-of-file mark,
// the comment block when there are comments, and the 128-byte SAUCE record.

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct SauceFields {
  std::uint32_t picture_bytes = 0;
  std::uint16_t rows = 7;
  std::vector<std::string> comments = {};  // 64 characters each at most
  bool ice_colours = false;
};

inline std::string SauceTail(const SauceFields& fields) {
  std::string tail = "\x1A";
  if (!fields.comments.empty()) {
    tail += "COMNT";
    for (const std::string& comment : fields.comments)
      tail += (comment + std::string(64, ' ')).substr(0, 64);
  }
  tail += "SAUCE00";
  tail += std::string(35 + 20 + 20, ' ') + "20270701";
  for (int shift = 0; shift < 32; shift += 8)
    tail += static_cast<char>(fields.picture_bytes >> shift);
  tail += std::string("\x01\x01", 2);  // a character picture, ANSI
  tail += std::string("\x50\x00", 2);  // 80 columns
  tail += static_cast<char>(fields.rows);
  tail += static_cast<char>(fields.rows >> 8);
  tail += std::string(4, '\0');
  tail += static_cast<char>(fields.comments.size());
  tail += static_cast<char>(fields.ice_colours ? 0x01 : 0x00);  // TFlags
  tail += std::string(22, '\0');
  return tail;
}

}  // namespace testing_support
