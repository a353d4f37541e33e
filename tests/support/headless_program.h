#pragma once
// A fresh program on a fresh headless machine, and ways to read its screen.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "frame/program.h"
#include "platform/headless/headless.h"

namespace testing_support {

class HeadlessProgram {
 public:
  explicit HeadlessProgram(std::size_t heap_budget = platform::ScreenHeap::kDefaultBudget)
      : machine(heap_budget), program(machine.platform) {}

  // Runs the whole program; the exit code, whether it returned or called Exit.
  int Run();
  // Adds key codes to the script.
  void Type(std::initializer_list<std::uint8_t> codes);

  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  // The 80 character codes of a row, as bytes.
  std::string RowChars(int row) const;

  platform::headless::HeadlessMachine machine;
  frame::Program program;
};

// Extended keys, as 0 and the scan code.
namespace keys {
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::initializer_list<std::uint8_t> kF1 = {0, 59};
inline constexpr std::initializer_list<std::uint8_t> kF2 = {0, 60};
inline constexpr std::initializer_list<std::uint8_t> kF3 = {0, 61};
inline constexpr std::initializer_list<std::uint8_t> kHome = {0, 71};
inline constexpr std::initializer_list<std::uint8_t> kUp = {0, 72};
inline constexpr std::initializer_list<std::uint8_t> kPageUp = {0, 73};
inline constexpr std::initializer_list<std::uint8_t> kEnd = {0, 79};
inline constexpr std::initializer_list<std::uint8_t> kDown = {0, 80};
inline constexpr std::initializer_list<std::uint8_t> kPageDown = {0, 81};
}  // namespace keys

}  // namespace testing_support
