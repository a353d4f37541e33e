#pragma once
// A party's package texts from what its pack file says about itself: the control fields'
// quoting and wrapping, and the copyright file in Debian's machine-readable format.

#include <string>
#include <string_view>

#include "data/sheet.h"

namespace tools {

// `text` as one argument of CMake's set().
std::string CMakeQuoted(std::string_view text);

// The copyright file of party `name`'s package: the viewer's stanza and licence as the
// default package's copyright file `viewer` (package/copyright.in) has them, then one
// stanza for the pack file and one for each file of the pack, with the pack's licences.
std::string PartyCopyright(const data::Sheet& sheet, std::string_view name,
                           std::string_view viewer);

}  // namespace tools
