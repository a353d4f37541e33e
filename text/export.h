#pragma once
// F2: the information text written to W-PARTY.NFO.

#include <span>
#include <string_view>

#include "core/program.h"

namespace text {

void ExportText(core::Program& program);
// `bytes` as the file `name` in the current directory, with the export's care: an earlier
// file is replaced only by a whole new one, and a file the user may not write is kept.
void WriteWholeFile(core::Program& program, std::string_view name,
                    std::span<const std::uint8_t> bytes);

}  // namespace text
