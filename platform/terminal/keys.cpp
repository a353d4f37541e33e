#include "platform/terminal/keys.h"

#include <curses.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>

#include "data/codepage.h"
#include "platform/keys/key_names.h"
#include "platform/pc.h"

namespace platform::terminal {
namespace {

struct ScanCodeOf {
  int keypad_code;
  std::uint8_t scan_code;
};

// The PC scan codes of the extended keys (the keypad's own keys as their cursor keys).
const ScanCodeOf kScanCodes[] = {
    {KEY_F(1), pc::kF1},
    {KEY_F(2), pc::kF2},
    {KEY_F(3), pc::kF3},
    {KEY_F(4), pc::kF4},
    {KEY_F(5), pc::kF5},
    {KEY_F(6), pc::kF6},
    {KEY_F(7), pc::kF7},
    {KEY_F(8), pc::kF8},
    {KEY_F(9), pc::kF9},
    {KEY_F(10), pc::kF10},
    {KEY_F(11), pc::kF11},
    {KEY_F(12), pc::kF12},
    {KEY_UP, pc::kUp},
    {KEY_DOWN, pc::kDown},
    {KEY_LEFT, pc::kLeft},
    {KEY_RIGHT, pc::kRight},
    {KEY_HOME, pc::kHome},
    {KEY_END, pc::kEnd},
    {KEY_PPAGE, pc::kPageUp},
    {KEY_NPAGE, pc::kPageDown},
    {KEY_IC, pc::kInsert},
    {KEY_DC, pc::kDelete},
    {KEY_A1, pc::kHome},
    {KEY_A3, pc::kPageUp},
    {KEY_C1, pc::kEnd},
    {KEY_C3, pc::kPageDown},
    // Shift with a key, as terminfo names some of them: Shift+Tab, and the plain key's code.
    {KEY_BTAB, pc::kShiftTab},
    {KEY_SLEFT, pc::kLeft},
    {KEY_SRIGHT, pc::kRight},
    {KEY_SHOME, pc::kHome},
    {KEY_SEND, pc::kEnd},
    {KEY_SIC, pc::kInsert},
    {KEY_SDC, pc::kDelete},
    {KEY_SNEXT, pc::kPageDown},
    {KEY_SPREVIOUS, pc::kPageUp},
    {KEY_SR, pc::kUp},
    {KEY_SF, pc::kDown},
};

// How xterm sends each extended key with a modifier: `%d` is the modifier's number.
struct XtermKey {
  std::uint8_t key;
  const char* sequence;
};

constexpr XtermKey kXtermKeys[] = {
    {pc::kF1, "\x1b[1;%dP"},     {pc::kF2, "\x1b[1;%dQ"},       {pc::kF3, "\x1b[1;%dR"},
    {pc::kF4, "\x1b[1;%dS"},     {pc::kF5, "\x1b[15;%d~"},      {pc::kF6, "\x1b[17;%d~"},
    {pc::kF7, "\x1b[18;%d~"},    {pc::kF8, "\x1b[19;%d~"},      {pc::kF9, "\x1b[20;%d~"},
    {pc::kF10, "\x1b[21;%d~"},   {pc::kF11, "\x1b[23;%d~"},     {pc::kF12, "\x1b[24;%d~"},
    {pc::kHome, "\x1b[1;%dH"},   {pc::kUp, "\x1b[1;%dA"},       {pc::kPageUp, "\x1b[5;%d~"},
    {pc::kLeft, "\x1b[1;%dD"},   {pc::kRight, "\x1b[1;%dC"},    {pc::kEnd, "\x1b[1;%dF"},
    {pc::kDown, "\x1b[1;%dB"},   {pc::kPageDown, "\x1b[6;%d~"}, {pc::kInsert, "\x1b[2;%d~"},
    {pc::kDelete, "\x1b[3;%d~"},
};

// xterm's modifier numbers: 1 + (1 Shift, 2 Alt, 4 Ctrl).
KeyModifiers XtermModifiers(int modifier) {
  const int held = modifier - 1;
  return {.shift = (held & 1) != 0, .ctrl = (held & 4) != 0, .alt = (held & 2) != 0};
}

// A key with Shift, Ctrl or Alt as xterm sends it, and the PC's scan code for it.
struct ModifiedKey {
  std::string sequence;
  std::uint8_t scan_code;
};

std::vector<ModifiedKey> XtermModifiedKeys() {
  std::vector<ModifiedKey> keys = {{"\x1b[Z", pc::kShiftTab}};
  for (const XtermKey& xterm : kXtermKeys) {
    for (int modifier = 2; modifier <= 8; ++modifier) {
      char sequence[16];
      std::snprintf(sequence, sizeof sequence, xterm.sequence, modifier);
      keys.push_back({sequence, WithModifiers(xterm.key, XtermModifiers(modifier))});
    }
  }
  return keys;
}

std::vector<std::uint8_t> AltCodes(char32_t letter) {
  // Most terminals send Backspace as DEL.
  const char32_t key = letter == 0x7F ? U'\b'
                       : letter < 0x80
                           ? static_cast<char32_t>(std::tolower(static_cast<int>(letter)))
                           : letter;
  for (const pc::AltScanCode& alt : pc::kAltScanCodes) {
    if (static_cast<char32_t>(alt.key) == key) return {pc::kExtendedKey, alt.scan_code};
  }
  return {};
}

std::optional<std::uint8_t> ScanCode(std::uint32_t keypad_code) {
  for (const ScanCodeOf& entry : kScanCodes) {
    if (static_cast<std::uint32_t>(entry.keypad_code) == keypad_code) return entry.scan_code;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> KeypadCodes(std::uint32_t keypad_code) {
  if (keypad_code > kPcScanCodeKey && keypad_code <= kPcScanCodeKey + 0xFF) {
    return {pc::kExtendedKey, static_cast<std::uint8_t>(keypad_code - kPcScanCodeKey)};
  }
  if (keypad_code == KEY_ENTER) return {pc::kEnter};
  if (keypad_code == KEY_BACKSPACE) return {pc::kBackspace};
  if (const auto scan_code = ScanCode(keypad_code)) return {pc::kExtendedKey, *scan_code};
  return {};
}

std::vector<std::uint8_t> CharacterCodes(char32_t letter) {
  if (letter == U'\n') return {pc::kEnter};     // Enter, should the line discipline turn CR into LF
  if (letter == 0x7F) return {pc::kBackspace};  // what most terminals send for Backspace
  if (letter == 0) return {pc::kExtendedKey, pc::kCtrlAt};  // a lone 0 would start an extended key
  if (letter < 0x20) return {static_cast<std::uint8_t>(letter)};
  if (const auto code = data::UnicodeToMazovia(letter); code && *code >= 0x20) return {*code};
  return {};
}

// Keys some terminals send in the other cursor-key mode, or as the VT220 and
// Linux console do, than the terminfo entry names.
void KnowOtherKeySequences() {
  static constexpr struct {
    const char* sequence;
    int key;
  } kOtherSequences[] = {
      {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},    {"\x1b[C", KEY_RIGHT},
      {"\x1b[D", KEY_LEFT},    {"\x1bOA", KEY_UP},      {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},    {"\x1b[H", KEY_HOME},
      {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},    {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},   {"\x1b[4~", KEY_END},    {"\x1b[11~", KEY_F(1)},
      {"\x1b[12~", KEY_F(2)},  {"\x1b[13~", KEY_F(3)},  {"\x1b[14~", KEY_F(4)},
      {"\x1b[[A", KEY_F(1)},   {"\x1b[[B", KEY_F(2)},   {"\x1b[[C", KEY_F(3)},
      {"\x1b[[D", KEY_F(4)},   {"\x1b[[E", KEY_F(5)},   {"\x1bOP", KEY_F(1)},
      {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},    {"\x1bOS", KEY_F(4)},
      {"\x1b[15~", KEY_F(5)},  {"\x1b[17~", KEY_F(6)},  {"\x1b[18~", KEY_F(7)},
      {"\x1b[19~", KEY_F(8)},  {"\x1b[20~", KEY_F(9)},  {"\x1b[21~", KEY_F(10)},
      {"\x1b[23~", KEY_F(11)}, {"\x1b[24~", KEY_F(12)}, {"\x1b[2~", KEY_IC},
      {"\x1b[3~", KEY_DC},     {"\x1b[5~", KEY_PPAGE},  {"\x1b[6~", KEY_NPAGE},
  };
  for (const auto& other : kOtherSequences) {
    if (key_defined(other.sequence) == 0) define_key(other.sequence, other.key);
  }
}

constexpr std::uint32_t kEscape = 27;
constexpr std::uint32_t kDelete = 0x7F;  // what most terminals send for Backspace

bool IsCharacter(const std::optional<TerminalKey>& key, std::uint32_t character) {
  return key && !key->is_keypad && key->code == character;
}

}  // namespace

KeyReader::KeyReader() {
  KnowOtherKeySequences();
  KnowModifiedKeys();
}

// Keys with Shift, Ctrl or Alt: a sequence the entry names keeps ncurses' code,
// which is read as ours; one it does not name is taught with our code.
void KeyReader::KnowModifiedKeys() {
  for (const ModifiedKey& key : XtermModifiedKeys()) {
    const int own = static_cast<int>(kPcScanCodeKey + key.scan_code);
    const int named = key_defined(key.sequence.c_str());
    if (named == 0) {
      define_key(key.sequence.c_str(), own);
    } else if (named > 0) {
      modified_key_codes_.emplace(named, own);
    }
  }
}

// Bytes are decoded here, in the locale's code set, rather than by wget_wch: a
// byte that cannot go on a character is dropped without taking the key after
// it along (wget_wch swallows the next key into the bad sequence).
std::optional<TerminalKey> KeyReader::ReadOneKey() {
  for (;;) {
    const int key = wgetch(stdscr);
    if (key == ERR) return std::nullopt;
    if (key >= KEY_MIN) {
      decoding_ = {};  // a keypad key cuts a character short
      const auto modified = modified_key_codes_.find(key);
      return TerminalKey{true, static_cast<std::uint32_t>(
                                   modified != modified_key_codes_.end() ? modified->second : key)};
    }
    const char byte = static_cast<char>(key);
    const bool went_on = !std::mbsinit(&decoding_);
    wchar_t letter = 0;
    const std::size_t used = std::mbrtowc(&letter, &byte, 1, &decoding_);
    if (used == static_cast<std::size_t>(-2)) continue;  // more bytes to come
    if (used == static_cast<std::size_t>(-1)) {
      decoding_ = {};
      if (went_on) ungetch(key);  // the byte that broke a character may start the next
      continue;
    }
    return TerminalKey{false, static_cast<std::uint32_t>(letter)};
  }
}

// The next read gives `key` again.
void KeyReader::PutBack(TerminalKey key) {
  if (key.is_keypad) {
    ungetch(static_cast<int>(key.code));
  } else {
    unget_wch(static_cast<wchar_t>(key.code));
  }
}

// The rest of a control sequence ncurses did not know: up to its final byte.
void KeyReader::DropRestOfSequence(std::uint32_t introducer) {
  if (introducer == 'O') {
    ReadOneKey();
    return;
  }
  for (std::optional<TerminalKey> key = ReadOneKey(); key && !key->is_keypad; key = ReadOneKey()) {
    if (key->code >= 0x40 && key->code <= 0x7E) return;
  }
}

// ncurses hands over the Esc of a sequence it cannot match on its own, the
// rest following at once; the Esc key alone has nothing behind it.
std::optional<TerminalKey> KeyReader::ReadTypedKey() {
  const std::optional<TerminalKey> key = ReadOneKey();
  if (!IsCharacter(key, kEscape)) return key;
  const std::optional<TerminalKey> next = ReadOneKey();
  if (!next) return key;
  // The entry names Backspace's DEL as a keypad key; with Esc before it, it is Alt+Backspace.
  if (next->is_keypad && next->code == KEY_BACKSPACE) return TerminalKey{false, kDelete, true};
  if (next->is_keypad || next->code == kEscape) {
    PutBack(*next);
    return key;
  }
  if (next->code == '[' || next->code == 'O') {
    DropRestOfSequence(next->code);
    return kKeyWithoutCode;
  }
  return TerminalKey{false, next->code, true};  // Alt with the key
}

std::vector<std::uint8_t> DosCodesForKey(TerminalKey key) {
  if (key.is_keypad) return KeypadCodes(key.code);
  return key.alt ? AltCodes(key.code) : CharacterCodes(key.code);
}

bool IsBreakKey(TerminalKey key) { return !key.is_keypad && key.code == pc::kCtrlC; }

}  // namespace platform::terminal
