// The calendar file (text/calendar.h): the second pack's timetable as Debian's
// python3-icalendar reads it, against instants worked out by hand from Europe/Berlin's
// rules, and the file's lines as RFC 5545 lays them out.

#include "text/calendar.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <variant>

#include "data/pack_file.h"
#include "support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// Passed in as the current time, so the stamp of each event is fixed and the expected text does
// not depend on the day of the run.
constexpr std::int64_t kNow = 1798961400;  // 2027-01-03 07:30:00 UTC

data::Sheet SecondPack() {
  const auto bytes =
      testing_support::ReadBytes(fs::path(WPINFO_SECOND_PACK_OUTPUT) / "pixelsommer.wpk");
  // The result is a variant. If it holds anything but a sheet, std::get throws and the calling
  // test fails.
  const auto read = data::ReadPackFile(*bytes);
  return std::get<data::Sheet>(read);
}

// Opened as binary so that the bytes are compared unchanged. A file that can't be opened gives an
// empty string, which then fails the comparison with the expected events.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UID, start, end, summary, location, categories, stamp: as python3-icalendar reads them.
constexpr const char* kSecondPacksEvents =
    "PRODID\t-//wpinfo//pixelsommer//EN\tVERSION\t2.0\n"
    "20271029-einlass@pixelsommer\t2027-10-29T08:00:00Z\t2027-10-29T14:00:00Z\tEinlass\tFoyer\t"
    "info\t2027-01-03T07:30:00Z\n"
    "20271029-wild@pixelsommer\t2027-10-29T14:00:00Z\t2027-10-29T15:00:00Z\tWild\tBühne 1\t"
    "compo\t2027-01-03T07:30:00Z\n"
    "eroeffnung@pixelsommer\t2027-10-29T16:00:00Z\t2027-10-29T16:30:00Z\tEröffnung\tGroßer "
    "Saal\tceremony\t2027-01-03T07:30:00Z\n"
    "20271030-abgabeschluss-pixelkunst-wild-textkunst@pixelsommer\t2027-10-30T07:30:00Z\t"
    "2027-10-30T08:00:00Z\tAbgabeschluss: Pixelkunst, Wild; Textkunst\tOrgabüro\tdeadline\t"
    "2027-01-03T07:30:00Z\n"
    "20271030-pixelkunst@pixelsommer\t2027-10-30T08:00:00Z\t2027-10-30T09:00:00Z\tPixelkunst\t"
    "Bühne 2\tcompo\t2027-01-03T07:30:00Z\n"
    "20271030-mittagessen@pixelsommer\t2027-10-30T10:30:00Z\t2027-10-30T12:00:00Z\tMittagessen\t"
    "Kantine\tfood\t2027-01-03T07:30:00Z\n"
    "20271030-vortrag-größte-bitmaps-über-die-kürzesten-kabel@pixelsommer\t"
    "2027-10-30T12:00:00Z\t2027-10-30T13:00:00Z\tVortrag: Größte Bitmaps über die kürzesten "
    "Kabel\tBühne 1\ttalk\t2027-01-03T07:30:00Z\n"
    "20271030-demo@pixelsommer\t2027-10-30T20:00:00Z\t2027-10-30T21:00:00Z\tDemo\tBühne 2\t"
    "compo\t2027-01-03T07:30:00Z\n"
    // Across the night the clocks go back: 23:30 summer time to 04:00 winter time.
    "20271030-nachtkino@pixelsommer\t2027-10-30T21:30:00Z\t2027-10-31T03:00:00Z\tNachtkino\t"
    "Großer Saal\tfilm\t2027-01-03T07:30:00Z\n"
    "20271031-mitternachtsimbiss@pixelsommer\t2027-10-30T23:30:00Z\t2027-10-31T02:00:00Z\t"
    "Mitternachtsimbiss\tKantine\tfood\t2027-01-03T07:30:00Z\n"
    "20271031-frühaufsteher-kaffee@pixelsommer\t2027-10-31T02:00:00Z\t2027-10-31T11:00:00Z\t"
    "Frühaufsteher-Kaffee\tFoyer\tfood\t2027-01-03T07:30:00Z\n"
    "siegerehrung@pixelsommer\t2027-10-31T11:00:00Z\t2027-10-31T12:00:00Z\tSiegerehrung\t"
    "Großer Saal\tceremony\t2027-01-03T07:30:00Z\n"
    "20271031-pixelkunst@pixelsommer\t2027-10-31T22:00:00Z\t2027-10-31T23:00:00Z\tPixelkunst\t"
    "Bühne 3\tcompo\t2027-01-03T07:30:00Z\n";

TEST(CalendarFile, TheSecondPacksEventsReadBackInACalendarProgramAtTheirInstants) {
  // Tries the import first, so that a machine without the module skips the test instead of failing
  // it.
  if (std::system("/usr/bin/python3 -c 'import icalendar' 2>/dev/null") != 0)
    GTEST_SKIP() << "no python3-icalendar for /usr/bin/python3 (Debian: python3-icalendar)";
  // The process number keeps test runs at the same time from sharing, and removing, one folder.
  const fs::path folder =
      fs::path(::testing::TempDir()) / ("wpinfo_calendar_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string calendar = text::CalendarFile(SecondPack(), kNow);
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // script opens the file.
  std::ofstream(folder / "pixelsommer.ics", std::ios::binary) << calendar;
  const std::string command = "/usr/bin/python3 " WPINFO_SOURCE_DIR "/tests/calendar_events.py " +
                              (folder / "pixelsommer.ics").string() + " >" +
                              (folder / "events.txt").string();
  // A failure here does not end the test, so the folder is still removed below.
  EXPECT_EQ(std::system(command.c_str()), 0);
  // The midnight snack shows the clock change: 01:30 summer time is 23:30 UTC and 03:00 winter
  // time is 02:00 UTC, so it lasts two and a half hours, not one and a half.
  EXPECT_EQ(Read(folder / "events.txt"), kSecondPacksEvents);
  fs::remove_all(folder);
}

// Each line ends in CR LF and has at most 75 octets; a folded one goes on after a space,
// never inside a letter's UTF-8.
TEST(CalendarFile, LinesAreFoldedAtSeventyFiveOctetsBetweenLetters) {
  const std::string calendar = text::CalendarFile(SecondPack(), kNow);
  std::size_t folded = 0;
  for (std::size_t start = 0; start < calendar.size();) {
    const std::size_t end = calendar.find("\r\n", start);
    // Has to stop the test: with no line end found, end + 2 would wrap round to 1 and the loop
    // would start over without end.
    ASSERT_NE(end, std::string::npos) << "the last line ends in CR LF";
    const std::string line = calendar.substr(start, end - start);
    // The limit leaves out the CR LF but counts the space that begins a folded line.
    EXPECT_LE(line.size(), 75u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    if (line.starts_with(' ')) {
      ++folded;
      // Bytes of the form 10xxxxxx continue a UTF-8 letter. The letter ö is C3 B6, so a fold
      // between its bytes would put B6 here, and B6 & 0xC0 is 0x80.
      EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
    }
    start = end + 2;
  }
  // Without a folded line the check between letters would never have run. The talk's uid line,
  // with UID: in front, takes 76 octets, one over the limit.
  EXPECT_GE(folded, 1u) << "the long uid is folded";
  EXPECT_TRUE(calendar.starts_with("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n"));
  EXPECT_TRUE(calendar.ends_with("END:VCALENDAR\r\n"));
}

TEST(CalendarFile, EscapesTextAsRfc5545Says) {
  const std::string calendar = text::CalendarFile(SecondPack(), kNow);
  // The comma and the semicolon each get a backslash, while the colon stays as it is. The closing
  // CR LF makes sure that nothing follows the title.
  EXPECT_NE(calendar.find("SUMMARY:Abgabeschluss: Pixelkunst\\, Wild\\; Textkunst\r\n"),
            std::string::npos);
}

struct Civil {
  std::int64_t seconds;
  text::CivilTime time;
};

TEST(CalendarFile, CivilTimesOfInstants) {
  // The instant -1 needs rounding down: dividing towards zero would put it in 1970. The year 2000
  // has a leap day because it divides by 400. 1824951600 is the end of the night cinema, 04:00 in
  // Berlin but 03:00 here, so the result is in UTC.
  const Civil kCivil[] = {
      {0, {1970, 1, 1, 0, 0, 0}},
      {-1, {1969, 12, 31, 23, 59, 59}},
      {951827696, {2000, 2, 29, 12, 34, 56}},
      {1824951600, {2027, 10, 31, 3, 0, 0}},
      {4102444799, {2099, 12, 31, 23, 59, 59}},
  };
  for (const Civil& civil : kCivil) {
    const text::CivilTime time = text::CivilOf(civil.seconds);
    EXPECT_EQ(time.year, civil.time.year) << civil.seconds;
    EXPECT_EQ(time.month, civil.time.month) << civil.seconds;
    EXPECT_EQ(time.day, civil.time.day) << civil.seconds;
    EXPECT_EQ(time.hour, civil.time.hour) << civil.seconds;
    EXPECT_EQ(time.minute, civil.time.minute) << civil.seconds;
    EXPECT_EQ(time.second, civil.time.second) << civil.seconds;
  }
}

}  // namespace
