// The whole program on the headless machine with a fixed script of keys, for
// instruction counts that stay the same from run to run: start, 35 PgDn, End,
// Home, F1, Esc (which closes the dialog), Esc.
#include <cstdio>
#include <fstream>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"

namespace pc = platform::pc;

int main() {
  platform::headless::HeadlessMachine machine;
  // A trailer with a device stored, so that no sound dialog waits for an answer.
  std::ofstream(machine.PathOf("WP_INFO.MOD"), std::ios::binary)
      << "module" << '\x5E' << '\x02' << '\x00';
  for (int press = 0; press < 35; ++press)
    machine.keyboard.keys.insert(machine.keyboard.keys.end(), {pc::kExtendedKey, pc::kPageDown});
  machine.keyboard.keys.insert(machine.keyboard.keys.end(),
                               {pc::kExtendedKey, pc::kEnd, pc::kExtendedKey, pc::kHome,
                                pc::kExtendedKey, pc::kF1, pc::kEsc, pc::kEsc});
  core::Program program(machine.platform, *data::BuiltInSheet());
  const int code = frame::RunProgram(program);
  std::printf("exit %d after %zu key reads\n", code, machine.keyboard.keys_read);
  return code;
}
