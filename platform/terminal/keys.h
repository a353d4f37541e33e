#pragma once
// The terminal's keys, in one place: the sequences ncursesw is taught, the bytes
// it reads turned into keys in the locale's code set (Esc before a key as Alt),
// and those keys as the codes a DOS key read gives.

#include <cstdint>
#include <cwchar>
#include <map>
#include <optional>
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

// Reads the keys of ncurses' current screen, its keypad mode on.
class KeyReader {
 public:
  // Teaches the screen the sequences of other terminals and of keys with Shift,
  // Ctrl or Alt as xterm sends them, whatever its terminfo entry names.
  KeyReader();

  // A key already typed, without waiting; nullopt when none could be read. An
  // Esc with a key right behind it is Alt with that key; a sequence no entry
  // names is read whole and given as kKeyWithoutCode.
  std::optional<TerminalKey> ReadTypedKey();

 private:
  void KnowModifiedKeys();
  std::optional<TerminalKey> ReadOneKey();
  void PutBack(TerminalKey key);
  void DropRestOfSequence(std::uint32_t introducer);

  std::map<int, int> modified_key_codes_;  // ncurses' code of a modified key, to ours
  std::mbstate_t decoding_{};              // a character whose first bytes have come
};

// The DOS codes of `key`: 0 and the scan code for an extended key, one code
// for a plain key, none for a key DOS has no code for.
std::vector<std::uint8_t> DosCodesForKey(TerminalKey key);

// Ctrl+C read as a character (with ISIG off): a break, as DOS tests for it.
bool IsBreakKey(TerminalKey key);

}  // namespace platform::terminal
