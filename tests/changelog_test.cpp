// CHANGELOG.md as the package's changelog.gz: Debian's format, and the project's own file.

#include "tools/changelog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr char kMaintainer[] = "party project <party@example.org>";

// The first item spans two Markdown lines; the expected text joins them and wraps afresh. Its
// first line is 73 columns wide, and adding the next word would make 82. Words before the first
// version heading leave no trace.
TEST(Changelog, EachVersionBecomesADebianEntry) {
  const tools::DebianChangelog changelog = tools::MakeDebianChangelog(
      "# Changelog\n\nSome words.\n\n## 1.2.0 - 2026-12-24\n\n- New: one thing, told at some "
      "length "
      "so that it needs\n  a second line in Debian's changelog as well.\n- Another.\n\n"
      "## 1.0.0 - 2024-02-29\n\n- The first.\n",
      "party", kMaintainer);
  // The message dereferences the error just when the assertion fails, which is when it holds a
  // value.
  ASSERT_FALSE(changelog.error) << *changelog.error;
  EXPECT_EQ(changelog.text,
            "party (1.2.0) unstable; urgency=medium\n\n"
            "  * New: one thing, told at some length so that it needs a second line in\n"
            "    Debian's changelog as well.\n"
            "  * Another.\n\n"
            " -- party project <party@example.org>  Thu, 24 Dec 2026 00:00:00 +0000\n\n"
            "party (1.0.0) unstable; urgency=medium\n\n"
            "  * The first.\n\n"
            " -- party project <party@example.org>  Thu, 29 Feb 2024 00:00:00 +0000\n");
}

// Line numbers count from 1. A text without a version has no line to blame, so its message names
// none.
TEST(Changelog, NamesTheLineOfAFault) {
  struct Case {
    const char* markdown;
    const char* error;
  };
  for (const Case& fault : {
           // The date has the right shape but no such day exists, while 29 February 2024 above is
           // a leap day and passes.
           Case{"## 1.0.0 - 2026-02-30\n- x\n",
                "line 1: a version is \"## <version> - <YYYY-MM-DD>\""},
           Case{"## 1.0.0\n- x\n", "line 1: a version is \"## <version> - <YYYY-MM-DD>\""},
           Case{"## 1.0.0 - 2026-01-01\nloose words\n",
                "line 2: after a version, only \"- \" items and their indented lines"},
           Case{"# Changelog\n", "no version in the changelog"},
       }) {
    EXPECT_EQ(tools::MakeDebianChangelog(fault.markdown, "p", kMaintainer).error, fault.error)
        << fault.markdown;
  }
}

TEST(Changelog, TheProjectsChangelogStartsWithThisVersion) {
  std::ifstream in(WPINFO_SOURCE_DIR "/CHANGELOG.md");
  const std::string markdown{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const tools::DebianChangelog changelog =
      tools::MakeDebianChangelog(markdown, "wpinfo", kMaintainer);
  ASSERT_FALSE(changelog.error) << *changelog.error;
  // Adjacent literals are joined here, so WPINFO_VERSION must be a string literal.
  EXPECT_TRUE(changelog.text.starts_with("wpinfo (" WPINFO_VERSION ") "))
      << "CHANGELOG.md's newest version is not the build's";
  // The width limit covers headings, items and signature lines alike: 79 columns at most.
  std::istringstream lines(changelog.text);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
