#pragma once
// The real wpinfo in a pseudo-terminal, in a directory of its own with the music
// file a test gives it: what the robustness tests share.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "support/file_bytes.h"
#include "support/pty_terminal.h"
#include "support/scratch_directory.h"

namespace testing_support {

inline constexpr char kStatusRowText[] = "F1 - informacja";

// The music file that this build composed, with `device` in its last byte.
Bytes DefaultModule(std::uint8_t device);

// Options for a run in `directory`, with SDL's dummy audio output.
PtyOptions SessionOptions(const std::filesystem::path& directory);

// Started and showing its status row; nullptr (and a failure) when it does not come.
std::unique_ptr<PtyTerminal> StartWpinfo(const PtyOptions& options);

// The rows of the text window (7-23) show the text's lines from `top_line` on.
void ExpectTextWindowFrom(const PtyTerminal& terminal, int top_line);
bool TextWindowShows(const PtyTerminal& terminal, int top_line);

// Alternate screen left, cursor visible, the pty's modes as before the run.
void ExpectTerminalGivenBack(const PtyTerminal& terminal);

// The program uses next to no processor time over `seconds`: it waits, it does not spin.
void ExpectIdle(const PtyTerminal& terminal, double seconds = 1.0);

}  // namespace testing_support
