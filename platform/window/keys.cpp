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

bool IsBreak(const SDL_Keysym& key) {
  return (key.mod & KMOD_CTRL) && (key.sym == SDLK_c || key.sym == SDLK_PAUSE);
}

}  // namespace

KeyPress TranslateKeyDown(const SDL_Keysym& key) {
  if (IsBreak(key)) return {KeyPress::Action::kBreak, {}};
  if ((key.mod & KMOD_ALT) && (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER))
    return {KeyPress::Action::kToggleFullScreen, {}};
  if (key.sym == SDLK_KP_ENTER) return Codes({pc::kEnter});
  if (!(key.mod & KMOD_NUM)) {
    if (auto scan_code = ScanCodeOf(kKeypadKeys, key.sym))
      return Codes({pc::kExtendedKey, *scan_code});
  }
  // Keypad keys have names of their own ("Keypad 8"), so they never reach this table.
  std::vector<std::uint8_t> codes = DosCodesOfKeyName(SDL_GetKeyName(key.sym));
  if (codes.empty()) return {};
  return Codes(std::move(codes));
}

std::vector<std::uint8_t> TranslateText(const char* utf8) { return MazoviaCodesOfText(utf8); }

}  // namespace platform::window
