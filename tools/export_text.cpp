// Writes W-PARTY.NFO as the desktop viewer exports it (F2), to a file of one's
// choice: the viewer itself runs on the headless machine, without a music file, on the
// build's own pack or the pack file --pack names. The reference for other targets' exports.
//   export_text [--pack FILE] <output>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/program.h"
#include "frame/startup.h"
#include "platform/headless/headless.h"
#include "platform/pc.h"
#include "tools/pack_argument.h"

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::optional<platform::ShownPack> pack = tools::TakePack(args, "export_text");
  if (!pack) return 2;
  if (args.size() != 1) {
    std::cerr << "usage: export_text [--pack FILE] <output>\n";
    return 2;
  }
  platform::headless::HeadlessMachine machine;
  constexpr std::uint8_t kF2[] = {platform::pc::kExtendedKey, platform::pc::kF2};
  machine.keyboard.keys.assign(std::begin(kF2), std::end(kF2));  // then Esc, as input ends
  core::Program program(machine.platform, pack->sheet());
  frame::RunProgram(program);
  std::error_code error;
  std::filesystem::copy_file(machine.PathOf("W-PARTY.NFO"), args[0],
                             std::filesystem::copy_options::overwrite_existing, error);
  if (!error) return 0;
  std::cerr << "export_text: " << error.message() << '\n';
  return 1;
}
