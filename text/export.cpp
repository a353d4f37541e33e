#include "text/export.h"

namespace text {

// Lands with the export.
void ExportText(frame::Program&) {}

}  // namespace text
