#pragma once
// The programs' arguments, read by the rows of option_table.h on every target (the
// page turns its URL parameters into the same arguments).

#include <span>
#include <string>

#include "data/venue.h"

namespace platform::options {

// The exit code of a command line that cannot be read.
inline constexpr int kExitUsage = 2;

struct Arguments {
  bool help = false;
  bool version = false;
  data::VenueMode venue;  // as given; data::WithPackVenue fills in the pack's
  std::string pack;       // --pack's file; empty when none is named
  std::string error;      // why an argument cannot be read; empty when all can
};

// `arguments`, the program's name excluded. An argument that is no option of the
// table, or whose value is not one the option takes, is an error; so are the venue
// mode's other options without --venue, unless --help or --version answers first.
// Of an option given twice the last counts.
Arguments ReadArguments(std::span<const char* const> arguments);

}  // namespace platform::options
