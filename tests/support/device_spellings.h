#pragma once
// Every spelling of a sound device that the command line and pack.ini read, with the
// number the module keeps for it: written out here, not taken from the table that
// reads them, so that a name read as the wrong device fails.

#include <array>
#include <cstdint>

namespace testing_support {

struct DeviceSpelling {
  const char* name;
  std::uint8_t device;
};

inline constexpr std::array<DeviceSpelling, 9> kDeviceSpellings = {{
    {"pc-speaker", 0},
    {"speaker", 0},
    {"0", 0},
    {"covox", 1},
    {"1", 1},
    {"sound-blaster", 7},
    {"soundblaster", 7},
    {"7", 7},
    {"silence", 255},
}};

// Near misses that no table may take.
inline constexpr std::array<const char*, 12> kNoDeviceSpellings = {
    "",    "gus", "Covox",      "SPEAKER", "sound blaster", "2", "07",
    "255", "-1",  "pc_speaker", "7 ",      "sound-blasterx"};

}  // namespace testing_support
