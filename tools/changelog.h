#pragma once
// CHANGELOG.md as the Debian package carries it: each "## <version> - <YYYY-MM-DD>"
// section with its "- " items becomes one entry of Debian's changelog format.

#include <optional>
#include <string>
#include <string_view>

namespace tools {

struct DebianChangelog {
  std::string text;
  std::optional<std::string> error;  // "line N: what"
};

// `package` names the package and `maintainer` ("Name <address>") signs each entry.
DebianChangelog MakeDebianChangelog(std::string_view markdown, std::string_view package,
                                    std::string_view maintainer);

}  // namespace tools
