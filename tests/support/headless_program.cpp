/*
 * Runs the program on an in-memory machine: tests queue keys with Type, call Run, then read
 * characters and attributes from the machine's screen bytes.
 */
#include "support/headless_program.h"

#include "frame/startup.h"
#include "platform/pc.h"

namespace testing_support {

namespace pc = platform::pc;

int HeadlessProgram::Run() {
  try {
    return frame::RunProgram(program);
  } catch (const platform::headless::ProgramExit& exit) {
    // Exit arrives here as an exception, which unwinds the program's stack and yields its code.
    return exit.code;
  }
}

void HeadlessProgram::Type(std::initializer_list<std::uint8_t> codes) {
  // Appended, so successive calls play in order.
  machine.keyboard.keys.insert(machine.keyboard.keys.end(), codes);
}

std::uint8_t HeadlessProgram::CharAt(int column, int row) const {
  return machine.video.screen[CharByte(pc::kColumns * row + column)];
}

std::uint8_t HeadlessProgram::AttrAt(int column, int row) const {
  return machine.video.screen[CharByte(pc::kColumns * row + column) + 1];
}

std::string HeadlessProgram::RowChars(int row) const {
  std::string chars;
  for (int column = 0; column < pc::kColumns; ++column)
    chars += static_cast<char>(CharAt(column, row));
  return chars;
}

}  // namespace testing_support
