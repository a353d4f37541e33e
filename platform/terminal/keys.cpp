#include "platform/terminal/keys.h"

#include <curses.h>

#include <optional>

#include "data/codepage.h"

namespace platform::terminal {
namespace {

constexpr std::uint8_t kExtended = 0;
constexpr std::uint8_t kEnter = 13;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kCtrlAtScanCode = 0x03;  // Ctrl+@ (Ctrl+Space): an extended key in DOS

struct ScanCodeOf {
  int keypad_code;
  std::uint8_t scan_code;
};

// The PC scan codes of the extended keys (the keypad's own keys as their cursor keys).
const ScanCodeOf kScanCodes[] = {
    {KEY_F(1), 0x3B},  {KEY_F(2), 0x3C},  {KEY_F(3), 0x3D}, {KEY_F(4), 0x3E},  {KEY_F(5), 0x3F},
    {KEY_F(6), 0x40},  {KEY_F(7), 0x41},  {KEY_F(8), 0x42}, {KEY_F(9), 0x43},  {KEY_F(10), 0x44},
    {KEY_F(11), 0x85}, {KEY_F(12), 0x86}, {KEY_UP, 0x48},   {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B},
    {KEY_RIGHT, 0x4D}, {KEY_HOME, 0x47},  {KEY_END, 0x4F},  {KEY_PPAGE, 0x49}, {KEY_NPAGE, 0x51},
    {KEY_IC, 0x52},    {KEY_DC, 0x53},    {KEY_A1, 0x47},   {KEY_A3, 0x49},    {KEY_C1, 0x4F},
    {KEY_C3, 0x51},
};

std::optional<std::uint8_t> ScanCode(std::uint32_t keypad_code) {
  for (const ScanCodeOf& entry : kScanCodes) {
    if (static_cast<std::uint32_t>(entry.keypad_code) == keypad_code) return entry.scan_code;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> KeypadCodes(std::uint32_t keypad_code) {
  if (keypad_code == KEY_ENTER) return {kEnter};
  if (keypad_code == KEY_BACKSPACE) return {kBackspace};
  if (const auto scan_code = ScanCode(keypad_code)) return {kExtended, *scan_code};
  return {};
}

std::vector<std::uint8_t> CharacterCodes(char32_t letter) {
  if (letter == U'\n') return {kEnter};     // Enter, should the line discipline turn CR into LF
  if (letter == 0x7F) return {kBackspace};  // what most terminals send for Backspace
  if (letter == 0) return {kExtended, kCtrlAtScanCode};  // a lone 0 would start an extended key
  if (letter < 0x20) return {static_cast<std::uint8_t>(letter)};
  if (const auto code = data::UnicodeToMazovia(letter); code && *code >= 0x20) return {*code};
  return {};
}

}  // namespace

std::vector<std::uint8_t> DosCodesForKey(TerminalKey key) {
  return key.is_keypad ? KeypadCodes(key.code) : CharacterCodes(key.code);
}

bool IsBreakKey(TerminalKey key) { return !key.is_keypad && key.code == 3; }

}  // namespace platform::terminal
