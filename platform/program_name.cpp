/*
 * Keeps the name in one function-local static, built on first use, whatever the initialisation
 * order.
 */
#include "platform/program_name.h"

namespace platform {
namespace {

std::string& Name() {
  static std::string name = WPINFO_NAME;
  return name;
}

}  // namespace

void SetProgramName(std::string_view name) { Name() = name; }

const std::string& ProgramName() { return Name(); }

}  // namespace platform
