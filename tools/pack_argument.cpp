/*
 * Finds the first --pack in a tool's arguments, removes it with its file name, and asks FindPack
 * for the sheet from that file or the build's own; the arguments left over are the caller's to
 * check.
 */
#include "tools/pack_argument.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace tools {

std::optional<platform::ShownPack> TakePack(std::vector<std::string_view>& arguments,
                                            std::string_view tool) {
  constexpr std::string_view kOption = "--pack";
  std::string named;
  const auto given = std::find_if(arguments.begin(), arguments.end(), [&](std::string_view arg) {
    return arg == kOption || arg.starts_with(std::string(kOption) + "=");
  });
  if (given != arguments.end()) {
    const bool joined = given->size() > kOption.size();
    if (!joined && given + 1 != arguments.end()) named = *(given + 1);
    if (joined) named = given->substr(kOption.size() + 1);
    // Catches --pack as the last argument as well as an empty --pack=, so the erase below has two
    // elements to remove when the name stands apart.
    if (named.empty()) {
      std::cerr << tool << ": --pack needs a file\n";
      return std::nullopt;
    }
    arguments.erase(given, given + (joined ? 1 : 2));
  }
  if (named.empty() && data::BuiltInSheet() == nullptr) {
    std::cerr << tool << ": this build has no pack of its own; --pack FILE names one\n";
    return std::nullopt;
  }
  auto found = platform::FindPack({std::string(tool), {}, named, data::BuiltInSheet()});
  if (platform::ShownPack* shown = std::get_if<platform::ShownPack>(&found))
    return std::move(*shown);
  std::cerr << tool << ": " << std::get<std::string>(found) << '\n';
  return std::nullopt;
}

}  // namespace tools
