#pragma once

namespace kalmero {

class Eingang;
class Forms;

// Registers the job sheet and wires the main window's "drucken" to it.
void registerPrint(Forms &forms, Eingang &eingang);

} // namespace kalmero
