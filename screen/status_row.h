#pragma once
// The status row: the sheet's own text, or for a while a note in its place.

#include <cstdint>
#include <string_view>

#include "core/program.h"

namespace screen {

// How long a note stands before the status row's own text comes back.
inline constexpr std::uint32_t kStatusNoteMs = 5000;

// The row's own text, on blanks: after a note, or on a newer sheet.
void DrawStatusRow(core::Program& program);
// `note`, in ASCII, on the row for kStatusNoteMs of key waits; its letters in the codes of
// the sheet's font, those the font lacks left out, and no more than the row holds.
void ShowStatusNote(core::Program& program, std::string_view note);

}  // namespace screen
