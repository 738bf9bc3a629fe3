#pragma once

#include <QString>

#include <functional>

namespace kalmero {

class Eingang;
class Forms;
namespace journal {
class Journal;
}

// Registers the window "Auftragsbuch", wires the main window's
// "Auftragsbuch" to it, and hands the journal an entry for every measurement
// the main window evaluated; helixRadius gives the radius of the open helix
// window, if any.
void registerJournal(Forms &forms, Eingang &eingang, journal::Journal &journal, std::function<QString()> helixRadius);

// After an infeed was computed: asks the journal for the experience of like
// jobs, which answers through experienceFound(). False when the main window
// holds no computed job to compare.
bool askExperience(const Eingang &eingang, journal::Journal &journal);

} // namespace kalmero
