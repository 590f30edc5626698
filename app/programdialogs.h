#pragma once

#include "main/programdialogs.h"

namespace velmora {

// The About box (with this program's version line) and the toolbar chooser, as the main window
// opens them.
ProgramDialogs programDialogs();

} // namespace velmora
