#pragma once
// The built-in text as a terminal shows it, and the UTF-8 that spells it.

#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// Mazovia codes as the terminal shows them with the screen font loaded.
std::string ShownCodes(std::span<const std::uint8_t> codes);
// Line `index` of the built-in text: 80 cells.
std::string ShownTextLine(int index);

}  // namespace testing_support
