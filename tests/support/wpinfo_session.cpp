/*
 * Starts the program in a pseudo-terminal for a test and checks what it shows and what it leaves
 * behind. StartWpinfo hands the terminal over once the status row has appeared; the checks then
 * look at the emulated screen, the pty's modes or the process's CPU time. They take the terminal
 * as const and read no new output, so a test must wait for the output it expects before it calls
 * them.
 */
#include "support/wpinfo_session.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "support/process_stats.h"
#include "support/shown_text.h"

namespace testing_support {

Bytes DefaultModule(std::uint8_t device) {
  std::optional<Bytes> module = ReadBytes(std::filesystem::path(WPINFO_BUILD_DIR) / "WP_INFO.MOD");
  if (!module || module->size() < 3) {
    ADD_FAILURE() << "the build's WP_INFO.MOD is missing";
    return {};
  }
  module->back() = device;
  return *module;
}

PtyOptions SessionOptions(const std::filesystem::path& directory) {
  PtyOptions options;
  options.directory = directory;
  options.environment = {"SDL_AUDIODRIVER=dummy"};
  return options;
}

std::unique_ptr<PtyTerminal> StartWpinfo(const PtyOptions& options) {
  auto terminal = std::make_unique<PtyTerminal>(WpinfoBinary(), options);
  if (!terminal->WaitForText(24, kStatusRowText)) {
    ADD_FAILURE() << "no status row; row 24: " << terminal->screen().RowText(24);
    return nullptr;
  }
  return terminal;
}

bool TextWindowShows(const PtyTerminal& terminal, int top_line) {
  for (int row = 0; row < 17; ++row) {
    if (terminal.screen().RowText(7 + row) != ShownTextLine(top_line + row)) return false;
  }
  return true;
}

void ExpectTextWindowFrom(const PtyTerminal& terminal, int top_line) {
  for (int row = 0; row < 17; ++row) {
    EXPECT_EQ(terminal.screen().RowText(7 + row), ShownTextLine(top_line + row))
        << "row " << 7 + row << ", line " << top_line + row;
  }
}

void ExpectTerminalGivenBack(const PtyTerminal& terminal) {
  EXPECT_FALSE(terminal.screen().alternate_screen());
  EXPECT_TRUE(terminal.screen().cursor_visible());
  EXPECT_EQ(terminal.ModesNow(), terminal.modes_at_start());
}

void ExpectIdle(const PtyTerminal& terminal, double seconds) {
  const std::optional<double> before = CpuSeconds(terminal.pid());
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const std::optional<double> after = CpuSeconds(terminal.pid());
  // A failed ASSERT_TRUE returns from this function, so the empty optionals are not read below;
  // the calling test goes on.
  ASSERT_TRUE(before && after) << "the program is gone";
  // A tick or two of bookkeeping; a retry loop would use the whole second.
  EXPECT_LE(*after - *before, 0.05 * seconds + 0.02) << "CPU seconds over " << seconds << " s";
}

}  // namespace testing_support
