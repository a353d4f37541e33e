// wpinfo-web: the viewer in a web page, on a canvas that draws the VGA text mode.

#include <emscripten.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/program.h"
#include "data/pack_file.h"
#include "data/venue.h"
#include "frame/sheet_screen.h"
#include "frame/startup.h"
#include "platform/music/player.h"
#include "platform/options/arguments.h"
#include "platform/processor.h"
#include "platform/vga/picture_fit.h"
#include "platform/web/web_platform.h"
#include "screen/dialog.h"
#include "sound/settings.h"
#include "text/calendar.h"
#include "text/timetable_dialog.h"
#include "text/view.h"

namespace {

using namespace platform;

// The machine of the one program the page runs, for the page's events.
web::WebVideo* video = nullptr;
web::WebKeyboard* keyboard = nullptr;
core::Program* program = nullptr;

char key_name[web::kKeyNameBytes];
vga::PictureRect fit;

// A dialog's frame on the screen: its corners' columns and rows.
struct Frame {
  int left, top, right, bottom;
};
Frame dialog_frame;

// How many cells on from (column, row), a step at a time, hold `code`: a side of a frame.
int CellsOf(ScreenMemory screen, int column, int row, int column_step, int row_step,
            std::uint8_t code) {
  int count = 0;
  while (column + column_step < pc::kColumns && row + row_step < pc::kRows &&
         screen[pc::CellOffset(column + column_step, row + row_step)] == code) {
    column += column_step;
    row += row_step;
    ++count;
  }
  return count;
}

// The page sets the picture's size once the program has its screen.
EM_JS(void, LayOutPage, (), { Module.web.layOut(); });

// The device kept in the visitor's storage (-1 for none), as the page read it.
EM_JS(int, StoredDevice, (), { return Module.web.storedDevice(); });

// The site's pack file, as the page fetched it before the program started; none
// when the page names none.
std::optional<std::vector<std::uint8_t>> pack_file;

// The newer pack files the page fetches, once the program follows its site's.
web::WebPackUpdates* packs = nullptr;

// A pack file's sheet shown: the page's title, description, closing line and button, its
// pause between looks for a newer file, and the file's bytes, which the site keeps for
// offline visits. A built-in sheet's page has its words already.
EM_JS(void, ShowSheetWords,
      (const char* title, const char* description, const char* closing, const char* again,
       int poll_s, const std::uint8_t* bytes, std::size_t length),
      {
        Module.web.takeSheet(UTF8ToString(title), UTF8ToString(description), UTF8ToString(closing),
                             UTF8ToString(again), poll_s, HEAPU8.slice(bytes, bytes + length));
      });
// The key bar's F4, named as F1's list names it, for a sheet with a timetable alone.
EM_JS(void, NameTimetableKey, (const char* name),
      { Module.web.nameTimetableKey(UTF8ToString(name)); });
void TellPageOfTimetable(const data::Sheet& sheet) {
  const std::string name =
      sheet.timetable.events.empty()
          ? std::string()
          : text::Utf8Of(sheet, data::Text(sheet, data::TextId::kTimetableKey));
  NameTimetableKey(name.c_str());
}
void TellPageOfSheet(const data::Sheet& sheet, std::span<const std::uint8_t> bytes) {
  TellPageOfTimetable(sheet);
  ShowSheetWords(sheet.title.c_str(), sheet.description.c_str(), sheet.closing.c_str(),
                 sheet.again.c_str(), sheet.page_poll_s, bytes.data(), bytes.size());
}
// The one line of a page that has no sheet to show.
EM_JS(void, ShowPackFault, (const char* reason), { Module.web.packFault(UTF8ToString(reason)); });

// The sheet of the site's pack file, else the build's own; nullopt once the page says why none.
std::optional<data::Sheet> SiteSheet() {
  if (!pack_file) {
    if (data::BuiltInSheet() != nullptr) {
      TellPageOfTimetable(*data::BuiltInSheet());
      return *data::BuiltInSheet();
    }
    ShowPackFault("the page names no pack file");
    return std::nullopt;
  }
  std::variant<data::Sheet, std::string> read = data::ReadPackFile(*pack_file);
  if (const std::string* fault = std::get_if<std::string>(&read)) {
    ShowPackFault(fault->c_str());
    return std::nullopt;
  }
  TellPageOfSheet(std::get<data::Sheet>(read), *pack_file);
  pack_file.reset();
  return std::get<data::Sheet>(std::move(read));
}

// As the desktop shows a newer pack file; the page follows the sheet the core took.
void ShowSitePackFile(core::Program& shown, std::span<const std::uint8_t> bytes) {
  const data::Sheet* const before = shown.Sheet;
  frame::ShowPackFile(shown, bytes);
  if (shown.Sheet != before) TellPageOfSheet(*shown.Sheet, bytes);
}

// The site's music file carries the device kept, where the viewer itself would
// write it (a file it does not know stays as it is); a byte that names no device
// is then the viewer's to mend, as it mends its own file.
void PutStoredDevice(Platform& machine, const data::Sheet& sheet) {
  const int stored = StoredDevice();
  if (stored < 0) return;
  core::Program seed(machine, sheet);
  seed.SoundDevice = static_cast<std::uint8_t>(stored);
  sound::SaveSettings(seed);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* wpinfo_web_key_name() { return key_name; }

// Room for the site's pack file of `length` bytes, which the page writes there
// before the program starts; none for more than a pack file holds.
EMSCRIPTEN_KEEPALIVE std::uint8_t* wpinfo_web_pack_file(std::size_t length) {
  if (length > data::kMostPackFileBytes) return nullptr;
  pack_file.emplace(length);
  return pack_file->data();
}

// Room for a newer pack file of `length` bytes, which the page writes there before it wakes
// the program's wait; none for more than a pack file holds, or where none is followed.
EMSCRIPTEN_KEEPALIVE std::uint8_t* wpinfo_web_newer_pack_file(std::size_t length) {
  if (packs == nullptr || length > data::kMostPackFileBytes) return nullptr;
  return packs->Room(length);
}

// A keydown of the page, as web::KeyResult.
EMSCRIPTEN_KEEPALIVE int wpinfo_web_key_down(const char* key, int shift, int ctrl, int alt) {
  if (keyboard == nullptr) return 0;
  const KeyModifiers modifiers{.shift = shift != 0, .ctrl = ctrl != 0, .alt = alt != 0};
  return static_cast<int>(keyboard->KeyDown(key, modifiers));
}

EMSCRIPTEN_KEEPALIVE void wpinfo_web_tap(int column, int row) {
  if (keyboard != nullptr) keyboard->Tap(column, row);
}

EMSCRIPTEN_KEEPALIVE int wpinfo_web_click(int column, int row) {
  return keyboard != nullptr && keyboard->Click(column, row);
}

EMSCRIPTEN_KEEPALIVE void wpinfo_web_swipe(int rows) {
  if (keyboard != nullptr) keyboard->Swipe(rows);
}

// Where the picture goes in `width` x `height` device pixels: x, y, width, height.
EMSCRIPTEN_KEEPALIVE const int* wpinfo_web_fit(int width, int height, int whole_screen) {
  fit = vga::FitPicture(width, height,
                        whole_screen ? vga::Fill::kWholeScreen : vga::Fill::kWholeSteps);
  return &fit.x;
}

EMSCRIPTEN_KEEPALIVE void wpinfo_web_resize(int width, int height) {
  if (video != nullptr) video->Resize(width, height);
}

// What the core shows, for the page's text layer and tests: screen memory, then the font.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_screen() {
  return video != nullptr ? video->Screen().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_font() {
  return video != nullptr ? video->font().data() : nullptr;
}
// Unicode for each of the font's 256 codes, for the text layer.
EMSCRIPTEN_KEEPALIVE const char32_t* wpinfo_web_characters() {
  return video != nullptr ? video->characters().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int wpinfo_web_top_line() {
  return program != nullptr ? program->TopLine : -1;
}
EMSCRIPTEN_KEEPALIVE int wpinfo_web_sound_device() {
  return program != nullptr ? program->SoundDevice : -1;
}

// The frame of the dialog open over the screen, or none: the core keeps the screen
// under a dialog while one is open, and its inner origin; the frame's sides end it.
EMSCRIPTEN_KEEPALIVE const int* wpinfo_web_dialog() {
  if (program == nullptr || video == nullptr || !program->DialogBackground) return nullptr;
  const ScreenMemory screen = video->Screen();
  Frame& frame = dialog_frame;
  frame.left = program->DialogTextColumn - 1;
  frame.top = program->DialogTextRow - 1;
  frame.bottom = frame.top + 1 + CellsOf(screen, frame.left, frame.top, 0, 1, screen::kVertical);
  frame.right =
      frame.left + 1 + CellsOf(screen, frame.left, frame.bottom, 1, 0, screen::kHorizontal);
  return &frame.left;
}

// The information text the view scrolls through: its lines of 80 codes, and how many.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_text() {
  return program != nullptr ? program->TextBase.data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE int wpinfo_web_text_lines() {
  return program != nullptr && program->TextBase.data() != nullptr
             ? text::EffectiveLineCount(*program)
             : 0;
}

// The timetable as F4 lists it in the user's zone: its lines of 80 codes, and how many,
// made anew by the count.
std::vector<std::uint8_t> timetable_text;
EMSCRIPTEN_KEEPALIVE int wpinfo_web_timetable_lines() {
  timetable_text.clear();
  if (program == nullptr) return 0;
  const std::vector<std::vector<std::uint8_t>> lines = text::TimetableText(*program);
  timetable_text.assign(lines.size() * pc::kColumns, ' ');
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::copy_n(lines[k].begin(), std::min<std::size_t>(lines[k].size(), pc::kColumns),
                timetable_text.begin() + static_cast<std::ptrdiff_t>(k * pc::kColumns));
  }
  return static_cast<int>(lines.size());
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* wpinfo_web_timetable() { return timetable_text.data(); }

}  // extern "C"

// The arguments are the page's URL parameters, as page.js turns them into options.
int main(int argc, char** argv) {
  web::GiveBrowserATurn();  // after the runtime's start
  const bool follows_site = pack_file.has_value();
  const std::optional<data::Sheet> sheet = SiteSheet();
  if (!sheet) return options::kExitUsage;
  HostProcessor processor;
  web::WebFiles files;
  const auto music = music::MakeMusicPlayer();
  web::WebVideo web_video;
  web::WebConsole console(*music);
  web::WebKeyboard web_keyboard(web_video);
  web::WebPackUpdates web_packs;
  ScreenHeap heap;
  web::WebClock clock;
  Platform machine{processor, web_video, web_keyboard, files, console, *music, heap, clock};
  if (follows_site) {
    machine.packs = &web_packs;
    web_keyboard.Follow(web_packs);
    packs = &web_packs;
  }
  PutStoredDevice(machine, *sheet);
  files.KeepDeviceChanges();
  core::Program web_program(machine, *sheet);
  web_program.ShowPackFile = ShowSitePackFile;
  video = &web_video;
  keyboard = &web_keyboard;
  program = &web_program;
  LayOutPage();
  web::GiveBrowserATurn();
  const char* const* const arguments = argv;
  const options::Arguments read =
      options::ReadArguments(std::span(arguments, static_cast<std::size_t>(argc)).subspan(1));
  if (!read.error.empty()) {
    console.Write("wpinfo-web: " + read.error + "\n");
    console.Exit(options::kExitUsage);
  }
  web_program.Venue = data::WithPackVenue(read.venue, web_program.Sheet->venue);
  console.Exit(frame::RunProgram(web_program));
}
