#pragma once

#include "helix/frmwendel.h"

namespace kalmero {

// Registers the helix window and wires the main window's helix button to it;
// "OK" of the helix window opens the infeed dialog through openInfeed.
void registerHelix(Forms &forms, Eingang &eingang, FrmWendel::OpenInfeed openInfeed);

} // namespace kalmero
