#pragma once

#include <QString>

#include <functional>

namespace kalmero {

class Eingang;
class Forms;

// Registers the job sheet and wires the main window's "drucken" to it; the
// sheet asks helixRadius for the radius of the open helix window.
void registerPrint(Forms &forms, Eingang &eingang, std::function<QString()> helixRadius);

} // namespace kalmero
