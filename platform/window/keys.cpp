#include "platform/window/keys.h"

#include <cstring>
#include <optional>
#include <span>

#include "data/codepage.h"

namespace platform::window {
namespace {

struct ExtendedKey {
  SDL_Keycode key;
  std::uint8_t scan_code;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},     {SDLK_F3, 0x3D},     {SDLK_F4, 0x3E},
    {SDLK_F5, 0x3F},     {SDLK_F6, 0x40},     {SDLK_F7, 0x41},     {SDLK_F8, 0x42},
    {SDLK_F9, 0x43},     {SDLK_F10, 0x44},    {SDLK_F11, 0x85},    {SDLK_F12, 0x86},
    {SDLK_HOME, 0x47},   {SDLK_UP, 0x48},     {SDLK_PAGEUP, 0x49}, {SDLK_LEFT, 0x4B},
    {SDLK_RIGHT, 0x4D},  {SDLK_END, 0x4F},    {SDLK_DOWN, 0x50},   {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53},
};

// The keypad without Num Lock: the cursor keys printed on it.
constexpr ExtendedKey kKeypadKeys[] = {
    {SDLK_KP_7, 0x47}, {SDLK_KP_8, 0x48},      {SDLK_KP_9, 0x49}, {SDLK_KP_4, 0x4B},
    {SDLK_KP_6, 0x4D}, {SDLK_KP_1, 0x4F},      {SDLK_KP_2, 0x50}, {SDLK_KP_3, 0x51},
    {SDLK_KP_0, 0x52}, {SDLK_KP_PERIOD, 0x53},
};

struct PlainKey {
  SDL_Keycode key;
  std::uint8_t code;
};

constexpr PlainKey kPlainKeys[] = {
    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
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
  if (auto scan_code = ScanCodeOf(kExtendedKeys, key.sym)) return Codes({0, *scan_code});
  if (!(key.mod & KMOD_NUM)) {
    if (auto scan_code = ScanCodeOf(kKeypadKeys, key.sym)) return Codes({0, *scan_code});
  }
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
