#pragma once
// Keys as ncursesw reads them, turned into the codes a DOS key read gives.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::terminal {

// One key: a keypad key (KEY_UP, KEY_F(1), ...) or a character, Alt with one
// when the terminal sent Esc before it.
struct TerminalKey {
  bool is_keypad;
  std::uint32_t code;  // the KEY_ constant, kPcScanCodeKey + a scan code, or the character
  bool alt = false;
};

// A key that the viewer reads and drops: a sequence that the terminal's entry does
// not name. It is not the Esc that starts it.
inline constexpr TerminalKey kKeyWithoutCode = {true, 0};

// Keypad codes of our own for keys whose PC scan code is known (Shift, Ctrl or Alt
// with an extended key): this base plus the scan code; beyond ncurses' own codes.
inline constexpr std::uint32_t kPcScanCodeKey = 0x1000;

// A key with Shift, Ctrl or Alt as xterm sends it, and the PC's scan code for it.
struct ModifiedKey {
  std::string sequence;
  std::uint8_t scan_code;
};

// Every such key, for ncurses to know them whatever the terminfo entry names.
const std::vector<ModifiedKey>& ModifiedKeys();

// The DOS codes of `key`: 0 and the scan code for an extended key, one code
// for a plain key, none for a key DOS has no code for.
std::vector<std::uint8_t> DosCodesForKey(TerminalKey key);

// Ctrl+C read as a character (with ISIG off): a break, as DOS tests for it.
bool IsBreakKey(TerminalKey key);

}  // namespace platform::terminal
