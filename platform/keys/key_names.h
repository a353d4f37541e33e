#pragma once
// The PC keys the viewer reads, by the names the targets' key events give them
// (the browser's KeyboardEvent.key, SDL's key names), as the codes DOS gives:
// 0 then the scan code for an extended key, the character's code otherwise.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The scan code of an extended key (F1-F12, the cursor and editing keys) by its name.
std::optional<std::uint8_t> ExtendedScanCodeOfKeyName(std::string_view name);

// The code of a plain key (Esc, Enter, Backspace, Tab) by its name.
std::optional<std::uint8_t> PlainCodeOfKeyName(std::string_view name);

// What an extended key gives with the modifiers held: Alt before Ctrl before Shift.
std::uint8_t WithModifiers(std::uint8_t scan_code, KeyModifiers modifiers);

// A whole key press by name: 0 and the scan code as the modifiers make it
// (Shift+Tab included), or the plain key's code; empty for a name that is no such key.
std::vector<std::uint8_t> DosCodesOfKeyName(std::string_view name, KeyModifiers modifiers = {});

// The Mazovia codes of the characters of a UTF-8 text, in order; characters
// that Mazovia cannot show are left out, and so is the rest after a malformed one.
std::vector<std::uint8_t> MazoviaCodesOfText(std::string_view utf8);

}  // namespace platform
