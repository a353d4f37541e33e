#pragma once
// The sheet of the build's own pack, which the programs show when no pack file is named.

#include <cstdint>
#include <span>

#include "data/sheet.h"
#include "platform/platform.h"

namespace testing_support {

inline const data::Sheet& BuiltIn() { return *data::BuiltInSheet(); }
inline std::span<const std::uint8_t> BuiltInText() { return BuiltIn().text; }
inline platform::FontBytes BuiltInFont() { return BuiltIn().font; }

}  // namespace testing_support
