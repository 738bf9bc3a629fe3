#pragma once

namespace kalmero {

class Eingang;
class Forms;

// Registers the helix window and wires the main window's helix button to it.
void registerHelix(Forms &forms, Eingang &eingang);

} // namespace kalmero
