#pragma once
// The built-in text as a terminal shows it, and the UTF-8 that spells it.

#include <cstdint>
#include <span>
#include <string>

namespace testing_support {

// One letter in UTF-8, added to the end of `into`.
void AppendUtf8(std::string& into, char32_t letter);

// Mazovia codes as the terminal shows them with the screen font loaded.
std::string ShownCodes(std::span<const std::uint8_t> codes);
// Line `index` of the built-in text: 80 cells.
std::string ShownTextLine(int index);

}  // namespace testing_support
