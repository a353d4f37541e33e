#pragma once
// Texts in the layout of the built-in one (80 codes a line, space-padded, no
// line ends), made for tests so that every line can be told apart.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

using TextBlock = std::vector<std::uint8_t>;

// Each line padded with spaces to 80 codes.
inline TextBlock PaddedText(std::initializer_list<std::string_view> lines) {
  TextBlock text;
  for (const std::string_view line : lines) {
    std::string padded(line.substr(0, 80));
    padded.resize(80, ' ');
    text.insert(text.end(), padded.begin(), padded.end());
  }
  return text;
}

// Line i reads "line <i>" from a column that moves with i, so no two lines are alike.
inline TextBlock NumberedText(int lines) {
  TextBlock text;
  for (int i = 0; i < lines; ++i) {
    std::string line(static_cast<std::size_t>(i % 60), ' ');
    line += "line " + std::to_string(i);
    line.resize(80, ' ');
    text.insert(text.end(), line.begin(), line.end());
  }
  return text;
}

}  // namespace testing_support
