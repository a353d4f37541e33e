// Writes W-PARTY.NFO as the desktop viewer exports it (F2), to a file of one's
// choice: the viewer itself runs on the headless machine, without a music file.
// The reference for other targets' exports.
//   export_text <output>

#include <filesystem>
#include <iostream>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: export_text <output>\n";
    return 2;
  }
  platform::headless::HeadlessMachine machine;
  constexpr std::uint8_t kF2[] = {platform::pc::kExtendedKey, platform::pc::kF2};
  machine.keyboard.keys.assign(std::begin(kF2), std::end(kF2));  // then Esc, as input ends
  core::Program program(machine.platform, *data::BuiltInSheet());
  frame::RunProgram(program);
  std::error_code error;
  std::filesystem::copy_file(machine.PathOf("W-PARTY.NFO"), argv[1],
                             std::filesystem::copy_options::overwrite_existing, error);
  if (!error) return 0;
  std::cerr << "export_text: " << error.message() << '\n';
  return 1;
}
