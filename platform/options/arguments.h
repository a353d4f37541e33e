#pragma once
// The venue screen mode's options, as every target's command line gives them
// (the page turns its URL parameters into the same arguments).

#include <span>
#include <string>
#include <string_view>

#include "data/venue.h"

namespace platform::options {

// The exit code of a command line that cannot be read.
inline constexpr int kExitUsage = 2;

struct VenueArguments {
  data::VenueMode mode;
  std::string error;  // why an option cannot be read; empty when all can
};

// --venue[=SECONDS_PER_LINE], --venue-resume=SECONDS and --venue-device=DEVICE
// (speaker, covox, soundblaster or 0, 1, 7) among `arguments` (the program's name
// excluded); other arguments are left to whoever reads them.
VenueArguments ReadVenueArguments(std::span<const char* const> arguments);

// Whether `argument` is one of the options above, readable or not.
bool IsVenueOption(std::string_view argument);

// The same from main's arguments; an option that cannot be read ends the program
// with kExitUsage and the reason on standard error, before anything is shown.
data::VenueMode VenueModeOrExit(int argc, const char* const* argv);

}  // namespace platform::options
