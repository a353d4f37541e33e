// The pack file fuzz target's seeds, written by our own writer into the folder given:
// small sheets, one with a plain banner, one with an ANSI banner's colours, one with a
// timetable.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/codepage.h"
#include "data/pack_file.h"

namespace {

data::Sheet SmallSheet() {
  data::Sheet sheet;
  sheet.name = "party";
  sheet.title = "Party";
  sheet.text.assign(data::kTextColumns, ' ');
  sheet.banner.fill('=');
  sheet.code_page = data::kCp437;
  for (std::size_t id = 0; id < data::kTextCount; ++id) sheet.texts[id] = {'t'};
  return sheet;
}

data::Sheet ColouredSheet() {
  data::Sheet sheet = SmallSheet();
  sheet.title = "Fest \u2013 Info";
  sheet.version = "1.0";
  sheet.text.assign(3 * data::kTextColumns, '#');
  sheet.banner_colours.assign(sheet.banner.size(), 0x1E);
  sheet.code_page = data::kMazovia;
  sheet.credits = {{'a', 'b'}, {'c'}};
  sheet.venue = {250, 1};
  sheet.rejection = "No";
  sheet.closing = "Bye";
  sheet.again = "Again";
  return sheet;
}

data::Sheet TimetableSheet() {
  data::Sheet sheet = SmallSheet();
  sheet.timetable.zone = "Europe/Berlin";
  sheet.timetable.soon_minutes = 15;
  // Across the night the clocks go back: 23:30 summer time to 04:00 winter time.
  sheet.timetable.events = {
      {1824939000, 1824951600, 7200, {'K', 'i', 'n', 'o'}, {'S'}, "film", "kino@party"},
      {1824948000, 1824951600, 3600, {'K', 0x94}, {}, "", "20271031-k@party"}};
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pack_file_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& [name, sheet] :
       {std::pair{"small.wpk", SmallSheet()}, std::pair{"coloured.wpk", ColouredSheet()},
        std::pair{"timetable.wpk", TimetableSheet()}}) {
    const std::vector<std::uint8_t> bytes = data::WritePackFile(sheet);
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  return 0;
}
