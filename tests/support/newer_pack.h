#pragma once
// Sheets that differ from the default one in everything a pack file carries, as a party
// would publish them during the party, for the tests of a viewer that follows its pack file.

#include <cstdint>
#include <string>
#include <vector>

#include "data/sheet.h"

namespace testing_support {

// The default sheet with `lines` lines "<mark> line N", and its status row, credits,
// information title, banner, font and code page (code page 437) changed.
data::Sheet MarkedSheet(const std::string& mark, int lines);
// The pack file of `sheet`.
std::vector<std::uint8_t> PackFileOf(const data::Sheet& sheet);
// The line the sheet shows as line `index`, as its codes read.
std::string MarkedLine(const std::string& mark, int index);
// The status row's text of MarkedSheet(mark, ...).
std::string MarkedStatus(const std::string& mark);

}  // namespace testing_support
