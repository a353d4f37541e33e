#include "platform/key_names.h"

#include <optional>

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
    if (key.extended) return {0, key.code};
    return {key.code};
  }
  return {};
}

}  // namespace platform
