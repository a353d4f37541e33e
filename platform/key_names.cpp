/*
 * Turns key names and typed text into the bytes a DOS program would read from the keyboard. A key
 * name is looked up in one table under either of its spellings, while text is decoded from UTF-8
 * one character at a time and mapped to Mazovia. Neither path keeps state between calls.
 */
#include "platform/key_names.h"

#include <optional>
#include <span>

#include "data/codepage.h"

namespace platform {
namespace {

struct NamedKey {
  std::string_view name;      // as the browser and SDL both call it
  std::string_view sdl_name;  // where SDL calls it otherwise
  bool extended;
  std::uint8_t code;  // the scan code of an extended key, else the character's code
};

constexpr NamedKey kNamedKeys[] = {
    {"F1", {}, true, 0x3B},
    {"F2", {}, true, 0x3C},
    {"F3", {}, true, 0x3D},
    {"F4", {}, true, 0x3E},
    {"F5", {}, true, 0x3F},
    {"F6", {}, true, 0x40},
    {"F7", {}, true, 0x41},
    {"F8", {}, true, 0x42},
    {"F9", {}, true, 0x43},
    {"F10", {}, true, 0x44},
    {"F11", {}, true, 0x85},
    {"F12", {}, true, 0x86},
    {"Home", {}, true, 0x47},
    {"ArrowUp", "Up", true, 0x48},
    {"PageUp", {}, true, 0x49},
    {"ArrowLeft", "Left", true, 0x4B},
    {"ArrowRight", "Right", true, 0x4D},
    {"End", {}, true, 0x4F},
    {"ArrowDown", "Down", true, 0x50},
    {"PageDown", {}, true, 0x51},
    {"Insert", {}, true, 0x52},
    {"Delete", {}, true, 0x53},
    {"Escape", {}, false, 27},
    {"Enter", "Return", false, 13},
    {"Backspace", {}, false, 8},
    {"Tab", {}, false, 9},
};

}  // namespace

std::vector<std::uint8_t> DosCodesOfKeyName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name != name && key.sdl_name != name) continue;
    // The leading 0 marks the next byte as a scan code: both "ArrowUp" and "Up" give 0, 0x48,
    // while "Return" gives the single byte 13.
    if (key.extended) return {0, key.code};
    return {key.code};
  }
  return {};
}

std::vector<std::uint8_t> MazoviaCodesOfText(std::string_view utf8) {
  const std::span<const char8_t> text(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size());
  std::vector<std::uint8_t> codes;
  for (std::size_t at = 0; at < text.size();) {
    const data::DecodedChar decoded = data::DecodeUtf8(text, at);
    // A zero length would leave `at` where it is and loop forever; the codes gathered so far are
    // still returned.
    if (decoded.length == 0) break;  // the rest cannot be read
    if (auto code = data::UnicodeToMazovia(decoded.letter)) codes.push_back(*code);
    at += decoded.length;
  }
  return codes;
}

}  // namespace platform
