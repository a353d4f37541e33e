// A storm of random keys against a model of the view: after every key the
// window shows exactly the lines that TopLine selects, and nothing outside
// the window has changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <random>
#include <vector>

#include "data/blocks.h"
#include "platform/pc.h"
#include "support/default_sheet.h"
#include "support/headless_program.h"

namespace {

using testing_support::CharByte;
using testing_support::HeadlessProgram;
using testing_support::kCells;

using namespace platform::pc;

struct Key {
  bool extended;
  std::uint8_t code;
};

// Moves the model's top line as the view must.
int ModelTopLine(int top_line, std::uint8_t scan_code, int line_count) {
  const int last_page = line_count - 17;
  switch (scan_code) {
    case kDown:
      return top_line < last_page ? top_line + 1 : top_line;
    case kUp:
      return top_line > 0 ? top_line - 1 : top_line;
    case kPageDown:
      return std::min(top_line + 17, last_page);
    case kPageUp:
      return std::max(top_line - 17, 0);
    case kEnd:
      return last_page;
    case kHome:
      return 0;
    default:
      return top_line;
  }
}

// Mostly moves, with plain keys, unknown extended keys and the information
// screen among them; never Esc (it would end the storm), F2, F3, nor a scan
// code of 0, which no key gives.
Key RandomKey(std::mt19937& random) {
  static constexpr std::uint8_t kMoves[] = {kHome, kUp, kPageUp, kEnd, kDown, kPageDown};
  std::uint8_t code;
  switch (std::uniform_int_distribution<int>(0, 9)(random)) {
    case 0:
      do code = static_cast<std::uint8_t>(random());
      while (code == kExtendedKey || code == kEsc);
      return {false, code};
    case 1:
      do code = static_cast<std::uint8_t>(random());
      while (code == kExtendedKey || code == kEsc || code == kF2 || code == kF3);
      return {true, code};
    case 2:
      return {true, kF1};
    default:
      return {true, kMoves[random() % std::size(kMoves)]};
  }
}

struct StormCase {
  std::uint16_t trailer_line_count;
  int effective_line_count;
};

class KeyStorm : public ::testing::TestWithParam<StormCase> {};

TEST_P(KeyStorm, WindowAlwaysShowsTheLinesOfTopLine) {
  constexpr int kKeys = 100000;
  const StormCase storm = GetParam();
  HeadlessProgram run;
  std::ofstream(run.machine.PathOf("WP_INFO.MOD"), std::ios::binary)
      << "module" << static_cast<char>(storm.trailer_line_count & 0xFF)
      << static_cast<char>(storm.trailer_line_count >> 8) << '\0';
  const auto text = testing_support::BuiltInText();
  std::mt19937 random(20261222);
  std::array<std::uint8_t, kScreenBytes> outside{};  // the start-up screen outside the window
  int keys_sent = 0, model_top_line = 0, failures = 0;
  bool in_information = false;

  auto check_screen = [&] {
    const auto& screen = run.machine.video.screen;
    if (run.program.TopLine != model_top_line) ++failures;
    for (int row = 7; row <= 23; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        const std::size_t byte = CharByte(kColumns * row + column);
        const auto in_text =
            static_cast<std::size_t>(kColumns * (model_top_line + row - 7) + column);
        if (screen[byte] != text[in_text] || screen[byte + 1] != 0x1F) ++failures;
      }
    }
    for (int cell = 0; cell < kCells; ++cell) {
      if (cell / kColumns >= 7 && cell / kColumns <= 23) continue;
      const std::size_t byte = CharByte(cell);
      if (screen[byte] != outside[byte] || screen[byte + 1] != outside[byte + 1]) ++failures;
    }
  };

  run.machine.keyboard.on_key_wait = [&] {
    auto& queue = run.machine.keyboard.keys;
    if (!queue.empty()) return;  // the second code of a key
    if (keys_sent == 0) outside = run.machine.video.screen;
    if (!in_information && failures == 0) check_screen();
    if (keys_sent == kKeys || failures > 0) {
      queue.push_back(kEsc);
      if (in_information) queue.push_back(kEsc);
      return;
    }
    const Key key = RandomKey(random);
    ++keys_sent;
    if (key.extended) queue.push_back(kExtendedKey);
    queue.push_back(key.code);
    if (in_information) {
      in_information = false;  // any first code closes it; a scan code after it is dropped
    } else if (key.extended) {
      in_information = key.code == kF1;
      model_top_line = ModelTopLine(model_top_line, key.code, storm.effective_line_count);
    }
  };

  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(failures, 0) << "first wrong screen after key " << keys_sent;
  EXPECT_EQ(keys_sent, kKeys);
}

INSTANTIATE_TEST_SUITE_P(LineCounts, KeyStorm,
                         ::testing::Values(StormCase{606, 606}, StormCase{40, 40},
                                           StormCase{0, 606}),
                         [](const auto& param_info) {
                           return "trailer_" + std::to_string(param_info.param.trailer_line_count);
                         });

}  // namespace
