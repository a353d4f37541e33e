#pragma once
// What the kit takes from a converted pack: the names it gives the programs, the package and
// the page, and the sheet that the pack file holds.

#include <string>

#include "data/sheet.h"
#include "kit/pack.h"

namespace kit {

// set() lines for CMake: the pack's name, page title and version.
std::string PackNames(const ConvertedPack& pack);
// What the pack's programs show, as its pack file (data/pack_file.h) holds it.
data::Sheet SheetOf(const ConvertedPack& pack);

}  // namespace kit
