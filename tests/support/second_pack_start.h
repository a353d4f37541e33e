#pragma once
// The second pack's first screen in the terminal, as its tests know it: the sound
// dialog in its words, then, after Esc, its status row, text, banner and letters.

#include <gtest/gtest.h>

#include <string>

#include "support/pty_terminal.h"

namespace testing_support {

inline void ExpectSecondPacksFirstScreen(PtyTerminal& terminal) {
  ASSERT_TRUE(terminal.WaitForText(10, "Welcher Klang soll es sein?"))
      << terminal.screen().RowText(10);
  terminal.Press(Key::kEsc);
  ASSERT_TRUE(terminal.WaitForText(24, "F1 - Hilfe; F4 - Zeitplan"))
      << terminal.screen().RowText(24);
  ASSERT_TRUE(terminal.WaitForText(11, "Willkommen! Diese Datei erklärt alles, was Ihr über"))
      << terminal.screen().RowText(11);
  EXPECT_NE(terminal.screen().RowText(6).find("14.-16. August 2027 · Kiel"), std::string::npos);
  // Code page 437's Å, where Mazovia has Ą.
  EXPECT_NE(terminal.screen().RowText(22).find("Lübeck und Århus"), std::string::npos)
      << terminal.screen().RowText(22);
}

}  // namespace testing_support
