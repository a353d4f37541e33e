#pragma once
// The PC keys the viewer reads, by the names the targets' key events give them
// (the browser's KeyboardEvent.key, SDL's key names), as the codes DOS gives:
// 0 then the scan code for an extended key, the character's code otherwise.

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// One code, or 0 and a scan code; empty for a name that is no such key.
std::vector<std::uint8_t> DosCodesOfKeyName(std::string_view name);

// The Mazovia codes of the characters of a UTF-8 text, in order; characters
// that Mazovia cannot show are left out, and so is the rest after a malformed one.
std::vector<std::uint8_t> MazoviaCodesOfText(std::string_view utf8);

}  // namespace platform
