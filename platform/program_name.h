#pragma once
// The name the running program goes by, as it was built or installed ("wpinfo-vga",
// "pixelsommer"): every line it prints about itself starts with it.

#include <string>
#include <string_view>

namespace platform {

// Set once by the program's main, before it prints anything.
void SetProgramName(std::string_view name);

// WPINFO_NAME until SetProgramName is called.
const std::string& ProgramName();

}  // namespace platform
