/*
 * Turns key names, with the modifiers held, and typed text into DOS keyboard bytes. One table
 * lookup serves both name queries, which split its rows into extended and plain keys, so a name
 * answers to at most one of them. DosCodesOfKeyName tries the extended query first, passing its
 * scan code through WithModifiers, then the plain one. Text takes a separate path, from UTF-8 to
 * Mazovia, and ignores the key table.
 */
#include "platform/keys/key_names.h"

#include <optional>
#include <span>

#include "data/codepage.h"
#include "platform/pc.h"

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;      // as the browser and SDL both call it
  std::string_view sdl_name;  // where SDL calls it otherwise
  bool extended;
  std::uint8_t code;  // the scan code of an extended key, else the character's code
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", {}, true, pc::kF1},
    {"F2", {}, true, pc::kF2},
    {"F3", {}, true, pc::kF3},
    {"F4", {}, true, pc::kF4},
    {"F5", {}, true, pc::kF5},
    {"F6", {}, true, pc::kF6},
    {"F7", {}, true, pc::kF7},
    {"F8", {}, true, pc::kF8},
    {"F9", {}, true, pc::kF9},
    {"F10", {}, true, pc::kF10},
    {"F11", {}, true, pc::kF11},
    {"F12", {}, true, pc::kF12},
    {"Home", {}, true, pc::kHome},
    {"ArrowUp", "Up", true, pc::kUp},
    {"PageUp", {}, true, pc::kPageUp},
    {"ArrowLeft", "Left", true, pc::kLeft},
    {"ArrowRight", "Right", true, pc::kRight},
    {"End", {}, true, pc::kEnd},
    {"ArrowDown", "Down", true, pc::kDown},
    {"PageDown", {}, true, pc::kPageDown},
    {"Insert", {}, true, pc::kInsert},
    {"Delete", {}, true, pc::kDelete},
    {"Escape", {}, false, pc::kEsc},
    {"Enter", "Return", false, pc::kEnter},
    {"Backspace", {}, false, pc::kBackspace},
    {"Tab", {}, false, pc::kTab},
};

const NamedKey* KeyNamed(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    // Most rows leave sdl_name empty, so without the emptiness check an empty name would match the
    // first row, F1.
    if (key.name == name || (!key.sdl_name.empty() && key.sdl_name == name)) return &key;
  }
  return nullptr;
}

}  // namespace

std::optional<std::uint8_t> ExtendedScanCodeOfKeyName(std::string_view name) {
  const NamedKey* key = KeyNamed(name);
  // A plain key is refused here, so that its character code is never taken for a scan code.
  if (key == nullptr || !key->extended) return std::nullopt;
  return key->code;
}

std::optional<std::uint8_t> PlainCodeOfKeyName(std::string_view name) {
  const NamedKey* key = KeyNamed(name);
  if (key == nullptr || key->extended) return std::nullopt;
  return key->code;
}

std::uint8_t WithModifiers(std::uint8_t scan_code, KeyModifiers modifiers) {
  for (const pc::ModifiedScanCodes& codes : pc::kModifiedScanCodes) {
    // The row is found by the unmodified scan code; a key without a row keeps its code whatever is
    // held.
    if (codes.key != scan_code) continue;
    // The first modifier that matches decides alone: Ctrl+Alt gives the Alt code, not a combined
    // one.
    if (modifiers.alt) return codes.alt;
    if (modifiers.ctrl) return codes.ctrl;
    if (modifiers.shift) return codes.shift;
    return scan_code;
  }
  return scan_code;
}

std::vector<std::uint8_t> DosCodesOfKeyName(std::string_view name, KeyModifiers modifiers) {
  if (const auto scan_code = ExtendedScanCodeOfKeyName(name))
    return {pc::kExtendedKey, WithModifiers(*scan_code, modifiers)};
  const std::optional<std::uint8_t> code = PlainCodeOfKeyName(name);
  if (!code) return {};
  // Shift+Tab turns a plain key into an extended pair, so it must be caught before the plain
  // return; other modifiers leave plain keys unchanged, as with Ctrl+Enter.
  if (*code == pc::kTab && modifiers.shift) return {pc::kExtendedKey, pc::kShiftTab};
  return {*code};
}

std::vector<std::uint8_t> MazoviaCodesOfText(std::string_view utf8) {
  const std::span<const char8_t> text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  std::vector<std::uint8_t> codes;
  for (std::size_t at = 0; at < text.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(text, at);
    if (decoded.length == 0) break;  // the rest cannot be read
    // A character without a Mazovia code adds nothing, but `at` still moves past it, so the text
    // that follows is kept.
    if (auto code = data::UnicodeToMazovia(decoded.letter)) codes.push_back(*code);
    at += decoded.length;
  }
  return codes;
}

}  // namespace platform
