#pragma once
// SDL key events turned into the codes a PC keyboard gives through DOS:
// 0 then the scan code for extended keys, the character's code otherwise.

#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <vector>

namespace platform::window {

struct KeyPress {
  enum class Action { kNone, kCodes, kBreak, kToggleFullScreen };
  Action action = Action::kNone;
  std::vector<std::uint8_t> codes;  // with kCodes: one code, or 0 and a scan code
  // Ctrl or Alt with a character key: the text input SDL may send for it is no key.
  bool replaces_text = false;
};

// A key press (repeats included). Printable characters come as text input
// instead, so letters, digits and signs give kNone here, but with Ctrl or the
// left Alt (the right one may be AltGr, which types letters) they give the PC's code.
KeyPress TranslateKeyDown(const SDL_Keysym& key);

// The Mazovia codes of the characters of one SDL_TEXTINPUT, in order;
// characters that Mazovia cannot show are left out.
std::vector<std::uint8_t> TranslateText(const char* utf8);

}  // namespace platform::window
