#pragma once
// Keys as ncursesw reads them, turned into the codes a DOS key read gives.

#include <cstdint>
#include <vector>

namespace platform::terminal {

// One key from wget_wch: a keypad key (KEY_UP, KEY_F(1), ...) or a character.
struct TerminalKey {
  bool is_keypad;
  std::uint32_t code;  // the KEY_ constant, or the Unicode character
};

// A key that the viewer reads and drops: Alt with a key, or a sequence that the
// terminal's entry does not name. Neither is the Esc that starts it.
inline constexpr TerminalKey kKeyWithoutCode = {true, 0};

// The DOS codes of `key`: 0 and the scan code for an extended key, one code
// for a plain key, none for a key DOS has no code for.
std::vector<std::uint8_t> DosCodesForKey(TerminalKey key);

// Ctrl+C read as a character (with ISIG off): a break, as DOS tests for it.
bool IsBreakKey(TerminalKey key);

}  // namespace platform::terminal
