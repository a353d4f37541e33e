#include "platform/window/keys.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <span>

#include "data/codepage.h"
#include "platform/pc.h"

namespace platform::window {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t scan_code;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, pc::kF1},         {SDLK_F2, pc::kF2},
    {SDLK_F3, pc::kF3},         {SDLK_F4, pc::kF4},
    {SDLK_F5, pc::kF5},         {SDLK_F6, pc::kF6},
    {SDLK_F7, pc::kF7},         {SDLK_F8, pc::kF8},
    {SDLK_F9, pc::kF9},         {SDLK_F10, pc::kF10},
    {SDLK_F11, pc::kF11},       {SDLK_F12, pc::kF12},
    {SDLK_HOME, pc::kHome},     {SDLK_UP, pc::kUp},
    {SDLK_PAGEUP, pc::kPageUp}, {SDLK_LEFT, pc::kLeft},
    {SDLK_RIGHT, pc::kRight},   {SDLK_END, pc::kEnd},
    {SDLK_DOWN, pc::kDown},     {SDLK_PAGEDOWN, pc::kPageDown},
    {SDLK_INSERT, pc::kInsert}, {SDLK_DELETE, pc::kDelete},
};

// The keypad without Num Lock: the cursor keys printed on it.
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_7, pc::kHome},        {SDLK_KP_8, pc::kUp},       {SDLK_KP_9, pc::kPageUp},
    {SDLK_KP_4, pc::kLeft},        {SDLK_KP_6, pc::kRight},    {SDLK_KP_1, pc::kEnd},
    {SDLK_KP_2, pc::kDown},        {SDLK_KP_3, pc::kPageDown}, {SDLK_KP_0, pc::kInsert},
    {SDLK_KP_PERIOD, pc::kDelete},
};

struct PlainKey {
  SDL_Keycode key;
  std::uint8_t code;
};

constexpr PlainKey kPlainKeys[] = {
    {SDLK_ESCAPE, pc::kEsc},          {SDLK_RETURN, pc::kEnter}, {SDLK_KP_ENTER, pc::kEnter},
    {SDLK_BACKSPACE, pc::kBackspace}, {SDLK_TAB, pc::kTab},
};

template <std::size_t N>
std::optional<std::uint8_t> ScanCodeOf(const ExtendedKey (&table)[N], SDL_Keycode key) {
  for (const ExtendedKey& entry : table) {
    if (entry.key == key) return entry.scan_code;
  }
  return std::nullopt;
}

KeyPress Codes(std::vector<std::uint8_t> codes) { return {KeyPress::Action::kCodes, codes}; }

// What an extended key gives with the modifiers held: Alt before Ctrl before Shift.
std::uint8_t WithModifiers(std::uint8_t scan_code, Uint16 modifiers) {
  const auto codes =
      std::ranges::find(pc::kModifiedScanCodes, scan_code, &pc::ModifiedScanCodes::key);
  if (codes == std::end(pc::kModifiedScanCodes)) return scan_code;
  if ((modifiers & KMOD_ALT) != 0) return codes->alt;
  if ((modifiers & KMOD_CTRL) != 0) return codes->ctrl;
  if ((modifiers & KMOD_SHIFT) != 0) return codes->shift;
  return scan_code;
}

KeyPress InsteadOfText(std::vector<std::uint8_t> codes) {
  KeyPress press = Codes(std::move(codes));
  press.replaces_text = true;
  return press;
}

// Ctrl with a letter, the left Alt with a key of the main block.
std::optional<KeyPress> CharacterWithModifier(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool left_alt = (key.mod & KMOD_LALT) != 0;
  if (ctrl && !left_alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return InsteadOfText({static_cast<std::uint8_t>(key.sym - SDLK_a + 1)});
  }
  if (!left_alt || ctrl) return std::nullopt;
  for (const pc::AltScanCode& alt : pc::kAltScanCodes) {
    if (key.sym == alt.key) return InsteadOfText({pc::kExtendedKey, alt.scan_code});
  }
  return std::nullopt;
}

bool IsBreak(const SDL_Keysym& key) {
  return (key.mod & KMOD_CTRL) && (key.sym == SDLK_c || key.sym == SDLK_PAUSE);
}

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& key) {
  if (IsBreak(key)) return {KeyPress::Action::kBreak, {}};
  if ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))
    return {KeyPress::Action::kToggleFullScreen, {}};
  if (auto scan_code = ScanCodeOf(kExtendedKeys, key.sym))
    return Codes({pc::kExtendedKey, WithModifiers(*scan_code, key.mod)});
  if (!(key.mod & KMOD_NUM)) {
    if (auto scan_code = ScanCodeOf(kKeypadKeys, key.sym))
      return Codes({pc::kExtendedKey, WithModifiers(*scan_code, key.mod)});
  }
  if (key.sym == SDLK_TAB && (key.mod & KMOD_SHIFT))
    return Codes({pc::kExtendedKey, pc::kShiftTab});
  if (auto press = CharacterWithModifier(key)) return *press;
  for (const PlainKey& plain : kPlainKeys) {
    if (plain.key == key.sym) return Codes({plain.code});
  }
  return {};
}

std::vector<std::uint8_t> TranslateText(const char* utf8) {
  const std::span<const char8_t> text(reinterpret_cast<const char8_t*>(utf8), std::strlen(utf8));
  std::vector<std::uint8_t> codes;
  for (std::size_t at = 0; at < text.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(text, at);
    if (decoded.length == 0) break;  // the rest cannot be read
    if (auto code = data::UnicodeToMazovia(decoded.letter)) codes.push_back(*code);
    at += decoded.length;
  }
  return codes;
}

}  // namespace platform::window
