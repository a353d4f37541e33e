#pragma once
// pack.ini's [texts]: the interface texts in the pack's code page, and the texts that the
// host shows in its own characters.

#include <array>
#include <string_view>

#include "data/interface_texts.h"
#include "kit/faults.h"
#include "kit/lines.h"
#include "kit/settings.h"

namespace kit {

// Each interface text in the settings' code page, today's wording where it gives none.
std::array<Line, data::kTextCount> ConvertTexts(const Settings& settings, Faults& faults);

// A text that the host shows (the console, the page): UTF-8 of at most 80 columns without
// control characters; `key` names it in the faults.
void CheckHostText(const Settings::Value& text, std::string_view key, Faults& faults);

}  // namespace kit
