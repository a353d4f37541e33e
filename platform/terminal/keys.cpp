#include "platform/terminal/keys.h"

#include <curses.h>

#include <optional>

#include "data/codepage.h"
#include "platform/pc.h"

namespace platform::terminal {
namespace {

struct ScanCodeOf {
  int keypad_code;
  std::uint8_t scan_code;
};

// The PC scan codes of the extended keys (the keypad's own keys as their cursor keys).
const ScanCodeOf kScanCodes[] = {
    {KEY_F(1), pc::kF1},      {KEY_F(2), pc::kF2},        {KEY_F(3), pc::kF3},
    {KEY_F(4), pc::kF4},      {KEY_F(5), pc::kF5},        {KEY_F(6), pc::kF6},
    {KEY_F(7), pc::kF7},      {KEY_F(8), pc::kF8},        {KEY_F(9), pc::kF9},
    {KEY_F(10), pc::kF10},    {KEY_F(11), pc::kF11},      {KEY_F(12), pc::kF12},
    {KEY_UP, pc::kUp},        {KEY_DOWN, pc::kDown},      {KEY_LEFT, pc::kLeft},
    {KEY_RIGHT, pc::kRight},  {KEY_HOME, pc::kHome},      {KEY_END, pc::kEnd},
    {KEY_PPAGE, pc::kPageUp}, {KEY_NPAGE, pc::kPageDown}, {KEY_IC, pc::kInsert},
    {KEY_DC, pc::kDelete},    {KEY_A1, pc::kHome},        {KEY_A3, pc::kPageUp},
    {KEY_C1, pc::kEnd},       {KEY_C3, pc::kPageDown},
};

std::optional<std::uint8_t> ScanCode(std::uint32_t keypad_code) {
  for (const ScanCodeOf& entry : kScanCodes) {
    if (static_cast<std::uint32_t>(entry.keypad_code) == keypad_code) return entry.scan_code;
  }
  return std::nullopt;
}

std::vector<std::uint8_t> KeypadCodes(std::uint32_t keypad_code) {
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

}  // namespace

std::vector<std::uint8_t> DosCodesForKey(TerminalKey key) {
  return key.is_keypad ? KeypadCodes(key.code) : CharacterCodes(key.code);
}

bool IsBreakKey(TerminalKey key) { return !key.is_keypad && key.code == pc::kCtrlC; }

}  // namespace platform::terminal
