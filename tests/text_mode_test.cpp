// The VGA text mode the window and the browser share: it reports a change of
// anything its picture shows, once, and nothing else.

#include "platform/vga/text_mode.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "data/blocks.h"
#include "support/default_sheet.h"

namespace {

using platform::vga::TextMode;

struct Change {
  const char* name;
  std::function<void(TextMode&)> make;
  // What TakeChanged has to answer after make has run on a mode whose first picture was already
  // taken.
  bool shows;
};

TEST(TextMode, ReportsWhatThePictureShowsOnceAndNothingElse) {
  // Characters lie at even offsets and attributes at odd ones; 3999 is the attribute of the last
  // of 80 x 25 cells. Writing a space to cell 0 changes nothing because a new screen is already
  // blank.
  const std::vector<Change> changes = {
      {"a character", [](TextMode& mode) { mode.Screen()[0] = 'A'; }, true},
      {"an attribute", [](TextMode& mode) { mode.Screen()[3999] = 0x1F; }, true},
      {"the same byte again", [](TextMode& mode) { mode.Screen()[0] = ' '; }, false},
      {"the user font", [](TextMode& mode) { mode.LoadUserFont(testing_support::BuiltInFont()); },
       true},
      {"the cursor hidden", [](TextMode& mode) { mode.SetCursorShape(0x20, 0); }, true},
      {"a byte written and put back",
       [](TextMode& mode) {
         // Both writes come before the next TakeChanged, so the answer has to rest on what the
         // screen holds by then, not on whether it was written to.
         mode.Screen()[10] = 'x';
         mode.Screen()[10] = ' ';
       },
       false},
  };
  for (const Change& change : changes) {
    // A new mode for each case keeps one change from hiding or causing the next.
    TextMode mode;
    EXPECT_TRUE(mode.TakeChanged()) << "the first picture is always drawn";
    EXPECT_FALSE(mode.TakeChanged()) << "nothing changed";
    change.make(mode);
    EXPECT_EQ(mode.TakeChanged(), change.shows) << change.name;
    EXPECT_FALSE(mode.TakeChanged()) << change.name << ": reported once";
  }
}

TEST(TextMode, StartsBlankWithTheRomFont) {
  TextMode mode;
  for (std::size_t cell = 0; cell < mode.Screen().size(); cell += 2) {
    ASSERT_EQ(mode.Screen()[cell], ' ');
    ASSERT_EQ(mode.Screen()[cell + 1], 0x07);
  }
  const auto rom = data::RomFont();
  // Only as many bytes as the ROM font has are compared, so font() must be at least that long.
  EXPECT_TRUE(std::equal(rom.begin(), rom.end(), mode.font().begin()));
}

}  // namespace
