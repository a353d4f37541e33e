#include "screen/dialog.h"

#include <utility>

namespace screen {
namespace {

namespace pc = platform::pc;

constexpr std::uint8_t kShadow = MakeAttribute(pc::kLightGrey, pc::kBlack);

constexpr std::uint8_t kEscPicked = 255;

// Calls step(i) for i = 1 up to `bound` inclusive with an 8-bit counter; nothing for 0.
template <typename Step>
void CountFromOne(std::uint8_t bound, Step step) {
  if (bound == 0) return;
  for (std::uint8_t i = 1;; ++i) {
    step(i);
    if (i == bound) break;
  }
}

std::uint8_t Add(std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + b); }

// Texts are centred on the whole screen, wherever the box lies.
std::uint16_t CentredColumn(Text text) {
  return static_cast<std::uint16_t>((pc::kColumns - static_cast<int>(text.size())) / 2);
}

struct Box {
  std::uint8_t left, top, right, bottom;
};

Box PlaceBox(std::uint8_t outer_width, std::uint8_t outer_height) {
  Box box;
  box.left = static_cast<std::uint8_t>(static_cast<std::uint8_t>(pc::kColumns - outer_width) / 2);
  box.top = static_cast<std::uint8_t>(static_cast<std::uint8_t>(pc::kRows - outer_height) / 2);
  box.right = Add(box.left, outer_width - 1);
  box.bottom = Add(box.top, outer_height - 1);
  return box;
}

// One row below, from one column in; two columns on the right, from one row down.
void DrawShadow(core::Program& program, const Box& box, std::uint8_t outer_width,
                std::uint8_t outer_height) {
  CountFromOne(Add(outer_width, 1), [&](std::uint8_t i) {
    PutAttrAt(program, Add(box.left, i), Add(box.bottom, 1), kShadow);
  });
  CountFromOne(outer_height, [&](std::uint8_t i) {
    PutAttrAt(program, Add(box.right, 1), Add(box.top, i), kShadow);
    PutAttrAt(program, Add(box.right, 2), Add(box.top, i), kShadow);
  });
}

// The top edge is the title bar itself, so it gets corners but no line.
void DrawFrame(core::Program& program, const Box& box, std::uint8_t inner_width,
               std::uint8_t inner_height) {
  PutCharAt(program, box.left, box.top, kTopLeft);
  PutCharAt(program, box.right, box.top, kTopRight);
  PutCharAt(program, box.left, box.bottom, kBottomLeft);
  PutCharAt(program, box.right, box.bottom, kBottomRight);
  CountFromOne(inner_width, [&](std::uint8_t i) {
    PutCharAt(program, Add(box.left, i), box.bottom, kHorizontal);
  });
  CountFromOne(inner_height, [&](std::uint8_t i) {
    PutCharAt(program, box.left, Add(box.top, i), kVertical);
    PutCharAt(program, box.right, Add(box.top, i), kVertical);
  });
}

std::uint8_t MovedIndex(std::uint8_t index, std::uint8_t scan_code, std::uint8_t item_count) {
  const auto last = static_cast<std::uint8_t>(item_count - 1);
  switch (scan_code) {
    case pc::kUp:
      return index > 0 ? static_cast<std::uint8_t>(index - 1) : index;
    case pc::kDown:
      return index < last ? Add(index, 1) : index;
    case pc::kHome:
      return 0;
    case pc::kEnd:
      return last;
    default:
      return index;
  }
}

}  // namespace

void OpenDialog(core::Program& program, std::function<void()> draw) {
  SaveDialogBackground(program);
  draw();
  program.DrawOpenDialog = std::move(draw);
}

void CloseDialog(core::Program& program) {
  program.DrawOpenDialog = nullptr;
  RestoreDialogBackground(program);
}

void DrawDialog(core::Program& program, std::uint8_t inner_width, std::uint8_t inner_height,
                Text title) {
  const std::uint8_t outer_width = Add(inner_width, 2);
  const std::uint8_t outer_height = Add(inner_height, 2);
  const Box box = PlaceBox(outer_width, outer_height);
  FillArea(program, box.left, box.top, box.right, box.bottom, pc::kBlack, pc::kLightGrey);
  DrawShadow(program, box, outer_width, outer_height);
  PaintSpan(program, box.left, box.top, outer_width, pc::kBlack, pc::kCyan);
  DrawFrame(program, box, inner_width, inner_height);
  // After the corners, so that a title as wide as the box covers them.
  WriteTextAt(program, CentredColumn(title), box.top, title);
  program.DialogTextColumn = static_cast<std::int8_t>(Add(box.left, 1));
  program.DialogTextRow = static_cast<std::int8_t>(Add(box.top, 1));
}

void WriteDialogLine(core::Program& program, std::int8_t row_offset, Text text) {
  const auto row = static_cast<std::int16_t>(program.DialogTextRow + row_offset);
  WriteTextAt(program, CentredColumn(text), static_cast<std::uint16_t>(row), text);
}

std::uint8_t PickFromMenu(core::Program& program, std::uint8_t column, std::uint8_t first_row,
                          std::uint8_t bar_width, std::uint8_t item_count, std::uint8_t start_index,
                          std::uint8_t highlight_colour, std::uint8_t normal_colour) {
  std::uint8_t index = start_index;
  const auto paint_bar = [&](std::uint8_t background) {
    PaintSpan(program, column, Add(first_row, index), bar_width, pc::kBlack, background);
  };
  paint_bar(highlight_colour);
  // Over a newer sheet the bar stands where it stood.
  const std::function<void()> draw_dialog = program.DrawOpenDialog;
  program.DrawOpenDialog = [&] {
    draw_dialog();
    paint_bar(highlight_colour);
  };
  FlushKeyboard(program);  // keys typed before the menu appeared choose nothing
  std::uint8_t key_code;
  do {
    key_code = ReadKey(program);
    if (key_code == pc::kExtendedKey) {
      key_code = ReadKey(program);
      paint_bar(normal_colour);
      index = MovedIndex(index, key_code, item_count);
      paint_bar(highlight_colour);
    }
    // Enter and Esc end the choice even as the second code of an extended key.
  } while (key_code != pc::kEnter && key_code != pc::kEsc);
  program.DrawOpenDialog = draw_dialog;
  paint_bar(normal_colour);
  return key_code == pc::kEsc ? kEscPicked : Add(index, 1);
}

}  // namespace screen
