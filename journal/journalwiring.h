#pragma once

#include "core/job.h"
#include "core/springbackmeasurement.h"

#include <QString>

#include <functional>
#include <optional>

namespace kalmero {

class Eingang;
class Forms;
class FrmRueck;
namespace journal {
class Journal;
}

// Registers the window "Auftragsbuch", wires the main window's
// "Auftragsbuch" to it, and hands the journal an entry for every measurement
// the main window evaluated; helixRadius gives the radius of the open helix
// window, if any, and springback what the open springback window knows of
// the measurement (it takes the measurement only after this entry is made,
// so it is asked, not heard).
void registerJournal(Forms &forms, Eingang &eingang, journal::Journal &journal, std::function<QString()> helixRadius,
                     std::function<std::optional<SpringbackMeasurement>()> springback);

// After an infeed was computed: asks the journal for the experience of like
// jobs, which answers through experienceFound(). False when the job holds
// no computed infeed to compare.
bool askExperience(const Job &job, journal::Journal &journal);

// Tells the springback window what the journal's measurements on its machine
// say of the machine: asked, off the screen's thread, whenever the machine
// (its shaft distance) or the grade changes and after each measurement; the
// answer reaches the window through setMachineKnowledge().
void learnMachine(FrmRueck &window, Eingang &eingang, journal::Journal &journal);

} // namespace kalmero
