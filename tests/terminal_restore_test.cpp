// Every way the real program ends, from every place it can wait, gives the terminal
// back as it was (alternate screen left, cursor shown, the same pty modes) with the
// exit code that way of ending has.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/pc.h"
#include "support/process_stats.h"
#include "support/wpinfo_session.h"

namespace {

namespace pc = platform::pc;
using testing_support::Key;
using testing_support::PtyTerminal;
using namespace std::chrono_literals;

struct Place {
  const char* name;
  std::optional<std::uint8_t> device;  // the trailer's device byte; nullopt: no music file
  // Brings the program to the place; false when it does not get there.
  std::function<bool(PtyTerminal&)> reach;
  bool esc_only_closes_a_dialog;
};

struct Ending {
  const char* name;
  int signal_number;  // 0: a byte typed on the terminal
  const char* typed;
  int exit_code;
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

const Place kPlaces[] = {
    {"KeyWait", std::nullopt, [](PtyTerminal&) { return true; }, false},
    {"InformationDialog", std::nullopt,
     [](PtyTerminal& terminal) {
       terminal.Press(Key::kF1);
       return terminal.WaitUntil([&] {
         for (int row = 7; row < 24; ++row) {
           if (terminal.screen().RowText(row).find("Autorzy:") != std::string::npos) return true;
         }
         return false;
       });
     },
     true},
    {"SoundDialog", pc::kNoDevice,
     [](PtyTerminal& terminal) { return terminal.WaitForText(8, "Konfiguracja"); }, true},
    {"MusicPlaying", pc::kSoundBlaster,
     [](PtyTerminal& terminal) {
       // The output's thread runs beside the main one while the module plays.
       return terminal.WaitUntil(
           [&] { return testing_support::ThreadCount(terminal.pid()).value_or(0) >= 2; });
     },
     false},
};

const Ending kEndings[] = {
    {"Esc", 0, "\x1b", pc::kExitNormal},         {"CtrlC", 0, "\x03", pc::kExitBreak},
    {"SIGINT", SIGINT, nullptr, pc::kExitBreak}, {"SIGTERM", SIGTERM, nullptr, pc::kExitBreak},
    {"SIGHUP", SIGHUP, nullptr, pc::kExitBreak},
};

class EndingAt : public testing::TestWithParam<std::tuple<Place, Ending>> {};

TEST_P(EndingAt, GivesTheTerminalBackWithItsExitCode) {
  const auto& [place, ending] = GetParam();
  const testing_support::ScratchDirectory directory(place.name);
  if (place.device) {
    testing_support::WriteBytes(directory.MusicFile(),
                                testing_support::DefaultModule(*place.device));
  }
  const auto terminal =
      testing_support::StartWpinfo(testing_support::SessionOptions(directory.path()));
  ASSERT_TRUE(terminal);
  ASSERT_TRUE(place.reach(*terminal)) << "did not reach " << place.name;
  if (ending.signal_number != 0) {
    terminal->SendSignal(ending.signal_number);
  } else {
    terminal->Send(ending.typed);
    // Esc in a dialog answers it; the next Esc, at the key wait, ends the program.
    if (ending.exit_code == 0 && place.esc_only_closes_a_dialog) {
      EXPECT_FALSE(terminal->WaitForExit(300ms).has_value());
      terminal->Press(Key::kEsc);
    }
  }
  EXPECT_EQ(terminal->WaitForExit(), ending.exit_code);
  testing_support::ExpectTerminalGivenBack(*terminal);
}

INSTANTIATE_TEST_SUITE_P(Table, EndingAt,
                         testing::Combine(testing::ValuesIn(kPlaces), testing::ValuesIn(kEndings)),
                         [](const testing::TestParamInfo<std::tuple<Place, Ending>>& param_info) {
                           return std::string(std::get<0>(param_info.param).name) + "_" +
                                  std::get<1>(param_info.param).name;
                         });

// Standard input that ends reads as Esc wherever the program waits: a sound dialog
// is answered with Esc (no device), and the key wait then ends the program.
class StandardInputClosed : public testing::TestWithParam<Place> {};

TEST_P(StandardInputClosed, EndsAsEscWithCodeZero) {
  const Place& place = GetParam();
  const testing_support::ScratchDirectory directory(place.name);
  if (place.device) {
    testing_support::WriteBytes(directory.MusicFile(),
                                testing_support::DefaultModule(*place.device));
  }
  testing_support::PtyOptions options = testing_support::SessionOptions(directory.path());
  options.stdin_from_null = true;
  PtyTerminal terminal(testing_support::WpinfoBinary(), options);
  EXPECT_EQ(terminal.WaitForExit(), 0);
  testing_support::ExpectTerminalGivenBack(terminal);
  EXPECT_NE(terminal.output().find("informacja"), std::string::npos);  // it did show the screen
  if (place.device) {
    const auto after = testing_support::ReadBytes(directory.MusicFile());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->back(), *place.device);
  }
}

INSTANTIATE_TEST_SUITE_P(Places, StandardInputClosed,
                         testing::Values(kPlaces[0], kPlaces[2], kPlaces[3]),
                         [](const testing::TestParamInfo<Place>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
