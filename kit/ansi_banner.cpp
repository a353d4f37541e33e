#include "kit/ansi_banner.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "data/blocks.h"

namespace kit {
namespace {

// Room below the banner, so that a taller picture shows as one instead of scrolling.
constexpr int kRows = 64;
constexpr int kColumns = static_cast<int>(data::kTextColumns);
constexpr int kBannerRows = static_cast<int>(data::kBannerRows);
constexpr std::uint8_t kEscape = 0x1B;

struct VTermDeleter {
  void operator()(VTerm* vt) const { vterm_free(vt); }
};

// Where the interpretation stands in the file, for the faults that libvterm reports.
struct Feed {
  std::span<const std::uint8_t> file;
  std::size_t sequence_start = 0;  // the last escape's offset: libvterm reports at the end
  Faults* faults;
  Placer placer{file};
  bool scrolled = false;

  void Fault(std::string what) {
    const Place place = placer.At(sequence_start);
    faults->Add(kAnsiBannerFile, place.line, place.column, std::move(what));
  }
};

// libvterm 0.1.4 keeps a CSI sequence's arguments in 16 longs without a bound: a 17th
// argument overwrites the parser and a long run of digits overflows. No picture needs
// more than these, so a sequence beyond them never reaches it.
constexpr std::size_t kMostCsiArguments = 16;
constexpr std::size_t kMostCsiDigits = 4;  // 9999: more than any screen's rows or columns
constexpr std::size_t kMostCsiBytes = 96;

// The controls that libvterm carries out inside a sequence without ending it.
bool IsPassedControl(std::uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == '\t' || byte == '\b';
}

// What libvterm may pass over after an escape and still open a sequence at a [: the
// controls above, intermediates, and the bytes that reach it as UTF-8 letters.
bool KeepsEscapeOpen(std::uint8_t byte) {
  return byte != kEscape && (IsPassedControl(byte) || byte < 0x30 || byte > 0x7E);
}

// The length from the escape at the start of `rest` to the [ that opens a sequence
// after it, or 0.
std::size_t CsiOpening(std::span<const std::uint8_t> rest) {
  if (rest.empty() || rest[0] != kEscape) return 0;
  std::size_t at = 1;
  while (at < rest.size() && KeepsEscapeOpen(rest[at])) ++at;
  return at < rest.size() && rest[at] == '[' ? at + 1 : 0;
}

struct CsiCheck {
  std::size_t length = 0;  // up to its final byte or to where libvterm leaves it
  std::string fault;       // empty when libvterm may have it
};

// libvterm 0.1.4 loops without end on a repeat before any character; the scene's editors
// do not write it.
constexpr std::uint8_t kRepeat = 'b';

// The sequence whose [ is rest[1], measured as libvterm's parser reads it: parameter bytes
// (digits, ; and :, the leaders < = > ?), intermediates and the controls above, up to a
// final byte; an escape or any other byte ends it.
CsiCheck CheckCsi(std::span<const std::uint8_t> rest) {
  CsiCheck check;
  std::size_t arguments = 1, digits = 0, longest_digits = 0;
  std::size_t at = 2;
  for (; at < rest.size(); ++at) {
    const std::uint8_t byte = rest[at];
    if (IsPassedControl(byte)) continue;
    if (byte < 0x20 || byte > 0x3F) break;
    if (byte >= '0' && byte <= '9') {
      longest_digits = std::max(longest_digits, ++digits);
    } else {
      digits = 0;
      if (byte == ';' || byte == ':') ++arguments;
    }
  }
  const bool final_byte = at < rest.size() && rest[at] >= 0x40 && rest[at] <= 0x7E;
  check.length = final_byte ? at + 1 : at;
  if (final_byte && rest[at] == kRepeat) {
    check.fault = "ANSI sequence \"ESC [b\" (repeat) is not understood";
  } else if (arguments > kMostCsiArguments) {
    check.fault = "an ANSI sequence of " + std::to_string(arguments) + " arguments; at most " +
                  std::to_string(kMostCsiArguments) + " are understood";
  } else if (longest_digits > kMostCsiDigits) {
    check.fault = "an ANSI sequence with a number of " + std::to_string(longest_digits) +
                  " digits; at most " + std::to_string(kMostCsiDigits) + " are understood";
  } else if (check.length > kMostCsiBytes) {
    check.fault = "an ANSI sequence of " + std::to_string(check.length) + " bytes; at most " +
                  std::to_string(kMostCsiBytes) + " are understood";
  }
  return check;
}

int UnknownCsi(const char* leader, const long args[], int argcount, const char* intermed,
               char command, void* user) {
  std::string sequence = "ESC [";
  if (leader) sequence += leader;
  for (int i = 0; i < argcount; ++i) {
    if (i > 0) sequence += ';';
    const long arg = CSI_ARG(args[i]);
    if (!CSI_ARG_IS_MISSING(args[i])) sequence += std::to_string(arg);
  }
  if (intermed) sequence += intermed;
  sequence += command;
  static_cast<Feed*>(user)->Fault("ANSI sequence \"" + sequence + "\" is not understood");
  return 1;
}

int UnknownEscape(const char* bytes, std::size_t length, void* user) {
  static_cast<Feed*>(user)->Fault("escape sequence \"ESC " + std::string(bytes, length) +
                                  "\" is not understood");
  return 1;
}

int UnknownString(const char*, std::size_t, void* user) {
  static_cast<Feed*>(user)->Fault("a control string (OSC or DCS) is not understood");
  return 1;
}

int PushedOff(int, const VTermScreenCell*, void* user) {
  static_cast<Feed*>(user)->scrolled = true;
  return 1;
}

// CP437 to UTF-8, except the controls that an ANSI stream steers with.
std::string AsUtf8(std::uint8_t byte) {
  if (byte == kEscape || byte == '\r' || byte == '\n' || byte == '\t' || byte == '\b' ||
      (byte >= 0x20 && byte < 0x7F))
    return std::string(1, static_cast<char>(byte));
  const char32_t letter = data::kCp437[byte];
  std::string text;
  if (letter < 0x800) {
    text += static_cast<char>(0xC0 | (letter >> 6));
  } else {
    text += static_cast<char>(0xE0 | (letter >> 12));
    text += static_cast<char>(0x80 | ((letter >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (letter & 0x3F));
  return text;
}

// 's' or 'u' when `rest` starts with ESC [ s or ESC [ u.
std::optional<char> CursorSaveOrRestore(std::span<const std::uint8_t> rest) {
  if (rest.size() < 3 || rest[0] != kEscape || rest[1] != '[') return std::nullopt;
  if (rest[2] != 's' && rest[2] != 'u') return std::nullopt;
  return static_cast<char>(rest[2]);
}

// A sequence left out must not leave libvterm an escape before it open, which the
// bytes after it would finish: CAN closes whatever it has begun.
void CancelEscape(VTerm* vt) {
  constexpr char kCancel = 0x18;
  vterm_input_write(vt, &kCancel, 1);
}

struct CellColours {
  std::optional<std::uint8_t> attribute;
  std::string fault;
};

// ANSI numbers its colours red 1, blue 4; the text mode blue 1, red 4.
constexpr std::array<std::uint8_t, 16> kAnsiToVga = {0, 4,  2,  6,  1, 5,  3,  7,
                                                     8, 12, 10, 14, 9, 13, 11, 15};

// A text-mode colour number; `fallback` for the terminal's default.
std::optional<std::uint8_t> ColourIndex(const VTermColor& colour, std::uint8_t fallback) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return fallback;
  if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx >= kAnsiToVga.size())
    return std::nullopt;
  return kAnsiToVga[colour.indexed.idx];
}

// Bold is bright already (libvterm's bold_highbright); blink is a bright background
// with iCE colours, and is dropped without them, since no target blinks.
CellColours AttributeOf(const VTermScreenCell& cell, bool ice_colours) {
  auto foreground = ColourIndex(cell.fg, 7);
  auto background = ColourIndex(cell.bg, 0);
  if (!foreground || !background) return {std::nullopt, "a colour beyond the 16 of the text mode"};
  if (cell.attrs.reverse) std::swap(foreground, background);
  std::uint8_t back = *background;
  if (cell.attrs.blink && ice_colours) back |= 0x08;
  if (back > 7 && !ice_colours) back &= 0x07;
  return {static_cast<std::uint8_t>(*foreground | back << 4), {}};
}

bool IsBlank(const VTermScreenCell& cell) {
  const bool no_letter = cell.chars[0] == 0 || cell.chars[0] == U' ';
  const auto background = ColourIndex(cell.bg, 0);
  return no_letter && background && *background == 0;
}

void ReadCells(VTermScreen* screen, const data::CodePageTable& table, bool ice_colours,
               AnsiBanner& banner, Faults& faults) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      const auto place = [&](std::string what) {
        faults.Add(kAnsiBannerFile, static_cast<std::size_t>(row) + 1,
                   static_cast<std::size_t>(column) + 1, "picture cell: " + std::move(what));
      };
      if (row >= kBannerRows) {
        if (!IsBlank(cell)) {
          place("the picture is taller than the banner's 7 rows");
          return;
        }
        continue;
      }
      const char32_t letter = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const auto code = data::UnicodeToCode(table, letter);
      const std::size_t at = static_cast<std::size_t>(row * kColumns + column);
      if (!code) {
        char code_point[16];
        std::snprintf(code_point, sizeof code_point, "U+%04X", static_cast<unsigned>(letter));
        place(std::string(code_point) + " is not in the font's code page");
      } else {
        banner.codes[at] = *code;
      }
      const CellColours colours = AttributeOf(cell, ice_colours);
      if (!colours.attribute) place(colours.fault);
      banner.colours[at] = colours.attribute.value_or(0x07);
    }
  }
}

std::uint16_t Little16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t Little32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{Little16(bytes, at)} | std::uint32_t{Little16(bytes, at + 2)} << 16;
}

}  // namespace

AnsiBanner ConvertAnsiBanner(std::span<const std::uint8_t> file, const data::CodePageTable& table,
                             Faults& faults) {
  AnsiBanner banner{};
  banner.codes.fill(' ');
  banner.colours.fill(0x07);
  const SauceRead sauce = ReadSauce(file, kAnsiBannerFile, faults);
  const std::unique_ptr<VTerm, VTermDeleter> vt(vterm_new(kRows, kColumns));
  vterm_set_utf8(vt.get(), 1);
  VTermState* state = vterm_obtain_state(vt.get());
  VTermScreen* screen = vterm_obtain_screen(vt.get());
  vterm_screen_reset(screen, 1);
  vterm_state_set_bold_highbright(state, 1);

  Feed feed{file.first(sauce.picture_bytes), 0, &faults};
  const VTermParserCallbacks fallbacks{nullptr,       nullptr,       UnknownEscape, UnknownCsi,
                                       UnknownString, UnknownString, nullptr};
  vterm_screen_set_unrecognised_fallbacks(screen, &fallbacks, &feed);
  VTermScreenCallbacks screen_callbacks{};
  screen_callbacks.sb_pushline = PushedOff;
  vterm_screen_set_callbacks(screen, &screen_callbacks, &feed);

  VTermPos saved{0, 0};
  for (std::size_t at = 0; at < feed.file.size(); ++at) {
    if (feed.file[at] == kEscape) feed.sequence_start = at;
    if (const std::size_t open = CsiOpening(feed.file.subspan(at))) {
      if (const CsiCheck csi = CheckCsi(feed.file.subspan(at + open - 2)); !csi.fault.empty()) {
        feed.Fault(csi.fault);
        at += open - 2 + csi.length - 1;
        CancelEscape(vt.get());
        continue;
      }
    }
    if (const auto own = CursorSaveOrRestore(feed.file.subspan(at))) {
      // ANSI.SYS's save and restore of the cursor, which libvterm does not know.
      if (*own == 's') {
        vterm_state_get_cursorpos(state, &saved);
        CancelEscape(vt.get());
      } else {
        const std::string move =
            "\x1b[" + std::to_string(saved.row + 1) + ";" + std::to_string(saved.col + 1) + "H";
        vterm_input_write(vt.get(), move.data(), move.size());
      }
      at += 2;
      continue;
    }
    const std::string utf8 = AsUtf8(feed.file[at]);
    vterm_input_write(vt.get(), utf8.data(), utf8.size());
    if (feed.scrolled) {
      feed.sequence_start = at;
      feed.Fault("the picture runs past " + std::to_string(kRows) + " rows");
      return banner;
    }
  }
  vterm_screen_flush_damage(screen);
  ReadCells(screen, table, sauce.sauce && sauce.sauce->ice_colours, banner, faults);
  // A picture ends on the row of its cursor, or on the row before when a line end took it there.
  VTermPos cursor;
  vterm_state_get_cursorpos(state, &cursor);
  int rows = cursor.col > 0 ? cursor.row + 1 : cursor.row;
  for (int row = rows; row < kBannerRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
      if (!IsBlank(cell)) rows = row + 1;
    }
  }
  if (rows < kBannerRows) {
    feed.sequence_start = feed.file.size();
    feed.Fault("the picture has " + std::to_string(rows) + " rows; the banner needs 7");
  }
  return banner;
}

SauceRead ReadSauce(std::span<const std::uint8_t> file, std::string_view name, Faults& faults) {
  constexpr std::size_t kRecordBytes = 128;
  constexpr std::size_t kCommentBytes = 64;
  constexpr std::uint8_t kEndOfFile = 0x1A;
  SauceRead read;
  read.picture_bytes = file.size();
  const auto ends_at = [&](std::size_t end) {
    // The end-of-file mark in front of the record is no part of the picture.
    read.picture_bytes = end > 0 && file[end - 1] == kEndOfFile ? end - 1 : end;
  };
  const std::string_view id = "SAUCE00";
  if (file.size() < kRecordBytes ||
      !std::equal(id.begin(), id.end(), file.end() - static_cast<std::ptrdiff_t>(kRecordBytes))) {
    // No record: the picture ends at an end-of-file mark, if there is one.
    const auto mark = std::find(file.begin(), file.end(), kEndOfFile);
    read.picture_bytes = static_cast<std::size_t>(mark - file.begin());
    return read;
  }
  const std::size_t record = file.size() - kRecordBytes;
  const auto record_bytes = file.subspan(record);
  const Place place = PlaceOf(file, record);
  const auto fault = [&](std::size_t field, std::string what) {
    faults.Add(name, place.line, place.column + field, "SAUCE record: " + std::move(what));
  };
  std::size_t picture_end = record;
  const std::size_t comment_lines = record_bytes[104];
  const std::size_t comments = 5 + comment_lines * kCommentBytes;
  if (comment_lines > 0) {
    const std::string_view comment_id = "COMNT";
    if (record < comments ||
        !std::equal(comment_id.begin(), comment_id.end(),
                    file.begin() + static_cast<std::ptrdiff_t>(record - comments))) {
      fault(104, std::to_string(comment_lines) + " comment lines are named but not there");
    } else {
      picture_end = record - comments;
    }
  }
  ends_at(picture_end);
  Sauce sauce;
  const std::uint32_t file_size = Little32(record_bytes, 90);
  if (file_size != 0 && file_size != read.picture_bytes && file_size != picture_end) {
    fault(90, "it gives the picture " + std::to_string(file_size) + " bytes; the file has " +
                  std::to_string(read.picture_bytes));
  }
  const std::uint8_t data_type = record_bytes[94];
  if (data_type != 0 && data_type != 1) {
    fault(94, "data type " + std::to_string(data_type) + " is not a character picture");
  }
  sauce.width = Little16(record_bytes, 96);
  sauce.height = Little16(record_bytes, 98);
  sauce.ice_colours = (record_bytes[105] & 0x01) != 0;
  if (sauce.width != 0 && sauce.width != data::kTextColumns) {
    fault(96, "the picture is " + std::to_string(sauce.width) + " columns wide; 80 expected");
  }
  if (sauce.height != 0 && sauce.height != data::kBannerRows) {
    fault(98, "the picture is " + std::to_string(sauce.height) + " rows high; 7 expected");
  }
  read.sauce = sauce;
  return read;
}

}  // namespace kit
