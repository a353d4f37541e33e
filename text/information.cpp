#include "text/information.h"

namespace text {

// Lands with the dialogs.
void ShowInformation(frame::Program&) {}

}  // namespace text
