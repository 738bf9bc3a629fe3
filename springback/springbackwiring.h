#pragma once

#include "springback/frmrueck.h"

namespace kalmero {

// Registers the springback window, wires the main window's button
// „Rückfederung“ to it and clears it on "NEU". The scale setting goes into
// the settings file; the window's "Werkstoff wählen …" calls openGrades.
void registerSpringback(Forms &forms, Eingang &eingang, const QString &settingsFile, FrmRueck::OpenGrades openGrades);

} // namespace kalmero
