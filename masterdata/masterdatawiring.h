#pragma once

namespace kalmero {

class Eingang;
class Forms;

// Registers the material, machine, roll and measuring-tool dialogs and wires
// the four master-data buttons of the main window to them.
void registerMasterData(Forms &forms, Eingang &eingang);

} // namespace kalmero
