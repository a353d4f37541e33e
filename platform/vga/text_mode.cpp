/*
 * Holds the screen, font and cursor and draws them on request. Font and cursor setters raise one
 * flag, while writes to screen memory are found by comparison. TakeChanged joins the two, and
 * TextModeVideo passes its calls on.
 */
#include "platform/vga/text_mode.h"

#include <algorithm>

#include "data/blocks.h"

namespace platform::vga {

TextMode::TextMode() { LoadRomFont(); }

void TextMode::SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  font_or_cursor_changed_ = true;
  if (start_line & pc::kCursorOff) {
    cursor_.reset();
    return;
  }
  cursor_ = TextCursor{0, 0, start_line & pc::kCursorLineMask, end_line & pc::kCursorLineMask};
}

void TextMode::LoadUserFont(FontBytes font) {
  std::copy(font.begin(), font.end(), font_.begin());
  font_or_cursor_changed_ = true;
}

void TextMode::LoadRomFont() { LoadUserFont(data::RomFont()); }

void TextMode::Rasterise(Pixels pixels) const {
  RasteriseTextScreen(screen_.bytes, font_, pixels);
  // After the cells, which would otherwise be painted over it.
  if (cursor_) RasteriseCursor(screen_.bytes, *cursor_, pixels);
}

bool TextMode::TakeChanged() {
  // Asked before the ||, where a raised flag tested first would skip it and leave the same screen
  // change to be reported again.
  const bool screen_changed = screen_.TakeChanged();
  const bool changed = screen_changed || font_or_cursor_changed_;
  font_or_cursor_changed_ = false;
  return changed;
}

void TextModeVideo::SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) {
  mode_.SetCursorShape(start_line, end_line);
}

void TextModeVideo::LoadUserFont(FontBytes font, FontCharacters) { mode_.LoadUserFont(font); }

void TextModeVideo::LoadRomFont() { mode_.LoadRomFont(); }

}  // namespace platform::vga
