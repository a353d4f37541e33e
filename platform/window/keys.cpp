/*
 * Turns an SDL key press into DOS key codes through a chain of lookups, where the first match
 * wins. Breaks and the full-screen toggle come first, then extended keys by SDL name, the keypad,
 * and characters held with Ctrl or the left Alt. A key that matches nothing gives an empty press,
 * and its character, if any, is left to TranslateText.
 */
#include "platform/window/keys.h"

#include <optional>

#include "platform/keys/key_names.h"
#include "platform/pc.h"

namespace platform::window {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t scan_code;
};

// The keypad without Num Lock: the cursor keys printed on it.
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_7, pc::kHome},        {SDLK_KP_8, pc::kUp},       {SDLK_KP_9, pc::kPageUp},
    {SDLK_KP_4, pc::kLeft},        {SDLK_KP_6, pc::kRight},    {SDLK_KP_1, pc::kEnd},
    {SDLK_KP_2, pc::kDown},        {SDLK_KP_3, pc::kPageDown}, {SDLK_KP_0, pc::kInsert},
    {SDLK_KP_PERIOD, pc::kDelete},
};

template <std::size_t N>
std::optional<std::uint8_t> ScanCodeOf(const ExtendedKey (&table)[N], SDL_Keycode key) {
  for (const ExtendedKey& entry : table) {
    if (entry.key == key) return entry.scan_code;
  }
  return std::nullopt;
}

KeyPress Codes(std::vector<std::uint8_t> codes) { return {KeyPress::Action::kCodes, codes}; }

KeyModifiers ModifiersOf(Uint16 modifiers) {
  return {.shift = (modifiers & KMOD_SHIFT) != 0,
          .ctrl = (modifiers & KMOD_CTRL) != 0,
          .alt = (modifiers & KMOD_ALT) != 0};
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
  // SDL's letter keycodes run in order from a to z, so Ctrl+A gives 1 and Ctrl+Z gives 26.
  if (ctrl && !left_alt && key.sym >= SDLK_a && key.sym <= SDLK_z) {
    return InsteadOfText({static_cast<std::uint8_t>(key.sym - SDLK_a + 1)});
  }
  // Ctrl and the left Alt together match neither case, so the press goes on to the later lookups.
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

// Keypad keys have names of their own ("Keypad 8"), so they never reach the shared table.
KeyPress TranslateKeyDown(const SDL_Keysym& key) {
  // Tested before the letters, or Ctrl+C would come out of CharacterWithModifier as code 3.
  if (IsBreak(key)) return {KeyPress::Action::kBreak, {}};
  if ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))
    return {KeyPress::Action::kToggleFullScreen, {}};
  const std::string_view name = SDL_GetKeyName(key.sym);
  if (auto scan_code = ExtendedScanCodeOfKeyName(name))
    return Codes({pc::kExtendedKey, WithModifiers(*scan_code, ModifiersOf(key.mod))});
  // With Num Lock on, the keypad digits skip this table and do not become cursor keys.
  if (!(key.mod & KMOD_NUM)) {
    if (auto scan_code = ScanCodeOf(kKeypadKeys, key.sym))
      return Codes({pc::kExtendedKey, WithModifiers(*scan_code, ModifiersOf(key.mod))});
  }
  // The plain lookup at the end sees only the key's name, so Shift has to be noticed here.
  if (key.sym == SDLK_TAB && (key.mod & KMOD_SHIFT))
    return Codes({pc::kExtendedKey, pc::kShiftTab});
  if (auto press = CharacterWithModifier(key)) return *press;
  if (key.sym == SDLK_KP_ENTER) return Codes({pc::kEnter});
  if (auto code = PlainCodeOfKeyName(name)) return Codes({*code});
  return {};
}

std::vector<std::uint8_t> TranslateText(const char* utf8) { return MazoviaCodesOfText(utf8); }

}  // namespace platform::window
