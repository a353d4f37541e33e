#pragma once
// credits.txt: the information dialog's lines of credits, or the default pack's.

#include <string_view>
#include <vector>

#include "data/codepage.h"
#include "kit/faults.h"
#include "kit/lines.h"

namespace kit {

inline constexpr std::string_view kCreditsFile = "credits.txt";

// As many lines as the information dialog has for them, each fitting it.
std::vector<Line> ConvertCredits(std::string_view utf8, const data::CodePageTable& table,
                                 Faults& faults);

}  // namespace kit
