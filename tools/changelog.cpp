/*
 * Turns a Markdown changelog into Debian's format in two passes. The first reads line by line into
 * a list of entries, attaching items and their continuation lines to the latest version, and
 * returns at the first malformed line. The second writes the entries in their original order,
 * wrapping the items, so an error in a line never comes with partial text.
 */
#include "tools/changelog.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

namespace tools {
namespace {

constexpr std::size_t kWidth = 79;  // Debian's tools keep changelog lines under 80 columns
constexpr std::string_view kVersionStart = "## ";
constexpr std::string_view kItemStart = "- ";
constexpr std::string_view kContinuation = "  ";
// Sunday comes first because weekday::c_encoding() counts from Sunday as 0.
constexpr std::string_view kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Entry {
  std::string version;
  std::string date;  // as Debian writes it
  std::vector<std::string> items;
};

// "2026-12-24" as "Thu, 24 Dec 2026 00:00:00 +0000"; nullopt for no such day.
std::optional<std::string> DebianDate(std::string_view iso) {
  unsigned year = 0, month = 0, day = 0;
  char end = 0;
  // The closing %c matches only if something follows the day, so a result of 3 means that the date
  // ends there; "2026-12-24x" gives 4 and is refused, as is a trailing carriage return.
  if (std::sscanf(std::string(iso).c_str(), "%4u-%2u-%2u%c", &year, &month, &day, &end) != 3) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)),
                                         std::chrono::month(month), std::chrono::day(day)};
  // This has to precede the name lookup: month 13 would index past kMonthNames. It also refuses
  // days such as 30 February.
  if (!date.ok()) return std::nullopt;
  const std::chrono::weekday weekday{std::chrono::sys_days(date)};
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02u %s %04u 00:00:00 +0000",
                std::string(kDayNames[weekday.c_encoding()]).c_str(), day,
                std::string(kMonthNames[month - 1]).c_str(), year);
  return text;
}

// "  * " and the item's words, wrapped with four spaces before each further line.
std::string DebianItem(const std::string& item) {
  std::string out = "  *";
  std::size_t column = out.size();
  std::istringstream words(item);
  std::string word;
  while (words >> word) {
    // The 1 is the space before the word. At column 70 a word of 8 bytes ends at 79 and stays; one
    // of 9 moves to the next line. Words are never split.
    if (column + 1 + word.size() > kWidth) {
      // Three spaces here, as the word brings the fourth.
      out += "\n   ";
      column = 3;
    }
    out += ' ' + word;
    column += 1 + word.size();
  }
  return out + "\n";
}

}  // namespace

DebianChangelog MakeDebianChangelog(std::string_view markdown, std::string_view package,
                                    std::string_view maintainer) {
  std::vector<Entry> entries;
  std::istringstream lines{std::string(markdown)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const auto fail = [&](const std::string& what) {
      return DebianChangelog{{}, "line " + std::to_string(number) + ": " + what};
    };
    if (line.starts_with(kVersionStart)) {
      const std::string heading = line.substr(kVersionStart.size());
      // The first " - " divides the heading, so a version cannot contain one itself.
      const auto dash = heading.find(" - ");
      const auto date =
          dash == std::string::npos ? std::nullopt : DebianDate(heading.substr(dash + 3));
      if (!date) return fail("a version is \"## <version> - <YYYY-MM-DD>\"");
      entries.push_back({heading.substr(0, dash), *date, {}});
    } else if (line.starts_with(kItemStart)) {
      if (entries.empty()) return fail("an item before any version");
      entries.back().items.push_back(line.substr(kItemStart.size()));
    } else if (line.starts_with(kContinuation) && !entries.empty() &&
               !entries.back().items.empty()) {
      // Extra indentation left in the joined text disappears when DebianItem splits it into words.
      entries.back().items.back() += " " + line.substr(kContinuation.size());
    } else if (!entries.empty() && !line.empty()) {
      // Text ahead of the first version, such as a title, matches no branch and is skipped; blank
      // lines are skipped everywhere.
      return fail("after a version, only \"- \" items and their indented lines");
    }
  }
  DebianChangelog changelog;
  for (const Entry& entry : entries) {
    changelog.text +=
        std::string(package) + " (" + entry.version + ") unstable; urgency=medium\n\n";
    for (const std::string& item : entry.items) changelog.text += DebianItem(item);
    // Debian's format requires exactly two spaces between the maintainer and the date.
    changelog.text += "\n -- " + std::string(maintainer) + "  " + entry.date + "\n\n";
  }
  if (entries.empty()) changelog.error = "no version in the changelog";
  if (!changelog.text.empty()) changelog.text.pop_back();  // no blank line at the end
  return changelog;
}

}  // namespace tools
