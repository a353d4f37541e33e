// A party's package texts from its pack file: the copyright file's stanzas for the second
// pack, the viewer's own stanza and licence taken from the viewer's copyright file.

#include "tools/party_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "data/pack_file.h"
#include "support/file_bytes.h"

namespace {

constexpr char kViewer[] =
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: wpinfo\n"
    "\n"
    "Files: *\n"
    "Copyright: 2026 Viewer Makers\n"
    "           2026 Their Friends\n"
    "License: Expat\n"
    "\n"
    "License: Expat\n"
    " The licence's text.\n";

TEST(PartyTexts, TheCopyrightHasAStanzaForTheViewerThePackFileAndEachFileOfThePack) {
  // The macro has to be a string literal, because it is joined to the file name at compile time.
  // The pack file must have been built before the test runs.
  const auto bytes = testing_support::ReadBytes(WPINFO_SECOND_PACK_OUTPUT "/pixelsommer.wpk");
  ASSERT_TRUE(bytes.has_value());
  const auto sheet = data::ReadPackFile(*bytes);
  // ReadPackFile returns a variant, so this stops the test before std::get would throw on a pack
  // that did not parse.
  ASSERT_TRUE(std::holds_alternative<data::Sheet>(sheet));
  // The name passed in becomes both Upstream-Name and the directory under usr/share. The pack
  // file's stanza joins the licences of the text and banner it carries, while the music, installed
  // as a file of its own, keeps CC0-1.0 apart. Each licence named above then has one stanza at the
  // end, Expat's with its text from kViewer.
  EXPECT_EQ(tools::PartyCopyright(std::get<data::Sheet>(sheet), "pixelsommer", kViewer),
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
            "Upstream-Name: pixelsommer\n"
            "Upstream-Contact: Pixelgruppe Hafenkinder <orga@pixelsommer.example>\n"
            "\n"
            "Files: *\n"
            "Copyright: 2026 Viewer Makers\n"
            "License: Expat\n"
            "Comment: The viewer's programs.\n"
            "\n"
            "Files: usr/share/pixelsommer/pixelsommer.wpk\n"
            "Copyright: 2027 Pixelgruppe Hafenkinder\n"
            "License: CC-BY-4.0 and CC-BY-SA-4.0\n"
            "Comment: The pack file of Pixelsommer 2027 – Infos: the information text and the "
            "banner below, as the viewer reads them.\n"
            "\n"
            "Files: info.txt\n"
            "Copyright: 2027 Pixelgruppe Hafenkinder\n"
            "License: CC-BY-4.0\n"
            "Comment: The information text, carried in the pack file.\n"
            "\n"
            "Files: banner.txt banner.ans\n"
            "Copyright: 2027 Pixelgruppe Hafenkinder\n"
            "License: CC-BY-SA-4.0\n"
            "Comment: The banner, carried in the pack file.\n"
            "\n"
            "Files: music.* score.txt usr/share/pixelsommer/WP_INFO.MOD\n"
            "Copyright: 2027 Pixelgruppe Hafenkinder\n"
            "License: CC0-1.0\n"
            "Comment: The music, installed as WP_INFO.MOD.\n"
            "\n"
            "License: CC-BY-4.0\n"
            " The CC-BY-4.0 licence, as the SPDX licence list names it: "
            "https://spdx.org/licenses/CC-BY-4.0.html\n"
            "\n"
            "License: CC-BY-SA-4.0\n"
            " The CC-BY-SA-4.0 licence, as the SPDX licence list names it: "
            "https://spdx.org/licenses/CC-BY-SA-4.0.html\n"
            "\n"
            "License: CC0-1.0\n"
            " The CC0-1.0 licence, as the SPDX licence list names it: "
            "https://spdx.org/licenses/CC0-1.0.html\n"
            "\n"
            "License: Expat\n"
            " The licence's text.\n");
}

}  // namespace
