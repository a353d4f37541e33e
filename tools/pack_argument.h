#pragma once
// The sheet a developer's tool runs the viewer with: the pack file that `--pack FILE` (or
// `--pack=FILE`) names, or the build's own pack.

#include <optional>
#include <string_view>
#include <vector>

#include "platform/pack_file/pack_file_finder.h"

namespace tools {

// Takes `--pack FILE` out of `arguments` and reads the sheet; nullopt once a line on the
// standard error, naming `tool`, has said why there is none.
std::optional<platform::ShownPack> TakePack(std::vector<std::string_view>& arguments,
                                            std::string_view tool);

}  // namespace tools
