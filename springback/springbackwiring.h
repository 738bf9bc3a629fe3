#pragma once

#include "springback/frmrueck.h"

namespace kalmero {

class Eingang;
class Forms;

// Registers the springback window, wires the main window's button
// „Rückfederung“ to it and clears it on "NEU". The scale setting goes into
// the settings file; the window's "Werkstoff wählen …" calls openGrades;
// created, when given, is told of each window made.
void registerSpringback(Forms &forms, Eingang &eingang, const QString &settingsFile, FrmRueck::OpenGrades openGrades,
                        std::function<void(FrmRueck &)> created = {});

} // namespace kalmero
