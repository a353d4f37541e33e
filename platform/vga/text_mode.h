#pragma once
// The VGA's colour text mode as the window and the browser keep it: screen
// memory, the font it is drawn with and the cursor, and a note of whether any
// of them changed since the picture was last drawn.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "platform/text_screen.h"
#include "platform/vga/vga_raster.h"

namespace platform::vga {

class TextMode {
 public:
  // The blank screen, the ROM font, and the underline cursor at the top left.
  TextMode();

  // Segment B800h.
  ScreenMemory Screen() { return screen_.bytes; }
  FontBytes font() const { return font_; }
  // INT 10h, AH=01h: bit 5 of the start line hides the cursor; otherwise the CRT
  // draws scan lines start to end. The cursor never moves from the top left.
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line);
  // INT 10h, AX=1100h and AX=1104h: the font the codes are drawn with.
  void LoadUserFont(FontBytes font);
  void LoadRomFont();

  // The picture of screen, font and cursor.
  void Rasterise(Pixels pixels) const;
  // True once after anything the picture shows has changed (and at the first call).
  bool TakeChanged();

 private:
  TextScreen screen_;
  std::array<std::uint8_t, pc::kFontBytes> font_;
  std::optional<TextCursor> cursor_ =
      TextCursor{0, 0, pc::kUnderlineFirstLine, pc::kUnderlineLastLine};
  bool font_or_cursor_changed_ = true;
};

// The Video of a target that keeps the text mode itself, as the window and the
// browser do: they differ only in whether a display can be had and where the
// picture goes.
class TextModeVideo : public Video {
 public:
  void SetCursorShape(std::uint8_t start_line, std::uint8_t end_line) override;
  void LoadUserFont(FontBytes font, FontCharacters characters) override;
  void LoadRomFont() override;
  ScreenMemory Screen() override { return mode_.Screen(); }

 protected:
  TextMode& mode() { return mode_; }
  const TextMode& mode() const { return mode_; }

 private:
  TextMode mode_;
};

}  // namespace platform::vga
