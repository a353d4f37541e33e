#pragma once
// A party's package never takes another's place on the machine that builds it: its name
// is no installed package's, and its programs are no installed package's files.

#include <string>

#include "kit/faults.h"
#include "kit/settings.h"

namespace kit {

// Asks dpkg; on a machine without it, nothing is found.
void CheckNameIsFree(const std::string& name, const Settings& settings, Faults& faults);

}  // namespace kit
