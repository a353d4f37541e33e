#pragma once
// A fresh program on a fresh headless machine, and ways to read its screen.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "core/program.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"

namespace testing_support {

class HeadlessProgram {
 public:
  explicit HeadlessProgram(std::size_t heap_budget = platform::ScreenHeap::kDefaultBudget)
      : HeadlessProgram(*data::BuiltInSheet(), heap_budget) {}
  // Showing `sheet`, which outlives it.
  explicit HeadlessProgram(const data::Sheet& sheet,
                           std::size_t heap_budget = platform::ScreenHeap::kDefaultBudget)
      : machine(heap_budget), program(machine.platform, sheet) {}

  // Runs the whole program; the exit code, whether it returned or called Exit.
  int Run();
  // Adds key codes to the script.
  void Type(std::initializer_list<std::uint8_t> codes);

  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  // The 80 character codes of a row, as bytes.
  std::string RowChars(int row) const;

  platform::headless::HeadlessMachine machine;
  core::Program program;
};

// The cells of the screen, counted row by row from the top left.
inline constexpr int kCells = platform::pc::kColumns * platform::pc::kRows;
// Where a cell's character byte lies in the screen's bytes; its attribute byte follows.
inline std::size_t CharByte(int cell) { return 2 * static_cast<std::size_t>(cell); }

// Extended keys, as 0 and the scan code.
namespace keys {
namespace pc = platform::pc;
inline constexpr std::uint8_t kEsc = pc::kEsc;
inline constexpr std::uint8_t kEnter = pc::kEnter;
inline constexpr std::initializer_list<std::uint8_t> kF1 = {pc::kExtendedKey, pc::kF1};
inline constexpr std::initializer_list<std::uint8_t> kF2 = {pc::kExtendedKey, pc::kF2};
inline constexpr std::initializer_list<std::uint8_t> kF3 = {pc::kExtendedKey, pc::kF3};
inline constexpr std::initializer_list<std::uint8_t> kHome = {pc::kExtendedKey, pc::kHome};
inline constexpr std::initializer_list<std::uint8_t> kUp = {pc::kExtendedKey, pc::kUp};
inline constexpr std::initializer_list<std::uint8_t> kPageUp = {pc::kExtendedKey, pc::kPageUp};
inline constexpr std::initializer_list<std::uint8_t> kEnd = {pc::kExtendedKey, pc::kEnd};
inline constexpr std::initializer_list<std::uint8_t> kDown = {pc::kExtendedKey, pc::kDown};
inline constexpr std::initializer_list<std::uint8_t> kPageDown = {pc::kExtendedKey, pc::kPageDown};
}  // namespace keys

}  // namespace testing_support
