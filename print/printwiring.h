#pragma once

#include "print/frmdruck.h"

#include <QString>

#include <functional>

namespace kalmero {

class Eingang;
class Forms;

// Registers the job sheet and wires the main window's "drucken" to it; the
// sheet asks helixRadius for the radius of the open helix window, and tells
// printed about each sheet that reached the printer.
void registerPrint(Forms &forms, Eingang &eingang, std::function<QString()> helixRadius,
                   std::function<void(const Job &rows, const QString &helixRadius)> printed = {},
                   FrmDruck::PdfSources pdfSources = {});

} // namespace kalmero
