#pragma once
// Whole text screens compared with files under tests/golden/: 25 lines of the
// characters as the screen font shows them (UTF-8), then 25 lines of the
// attributes, two hex digits a cell. WPINFO_UPDATE_GOLDEN=1 rewrites the files
// from what the tests see.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/codepage.h"
#include "platform/pc.h"
#include "support/default_sheet.h"

namespace testing_support {

class PtyTerminal;
class VtScreen;

// Character and attribute bytes, row by row, as in the adapter's memory.
using ScreenBytes = std::array<std::uint8_t, platform::pc::kScreenBytes>;
using ScreenView = std::span<const std::uint8_t, platform::pc::kScreenBytes>;

// The golden file's form of a screen.
std::string GoldenText(ScreenView screen, const data::CodePageTable& page = BuiltIn().code_page);
// The screen a golden file's text stands for; nullopt when it is not of that form.
std::optional<ScreenBytes> ParseGolden(std::string_view text,
                                       const data::CodePageTable& page = BuiltIn().code_page);

// Success when `screen` is the one in tests/golden/<name>.txt; otherwise the rows
// and columns that differ, expected beside actual.
// Its characters in `page`, the shown pack's code page.
::testing::AssertionResult MatchesGolden(ScreenView screen, std::string_view name,
                                         const data::CodePageTable& page = BuiltIn().code_page);

// What the terminal shows, read back as the screen memory that wpinfo drew it
// from: characters through the screen font's code page (00h where none fits), each colour
// as the VGA colour that looks nearest to it.
ScreenBytes ScreenBytesOf(const VtScreen& terminal);

}  // namespace testing_support

namespace testing_support {

// MatchesGolden for what `terminal` shows, once its output has brought that screen or
// its wait has run out: a pause in the output is no sign that the drawing is done.
::testing::AssertionResult TerminalShowsGolden(PtyTerminal& terminal, std::string_view name);

}  // namespace testing_support
