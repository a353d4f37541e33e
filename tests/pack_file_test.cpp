// The pack file (data/pack_file.h): the second pack through the kit and back, and files
// made here byte by byte as the layout says, whole or damaged, through the real reader.

#include "data/pack_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "data/blocks.h"
#include "data/codepage.h"
#include "kit/build_files.h"
#include "kit/pack.h"
#include "platform/pc.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as they are, with no length and no closing zero, so a text with UTF-8
// letters has more bytes than letters.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Appends the low `bytes` bytes of `value`, the lowest first: Le(out, 250, 2) adds 0xFA, 0x00.
// `bytes` may not pass 4, since shifting a 32-bit value by 32 or more is undefined; Le64 therefore
// goes through here twice.
void Le(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Puts one length byte before the text: "Bye" becomes 3, 'B', 'y', 'e'. A text of more than 255
// bytes would get a length cut to its low byte, so callers have to stay below that.
Bytes Counted(std::string_view text) {
  Bytes out = Of(text);
  out.insert(out.begin(), static_cast<std::uint8_t>(text.size()));
  return out;
}

// The page's words: the first `words`, the rest empty, each after its u16 length.
Bytes PageWords(const std::vector<std::string>& words) {
  // The loop runs over kPageWordCount and not over `words`, so a short list still gives a complete
  // section. PageWords({"a"}) starts 1, 0, 'a' and goes on with two zero bytes for each further
  // word.
  Bytes out;
  for (std::size_t word = 0; word < data::kPageWordCount; ++word) {
    const std::string text = word < words.size() ? words[word] : "";
    // The length counts bytes, not letters: 240 letters of four bytes each make 960, which one
    // byte could not hold.
    Le(out, static_cast<std::uint32_t>(text.size()), 2);
    out.insert(out.end(), text.begin(), text.end());
  }
  return out;
}

// A pack file put together here, not by the writer: zlib's CRC-32 closes it.
struct Section {
  // Build writes the tag raw and without a length, so it has to be four characters for the
  // section's head to have its right size.
  std::string tag;
  Bytes body;
  std::optional<std::uint32_t> length;  // what its head says, when it lies
};
// The defaults and a list of sections make a valid file. Tests change a field or a body first and
// call Build last; lengths and checksum are worked out then, so a changed body does not also give
// a wrong length or checksum, and the reader gets as far as the fault meant.
struct FileParts {
  std::string magic = "WPINFOPK";
  std::uint16_t version = 1;
  std::uint16_t flags = 0;
  std::vector<Section> sections;
  // Stands in for the whole length in the file's head when set; when empty, Build writes the true
  // size.
  std::optional<std::uint32_t> length;
  bool wrong_checksum = false;

  // Finds the first section with this tag and hands it out for changing in place. A tag that is
  // not there throws, so a misspelt one fails the test. The reference points into `sections` and
  // does not outlast an insertion or removal there.
  Section& operator[](std::string_view tag) {
    for (Section& section : sections) {
      if (section.tag == tag) return section;
    }
    throw std::out_of_range(std::string(tag));
  }
  void Remove(std::string_view tag) {
    // Takes out whatever carries the tag, repeated sections too; a tag that is absent changes
    // nothing.
    std::erase_if(sections, [&](auto& s) { return s.tag == tag; });
  }

  // Lays out a 16-byte head (magic 8, version 2, flags 2, whole length 4), then tag, length and
  // body of each section, then the checksum. The order of the last steps matters: the length is
  // filled in before the checksum is taken over it.
  Bytes Build() const {
    Bytes out = Of(magic);
    Le(out, version, 2);
    Le(out, flags, 2);
    // Holds the place of the whole length, which is not known until the sections are written.
    Le(out, 0, 4);
    for (const Section& section : sections) {
      const Bytes tag = Of(section.tag);
      out.insert(out.end(), tag.begin(), tag.end());
      // A false length changes the section's head alone; the body still goes out whole behind it.
      Le(out, section.length.value_or(static_cast<std::uint32_t>(section.body.size())), 4);
      out.insert(out.end(), section.body.begin(), section.body.end());
    }
    // The 4 is for the checksum, not yet appended but part of the length. With no sections this
    // gives 16 + 4 = 20.
    const auto whole = length.value_or(static_cast<std::uint32_t>(out.size() + 4));
    // Offset 12 is 8 + 2 + 2, and so holds as long as the magic has eight characters; the wrong
    // magic in the table below has eight too.
    for (std::size_t i = 0; i < 4; ++i) out[12 + i] = static_cast<std::uint8_t>(whole >> (8 * i));
    // Covers everything written so far, false lengths included. A file with a false length
    // therefore has a matching checksum, and the reader has to find the length itself.
    const auto crc =
        static_cast<std::uint32_t>(::crc32(0, out.data(), static_cast<uInt>(out.size())));
    // Flipping one bit gives a value sure to differ from the right one, whatever the contents.
    Le(out, wrong_checksum ? crc ^ 1 : crc, 4);
    return out;
  }
};

// A small pack: two lines, a plain banner, a made-up font, code page 852, two credits.
constexpr std::string_view kTitle = "Party 2027 \u2013 Info";
// Two full lines of 80 columns: 5 letters and 75 spaces, then 80 signs. The text has no line ends;
// its line count comes from its size, 160 / 80 = 2.
const std::string kLines = std::string("Hello") + std::string(75, ' ') + std::string(80, '#');

FileParts SmallParts() {
  FileParts parts;
  Bytes font(platform::pc::kFontBytes);
  // Counting modulo 251 keeps the pattern out of step with blocks of 256: byte 300 is 49, while
  // byte 44, 256 earlier, is 44. A font read from such a wrong place would show.
  for (std::size_t i = 0; i < font.size(); ++i) font[i] = static_cast<std::uint8_t>(i % 251);
  Bytes code_page;
  // Four bytes for each of 256 codes, 1024 in all, so the letter of code c starts at byte 4 * c.
  for (const char32_t letter : data::kCp852) Le(code_page, letter, 4);
  Bytes texts;
  for (std::size_t id = 0; id < data::kTextCount; ++id) {
    // The number in the text makes the texts differ, so two that changed places would not compare
    // equal.
    const Bytes text = Counted("t" + std::to_string(id));
    texts.insert(texts.end(), text.begin(), text.end());
  }
  // Round brackets matter: this is one byte of value 2, the number of lines. In braces it would be
  // the two bytes 1 and 2.
  Bytes credits(1, 2);
  for (std::string_view line : {"Code: A", "Music: B"}) {
    const Bytes counted = Counted(line);
    credits.insert(credits.end(), counted.begin(), counted.end());
  }
  Bytes venue;
  // The venue is three bytes: the pace in milliseconds as a u16, then the sound device.
  Le(venue, 250, 2);
  venue.push_back(platform::pc::kCovox);
  // The order counts for the tests that compare the writer's bytes with these, even though the
  // reader also takes a file with its first and last sections swapped. The empty third member
  // leaves the true length in place.
  parts.sections = {
      {"NAME", Of("party"), {}},
      {"TITL", Of(kTitle), {}},
      {"VERS", Of("1.0"), {}},
      {"TEXT", Of(kLines), {}},
      {"BANR", Bytes(560, 'B'), {}},
      {"BCOL", {}, {}},
      {"FONT", font, {}},
      {"CPAG", code_page, {}},
      {"ITXT", texts, {}},
      {"CRED", credits, {}},
      {"VENU", venue, {}},
      {"REJE", Of("No 286 \u2013 sorry"), {}},
      {"CLOS", Of("Bye"), {}},
      {"AGAN", {}, {}},
      {"LANG", Of("en-GB"), {}},
      {"DESC", Of("All about the party \u2013 in one file"), {}},
      {"MANT", Of("Orga <orga@party.example>"), {}},
      {"DATE", Of("2027-07-01"), {}},
      {"AUTH", {}, {}},
      {"LTXT", Of("CC-BY-4.0 Orga"), {}},
      {"LBAN", Of("CC0-1.0 Orga"), {}},
      {"LMUS", Of("MIT Orga"), {}},
      {"PAGW", PageWords({"Loading \u2026", "No script"}), {}},
  };
  return parts;
}

// Splits the value because Le takes 32 bits: low half first, then the high half. Going through
// unsigned before the shift keeps the bit pattern of a negative time.
void Le64(Bytes& out, std::int64_t value) {
  Le(out, static_cast<std::uint32_t>(value), 4);
  Le(out, static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) >> 32), 4);
}

// One event of a timetable's section, as the layout says.
struct EventParts {
  std::int64_t start_s = 1824919200;  // 2027-10-30 18:00 UTC
  // Two hours after the start. A row that moves the start past this has to move the end as well,
  // or the event would end before it begins.
  std::int64_t end_s = 1824926400;
  // Two hours ahead of UTC, which is Berlin's summer time and still in force that evening; the
  // clocks go back the next morning.
  std::int32_t offset_s = 7200;
  std::string title = "Demo", place = "Saal", kind = "compo", uid = "demo@party";
};
// Writes the zone, the u16 of soon_minutes, the u16 count and then the events. A `count` given by
// the caller goes into the file unchecked, so it can disagree with the events that follow; without
// one the true number is written.
Bytes TimetableBody(const std::vector<EventParts>& events, std::string_view zone = "Europe/Berlin",
                    std::uint16_t soon_minutes = 10,
                    std::optional<std::uint16_t> count = std::nullopt) {
  Bytes body = Counted(zone);
  Le(body, soon_minutes, 2);
  Le(body, count.value_or(static_cast<std::uint16_t>(events.size())), 2);
  // An event is 20 fixed bytes, 8 + 8 + 4, and four counted texts. The default one takes 47: 20,
  // then 5, 5, 6 and 11.
  for (const EventParts& event : events) {
    Le64(body, event.start_s);
    Le64(body, event.end_s);
    Le(body, static_cast<std::uint32_t>(event.offset_s), 4);
    // The order of these four is the file's order. An empty text still takes its zero length byte.
    for (const std::string* text : {&event.title, &event.place, &event.kind, &event.uid}) {
      const Bytes counted = Counted(*text);
      body.insert(body.end(), counted.begin(), counted.end());
    }
  }
  return body;
}
// The small pack with a timetable of one event, changed by `change`.
void WithEvent(FileParts& parts, void (*change)(EventParts&)) {
  // `change` is a plain function pointer, so the lambdas passed in cannot capture anything.
  EventParts event;
  change(event);
  // Goes in as the last section, beside one that may be there already; the row for a repeated
  // timetable builds on its presence.
  parts.sections.push_back({"tmtb", TimetableBody({event}), {}});
}

// Gives the reader's message, or an empty string when a sheet was read. A damaged file that is
// wrongly taken then fails the search for the expected words.
std::string FaultOf(const Bytes& bytes) {
  const auto read = data::ReadPackFile(bytes);
  return std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "";
}

TEST(PackFile, ASmallFileReadsAsLaidOutAndTheWriterWritesItsVeryBytes) {
  const Bytes file = SmallParts().Build();
  const auto read = data::ReadPackFile(file);
  // The streamed message is evaluated on failure alone. Otherwise std::get would throw here, since
  // the variant then holds a sheet and no string.
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
  const data::Sheet& sheet = std::get<data::Sheet>(read);
  EXPECT_EQ(sheet.name, "party");
  EXPECT_EQ(sheet.title, kTitle);
  EXPECT_EQ(sheet.version, "1.0");
  EXPECT_EQ(sheet.text, Of(kLines));
  EXPECT_EQ(sheet.LineCount(), 2u);
  EXPECT_EQ(sheet.banner[559], 'B');
  EXPECT_TRUE(sheet.banner_colours.empty());
  EXPECT_EQ(sheet.font[300], 300 % 251);
  EXPECT_EQ(sheet.code_page, data::kCp852);
  EXPECT_EQ(sheet.texts[11], Of("t11"));
  ASSERT_EQ(sheet.credits.size(), 2u);
  EXPECT_EQ(sheet.credits[1], Of("Music: B"));
  EXPECT_EQ(sheet.venue.pace_ms, 250);
  EXPECT_EQ(sheet.venue.default_device, platform::pc::kCovox);
  EXPECT_EQ(sheet.rejection, "No 286 \u2013 sorry");
  EXPECT_EQ(sheet.closing, "Bye");
  EXPECT_EQ(sheet.again, "");
  EXPECT_EQ(sheet.language, "en-GB");
  EXPECT_EQ(sheet.description, "All about the party \u2013 in one file");
  EXPECT_EQ(sheet.maintainer, "Orga <orga@party.example>");
  EXPECT_EQ(sheet.date, "2027-07-01");
  EXPECT_EQ(sheet.authors, "");
  EXPECT_EQ(sheet.text_licence, "CC-BY-4.0 Orga");
  EXPECT_EQ(sheet.banner_licence, "CC0-1.0 Orga");
  EXPECT_EQ(sheet.music_licence, "MIT Orga");
  EXPECT_EQ(sheet.page_words[0], "Loading \u2026");
  EXPECT_EQ(sheet.page_words[1], "No script");
  // PageWords was given two words, so this one was written as a bare zero length.
  EXPECT_EQ(sheet.page_words[17], "");
  // Compares with bytes the writer had no part in. A round trip alone would not show a mistake
  // that reader and writer share; this also fixes the order of the sections.
  EXPECT_EQ(data::WritePackFile(sheet), file);
}

TEST(PackFile, ATimetableReadsAsLaidOutAndTheWriterWritesItsVeryBytes) {
  FileParts parts = SmallParts();
  EventParts later;
  // Starts in the very second the first event ends, and leaves place and kind empty; both are
  // allowed.
  later.start_s = 1824926400;
  later.end_s = 1824930000;
  // A lone 0x94 is not valid UTF-8. It is taken because titles are kept as bytes and not held to
  // UTF-8, unlike the pack's own title.
  later.title = "Musik \x94";
  later.place = "";
  later.kind = "";
  later.uid = "20271030-m\u00fcsik@party";
  // Appended last, where the writer must put it too for the comparison at the end to hold.
  parts.sections.push_back({"tmtb", TimetableBody({EventParts{}, later}, "Europe/Berlin", 15), {}});
  const Bytes file = parts.Build();
  const auto read = data::ReadPackFile(file);
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
  const data::Timetable& timetable = std::get<data::Sheet>(read).timetable;
  EXPECT_EQ(timetable.zone, "Europe/Berlin");
  EXPECT_EQ(timetable.soon_minutes, 15);
  ASSERT_EQ(timetable.events.size(), 2u);
  EXPECT_EQ(timetable.events[0].start_s, 1824919200);
  EXPECT_EQ(timetable.events[0].end_s, 1824926400);
  EXPECT_EQ(timetable.events[0].party_offset_s, 7200);
  EXPECT_EQ(timetable.events[0].title, Of("Demo"));
  EXPECT_EQ(timetable.events[0].place, Of("Saal"));
  EXPECT_EQ(timetable.events[0].kind, "compo");
  EXPECT_EQ(timetable.events[0].uid, "demo@party");
  EXPECT_EQ(timetable.events[1].title, Of("Musik \x94"));
  EXPECT_TRUE(timetable.events[1].place.empty());
  EXPECT_EQ(timetable.events[1].uid, "20271030-m\u00fcsik@party");
  EXPECT_EQ(data::WritePackFile(std::get<data::Sheet>(read)), file);
}

TEST(PackFile, ASheetWithoutATimetableIsWrittenWithoutItsSection) {
  const auto read = data::ReadPackFile(SmallParts().Build());
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(read));
  // A missing section shows as an empty list of events. The writer must not turn that into a
  // section with none, because the reader refuses a timetable of 0 events.
  EXPECT_TRUE(std::get<data::Sheet>(read).timetable.events.empty());
  const Bytes written = data::WritePackFile(std::get<data::Sheet>(read));
  EXPECT_EQ(std::search(written.begin(), written.end(), std::begin("tmtb"), std::end("tmtb") - 1),
            written.end());
}

// The second pack as the converter makes it, and back from its pack file.
TEST(PackFile, TheSecondPackComesBackFieldForField) {
  kit::Faults faults;
  const kit::ConvertedPack pack =
      kit::ReadPack(std::filesystem::path(WPINFO_SOURCE_DIR) / "tests/second_pack", faults);
  // Stops here if the converter complained, so that the comparisons below do not run on a pack
  // with faults.
  ASSERT_TRUE(faults.empty());
  // The whole way of a real pack: converted, made into a sheet, written to bytes and read back.
  // The comparisons with `pack` check that nothing was lost between; those with fixed texts check
  // the converter as well.
  const auto read = data::ReadPackFile(data::WritePackFile(kit::SheetOf(pack)));
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
  const data::Sheet& sheet = std::get<data::Sheet>(read);
  EXPECT_EQ(sheet.name, "pixelsommer");
  EXPECT_EQ(sheet.title, "Pixelsommer 2027 \u2013 Infos");
  EXPECT_EQ(sheet.version, "2027.1");
  EXPECT_EQ(sheet.LineCount(), 1234u);
  EXPECT_EQ(sheet.text, pack.text);
  EXPECT_EQ(sheet.banner, pack.banner);
  // Has to stop the test when there are no colours, because the next line dereferences the
  // optional.
  ASSERT_TRUE(pack.banner_colours);
  EXPECT_EQ(sheet.banner_colours, Bytes(pack.banner_colours->begin(), pack.banner_colours->end()));
  // cp437 without a font of its own: the ROM's.
  const auto rom = data::RomFont();
  // This form of std::equal goes by the ROM font's length, so the sheet's font has to be at least
  // as long.
  EXPECT_TRUE(std::equal(rom.begin(), rom.end(), sheet.font.begin()));
  EXPECT_EQ(sheet.code_page, data::kCp437);
  EXPECT_EQ(sheet.texts[static_cast<std::size_t>(data::TextId::kInformationTitle)], Of("Hilfe"));
  EXPECT_EQ(sheet.texts, pack.texts);
  EXPECT_EQ(sheet.credits.size(), 3u);
  EXPECT_EQ(sheet.credits, pack.credits);
  EXPECT_EQ(sheet.venue.pace_ms, 250);
  EXPECT_EQ(sheet.venue.default_device, platform::pc::kCovox);
  EXPECT_EQ(sheet.rejection, "Dieser Rechner hat weder 286 noch VGA \u2013 schade!");
  EXPECT_EQ(sheet.closing, "Programm beendet. Bis zum Pixelsommer!");
  EXPECT_EQ(sheet.again, "Neu starten");
  EXPECT_EQ(sheet.language, "de");
  EXPECT_EQ(sheet.description, "Alles \u00fcber den Pixelsommer 2027, die Demoparty am Hafen");
  EXPECT_EQ(sheet.maintainer, "Pixelgruppe Hafenkinder <orga@pixelsommer.example>");
  EXPECT_EQ(sheet.date, "2027-07-01");
  EXPECT_EQ(sheet.authors, "Pixelgruppe Hafenkinder");
  EXPECT_EQ(sheet.text_licence, "CC-BY-4.0 Pixelgruppe Hafenkinder");
  EXPECT_EQ(sheet.banner_licence, "CC-BY-SA-4.0 Pixelgruppe Hafenkinder");
  EXPECT_EQ(sheet.music_licence, "CC0-1.0 Pixelgruppe Hafenkinder");
  EXPECT_EQ(sheet.timetable.zone, "Europe/Berlin");
  EXPECT_EQ(sheet.timetable.soon_minutes, 15);
  // Both sizes are asserted before the loop, since it indexes both lists up to 12.
  ASSERT_EQ(sheet.timetable.events.size(), 13u);
  ASSERT_EQ(pack.timetable.events.size(), 13u);
  for (std::size_t index = 0; index < 13; ++index) {
    const data::TimetableEvent& event = sheet.timetable.events[index];
    const data::TimetableEvent& converted = pack.timetable.events[index];
    EXPECT_EQ(event.start_s, converted.start_s);
    EXPECT_EQ(event.end_s, converted.end_s);
    EXPECT_EQ(event.party_offset_s, converted.party_offset_s);
    EXPECT_EQ(event.title, converted.title);
    EXPECT_EQ(event.place, converted.place);
    EXPECT_EQ(event.kind, converted.kind);
    EXPECT_EQ(event.uid, converted.uid);
  }
  EXPECT_EQ(sheet.page_words[static_cast<std::size_t>(data::PageWord::kKeyUp)], "hoch");
  EXPECT_EQ(sheet.page_words, pack.page_words);
}

// The longest text a pack may have, read back whole, and fast enough for every start.
TEST(PackFile, TheLongestTextReadsBackInMilliseconds) {
  FileParts parts = SmallParts();
  // The limit itself, 32767 lines of 80 columns or 2,621,360 bytes; the table below has the
  // refusal at one line more.
  parts["TEXT"].body.assign(data::kMostTextLines * data::kTextColumns, 'x');
  const Bytes file = parts.Build();
  // Starts at the largest duration, so the first run replaces it.
  auto fastest = std::chrono::steady_clock::duration::max();
  // The quickest of five runs is the one least disturbed by whatever else the machine was doing.
  for (int run = 0; run < 5; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto read = data::ReadPackFile(file);
    // The clock is read before the checks, so they do not count towards the time.
    fastest = std::min(fastest, std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
    ASSERT_EQ(std::get<data::Sheet>(read).LineCount(), data::kMostTextLines);
  }
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(fastest).count();
  // The time is recorded and printed, not asserted, so a slow or busy machine does not fail the
  // test.
  RecordProperty("fastest_read_us", static_cast<int>(us));
  std::printf("a %zu-byte pack file of %zu lines read in %lld us\n", file.size(),
              data::kMostTextLines, static_cast<long long>(us));
}

// Every cut of a small file is refused, as cut short once the magic is whole.
TEST(PackFile, EveryCutOfAFileIsRefused) {
  const Bytes file = SmallParts().Build();
  // Goes from the empty file to one byte short of the whole; the whole file is valid and left out.
  for (std::size_t size = 0; size < file.size(); ++size) {
    const std::string fault =
        FaultOf(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
    // Below 8 bytes the magic is incomplete. From there on the message must be about the cut, even
    // when just the checksum's last byte is gone, so the reader has to compare the length before
    // the checksum.
    if (size < 8) {
      EXPECT_EQ(fault, "not a pack file") << size;
    } else {
      EXPECT_NE(fault.find("cut short"), std::string::npos) << size << ": " << fault;
    }
  }
}

// One row of the table: `damage` is applied to a fresh small pack before it is built. `name`
// becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct Damage {
  const char* name;
  std::function<void(FileParts&)> damage;
  std::string_view word;  // in the reader's message; empty: the file is taken
};

std::string Repeat(std::string_view what, std::size_t times) {
  std::string text;
  for (std::size_t i = 0; i < times; ++i) text += what;
  return text;
}

// Overwrites one entry of the code page in place, low byte first: code 65 is bytes 260 to 263. The
// section keeps its size, so the letter is what is wrong.
void SetLetter(FileParts& parts, std::size_t code, std::uint32_t letter) {
  for (std::size_t i = 0; i < 4; ++i)
    parts["CPAG"].body[4 * code + i] = static_cast<std::uint8_t>(letter >> (8 * i));
}

// Rows with an empty word are the counterparts that must still be taken, such as a title of 80
// letters next to one of 81. They catch a check that has become too strict.
const Damage kDamages[] = {
    {"WrongMagic", [](FileParts& p) { p.magic = "WPINFOPX"; }, "not a pack file"},
    {"WrongVersion", [](FileParts& p) { p.version = 7; },
     "a pack file of version 7; this viewer reads version 1"},
    {"Flags", [](FileParts& p) { p.flags = 1; }, "flags"},
    {"WrongChecksum", [](FileParts& p) { p.wrong_checksum = true; }, "checksum"},
    {"WholeLengthTooLong", [](FileParts& p) { p.length = 1u << 20; }, "cut short"},
    {"WholeLengthTooShort", [](FileParts& p) { p.length = 100; }, "after its end"},
    {"SectionLengthPastTheEnd", [](FileParts& p) { p["CLOS"].length = 1000; }, "runs past"},
    {"SectionLengthHuge", [](FileParts& p) { p["NAME"].length = 0xFFFFFFFF; }, "runs past"},
    {"SectionLengthShort",
     [](FileParts& p) {
       // The next head would need eight bytes, tag and length, and finds one.
       p.sections.back().length = 0;  // the last: a byte is left before the checksum
       p.sections.back().body = Of("x");
     },
     "head is cut short"},
    {"TagNotLetters",
     [](FileParts& p) {
       p.sections.push_back({"ab1c", {}, {}});
     },
     "tag"},
    {"NeededSectionMissing", [](FileParts& p) { p.Remove("CRED"); }, "credits (CRED) is missing"},
    {"NeededSectionTwice", [](FileParts& p) { p.sections.push_back(p["NAME"]); }, "twice"},
    {"UnknownNeededSection",
     [](FileParts& p) {
       // An unknown tag in capitals refuses the file, and the message has to name it.
       p.sections.push_back({"TIME", Of("x"), {}});
     },
     "TIME"},
    {"UnknownSkippableSection",
     [](FileParts& p) {
       // An unknown tag in small letters is passed over. Standing in front, it also shows that the
       // name need not come first.
       p.sections.insert(p.sections.begin(), {"xtra", Of("09:00 demo"), {}});
     },
     ""},
    {"SectionsInAnotherOrder",
     [](FileParts& p) { std::swap(p.sections.front(), p.sections.back()); }, ""},
    {"TextOverTheLineLimit",
     [](FileParts& p) { p["TEXT"].body.assign((data::kMostTextLines + 1) * 80, 'x'); },
     "its text has 32768 lines; at most 32767"},
    {"TextNotWholeLines", [](FileParts& p) { p["TEXT"].body.push_back('x'); }, "whole number"},
    {"TextEmpty", [](FileParts& p) { p["TEXT"].body.clear(); }, "no line"},
    {"BannerShort", [](FileParts& p) { p["BANR"].body.pop_back(); }, "banner has 559"},
    {"BannerColoursNeitherNoneNorAll", [](FileParts& p) { p["BCOL"].body.assign(10, 7); },
     "colours"},
    {"FontShort", [](FileParts& p) { p["FONT"].body.pop_back(); }, "font"},
    {"CodePageShort", [](FileParts& p) { p["CPAG"].body.pop_back(); }, "code page has 1023"},
    {"CodePageControlCharacter", [](FileParts& p) { SetLetter(p, 65, 0x07); }, "U+0007"},
    {"CodePageC1Control", [](FileParts& p) { SetLetter(p, 200, 0x85); }, "U+0085"},
    {"CodePageDelete", [](FileParts& p) { SetLetter(p, 127, 0x7F); }, "U+007F"},
    {"CodePageNoLetterPastZero", [](FileParts& p) { SetLetter(p, 5, 0); }, "code 5"},
    {"CodePageSurrogate", [](FileParts& p) { SetLetter(p, 66, 0xD800); }, "U+D800"},
    {"CodePageBeyondUnicode", [](FileParts& p) { SetLetter(p, 67, 0x110000); }, "U+110000"},
    {"CodePageLetterAtZero", [](FileParts& p) { SetLetter(p, 0, 0x2400); }, ""},
    {"InterfaceTextOverItsColumns",
     [](FileParts& p) {
       Bytes texts = Counted("Status");
       const Bytes wide = Counted(std::string(41, 'i'));  // information_title: 40 columns
       texts.insert(texts.end(), wide.begin(), wide.end());
       // Ten zero lengths stand for texts 2 to 11, so the section is complete and the wide text is
       // its one fault.
       for (int id = 2; id < 12; ++id) texts.push_back(0);
       p["ITXT"].body = texts;
     },
     "\"information_title\" has 41 codes"},
    {"InterfaceTextsCutShort", [](FileParts& p) { p["ITXT"].body.pop_back(); }, "cut short"},
    {"InterfaceTextsWithBytesAfter", [](FileParts& p) { p["ITXT"].body.push_back(0); },
     "after the last"},
    {"CreditsOverTheirLines",
     [](FileParts& p) {
       // A count of 4 and four empty lines: well formed in itself, so the number of lines is what
       // gets refused.
       p["CRED"].body = {4, 0, 0, 0, 0};
     },
     "credits have 4 lines; at most 3"},
    {"CreditLineOverTheDialog",
     [](FileParts& p) {
       p["CRED"].body = Counted(std::string(41, 'c'));
       // The count goes in front of the line's own length byte, so the body starts 1, 41. The
       // message numbers lines from one.
       p["CRED"].body.insert(p["CRED"].body.begin(), 1);
     },
     "line 1 has 41 codes"},
    {"CreditsCutShort", [](FileParts& p) { p["CRED"].body.pop_back(); }, "cut short"},
    {"VenuePaceTooShort",
     [](FileParts& p) {
       p["VENU"].body = {9, 0, 1};
     },
     "pace of 9 ms"},
    {"VenuePaceTooLong",
     [](FileParts& p) {
       // Low byte first: 0xEA61 is 60001.
       p["VENU"].body = {0x61, 0xEA, 1};
     },
     "60001"},
    {"VenueUnknownDevice",
     [](FileParts& p) {
       p["VENU"].body = {250, 0, 3};
     },
     "device 3"},
    {"VenueSilence",
     [](FileParts& p) {
       // 255 is a device value the reader takes, although it refuses 3.
       p["VENU"].body = {250, 0, 255};
     },
     ""},
    {"VenueShort",
     [](FileParts& p) {
       p["VENU"].body = {250, 0};
     },
     "venue"},
    {"PagePauseTooShort",
     [](FileParts& p) {
       p.sections.push_back({"page", {0, 0}, {}});
     },
     "pause of 0 s"},
    {"PagePauseTooLong",
     [](FileParts& p) {
       // 0x0E11 is 3601, one second over an hour.
       p.sections.push_back({"page", {0x11, 0x0E}, {}});
     },
     "pause of 3601 s"},
    {"PageShort",
     [](FileParts& p) {
       p.sections.push_back({"page", {5}, {}});
     },
     "page"},
    {"PageTwice",
     [](FileParts& p) {
       p.sections.push_back({"page", {5, 0}, {}});
       p.sections.push_back({"page", {5, 0}, {}});
     },
     "twice"},
    {"PageAtOneSecond",
     [](FileParts& p) {
       p.sections.push_back({"page", {1, 0}, {}});
     },
     ""},
    {"NameBreakingTheRule", [](FileParts& p) { p["NAME"].body = Of("Party"); }, "its name is not"},
    {"NameTooLong", [](FileParts& p) { p["NAME"].body = Of(std::string(41, 'a')); }, "its name"},
    {"VersionNotAVersion", [](FileParts& p) { p["VERS"].body = Of("v1"); }, "version"},
    {"VersionEmpty", [](FileParts& p) { p["VERS"].body.clear(); }, ""},
    {"TitleBadUtf8",
     [](FileParts& p) {
       // 0xC3 opens a two-byte letter, but the bracket after it is no continuation byte.
       p["TITL"].body = {'P', 0xC3, '('};
     },
     "UTF-8"},
    {"TitleOverlongUtf8",
     [](FileParts& p) {
       // These two bytes would decode to a plain space, U+0020. UTF-8 allows the shortest form
       // alone, which here is one byte.
       p["TITL"].body = {'P', 0xC0, 0xA0};
     },
     "UTF-8"},
    {"TitleControlCharacter", [](FileParts& p) { p["TITL"].body = Of("a\tb"); }, "control"},
    {"TitleEmpty", [](FileParts& p) { p["TITL"].body.clear(); }, "title is empty"},
    {"TitleOverALine", [](FileParts& p) { p["TITL"].body = Of(Repeat("\u00e9", 81)); },
     "longer than 80"},
    {"TitleOfAWholeLine", [](FileParts& p) { p["TITL"].body = Of(Repeat("\u00e9", 80)); }, ""},
    {"RejectionBadUtf8", [](FileParts& p) { p["REJE"].body = {0xFF}; }, "rejection line"},
    {"DescriptionOverALine", [](FileParts& p) { p["DESC"].body = Of(std::string(81, 'd')); },
     "its description is longer than 80"},
    {"MaintainerBadUtf8",
     [](FileParts& p) {
       // The three-byte form of U+D800, a surrogate, which UTF-8 may not encode.
       p["MANT"].body = {0xED, 0xA0, 0x80};
     },
     "maintainer"},
    {"AboutSectionMissing", [](FileParts& p) { p.Remove("LMUS"); }, "music's licence (LMUS)"},
    {"AgainControlCharacter", [](FileParts& p) { p["AGAN"].body = Of("\x1b[2J"); }, "again"},
    {"PageWordsMissing", [](FileParts& p) { p.Remove("PAGW"); }, "page's words (PAGW)"},
    {"PageWordsCutShort", [](FileParts& p) { p["PAGW"].body.pop_back(); }, "cut short"},
    {"PageWordsWithBytesAfter", [](FileParts& p) { p["PAGW"].body.push_back(0); },
     "after the last"},
    {"PageWordLengthPastTheSection",
     [](FileParts& p) {
       // Claims 65535 bytes where one is left.
       p["PAGW"].body = {0xFF, 0xFF, 'a'};
     },
     "cut short"},
    {"PageWordOverItsLetters",
     [](FileParts& p) { p["PAGW"].body = PageWords({Repeat("\u00e9", 241)}); },
     "\"page_loading\" is longer than 240"},
    {"PageWordOfItsMostLetters",
     [](FileParts& p) { p["PAGW"].body = PageWords({Repeat("\U0001F600", 240)}); }, ""},
    {"PageWordBadUtf8",
     [](FileParts& p) {
       // The first word is good, so the message has to name the second.
       p["PAGW"].body = PageWords({"a", "b\xC3("});
     },
     "\"page_noscript\" is not valid UTF-8"},
    {"PageWordControlCharacter",
     [](FileParts& p) {
       p["PAGW"].body = PageWords({"a", "b", "c\nd"});
     },
     "\"page_file\" has a control character"},
    {"TimetableTaken", [](FileParts& p) { WithEvent(p, [](EventParts&) {}); }, ""},
    {"TimetableEmpty",
     [](FileParts& p) {
       // Not even the zone's length byte is there, so the reader must check for room before its
       // first read.
       p.sections.push_back({"tmtb", {}, {}});
     },
     "cut short"},
    {"TimetableTwice",
     [](FileParts& p) {
       WithEvent(p, [](EventParts&) {});
       p.sections.push_back(p["tmtb"]);
     },
     "twice"},
    {"TimetableWithoutEvents",
     [](FileParts& p) {
       p.sections.push_back({"tmtb", TimetableBody({}), {}});
     },
     "has 0 events"},
    {"TimetableCountOverTheMost",
     [](FileParts& p) {
       // One event is present, but the message must be about the count, so the count has to be
       // judged before the events are read.
       p.sections.push_back({"tmtb", TimetableBody({EventParts{}}, "UTC", 10, 1001), {}});
     },
     "has 1001 events"},
    {"TimetableCountOverItsEvents",
     [](FileParts& p) {
       p.sections.push_back({"tmtb", TimetableBody({EventParts{}}, "UTC", 10, 2), {}});
     },
     "cut short"},
    {"TimetableBytesAfterItsEvents",
     [](FileParts& p) {
       WithEvent(p, [](EventParts&) {});
       p["tmtb"].body.push_back(0);
     },
     "after its last event"},
    {"TimetableZoneOutOfItsFolder",
     [](FileParts& p) {
       // A slash alone is fine, as in Europe/Berlin; here it comes with dot-dot parts.
       p.sections.push_back({"tmtb", TimetableBody({EventParts{}}, "../../etc/passwd"), {}});
     },
     "zone"},
    {"TimetableSoonMinutesOverTheMost",
     [](FileParts& p) {
       p.sections.push_back({"tmtb", TimetableBody({EventParts{}}, "UTC", 121), {}});
     },
     "soon_minutes 121"},
    {"TimetableEventsOutOfOrder",
     [](FileParts& p) {
       EventParts earlier;
       // Moves the start and leaves the end, so this event is valid by itself and the order is the
       // one fault.
       earlier.start_s -= 60;
       p.sections.push_back({"tmtb", TimetableBody({EventParts{}, earlier}), {}});
     },
     "out of order"},
    {"TimetableEventBefore2000",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.start_s = 946684799; }); }, "2000"},
    {"TimetableEventFrom2100",
     [](FileParts& p) {
       WithEvent(p, [](EventParts& e) {
         // The first second of 2100 in UTC; the row before uses the last second of 1999. The end
         // moves along, or the event would be refused for ending before it starts.
         e.start_s = 4102444800;
         e.end_s = e.start_s + 60;
       });
     },
     "2099"},
    {"TimetableEndAtTheStart",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.end_s = e.start_s; }); }, "ends before"},
    {"TimetableOffsetNoZoneHas",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.offset_s = 19 * 3600; }); }, "offset"},
    {"TimetableOffsetOfSeconds",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.offset_s = 3601; }); }, "offset"},
    {"TimetableTitleEmpty",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.title.clear(); }); }, "title"},
    {"TimetableTitleOverTheDialog",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.title.assign(51, 't'); }); }, "title"},
    {"TimetableTitleOfTheWholeDialog",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.title.assign(50, 't'); }); }, ""},
    {"TimetableTitleControlCode",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.title = "a\rb"; }); }, "title"},
    {"TimetablePlaceOverTheDialog",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.place.assign(31, 'p'); }); }, "place"},
    {"TimetableKindNotLowerCase",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.kind = "Compo"; }); }, "kind"},
    {"TimetableUidEmpty", [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.uid.clear(); }); },
     "uid"},
    {"TimetableUidWithALineEnd",
     [](FileParts& p) { WithEvent(p, [](EventParts& e) { e.uid = "a\r\nDTSTART:1"; }); }, "uid"},
    {"LargerThanAnyPackFile",
     [](FileParts& p) { p["TEXT"].body.assign(data::kMostPackFileBytes, 'x'); }, "at most"},
};

class DamagedPackFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPackFile, IsRefusedWithWhatIsWrongOrTakenWhenItMayBe) {
  FileParts parts = SmallParts();
  // Must come before Build, which works out lengths and checksum from the changed parts.
  GetParam().damage(parts);
  const auto read = data::ReadPackFile(parts.Build());
  if (GetParam().word.empty()) {
    ASSERT_TRUE(std::holds_alternative<data::Sheet>(read)) << std::get<std::string>(read);
    // Shows that the sheet was really filled, and that the accepted change left the name alone.
    EXPECT_EQ(std::get<data::Sheet>(read).name, "party");
    return;
  }
  ASSERT_TRUE(std::holds_alternative<std::string>(read)) << "a sheet from a damaged file";
  const std::string& fault = std::get<std::string>(read);
  EXPECT_NE(fault.find(GetParam().word), std::string::npos) << fault;
  EXPECT_EQ(fault.find('\n'), std::string::npos) << "one line";
}

// Makes one test of each row and names it after the row, so a failure points to the damage by
// name.
INSTANTIATE_TEST_SUITE_P(PackFile, DamagedPackFile, ::testing::ValuesIn(kDamages),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
