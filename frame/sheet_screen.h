#pragma once
// The sheet on the screen: drawn at the start, and again in place of the old one for each
// newer pack file that comes while the program runs.

#include <cstdint>
#include <span>

#include "core/program.h"

namespace frame {

// The zones, the sheet's font and its banner.
void DrawSheet(core::Program& program);
// The sheet's text for the view, with its line count.
void TakeSheetText(core::Program& program);
// The bytes of a newer pack file, taken at a key wait: its sheet shown from the line the view stood
// on (the last page of a shorter text), under the dialog open, if any, drawn again on it;
// or, where the file is no pack, the sheet shown so far kept and why on the status row.
void ShowPackFile(core::Program& program, std::span<const std::uint8_t> bytes);

}  // namespace frame
