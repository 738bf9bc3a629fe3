#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kalmero {

class Eingang;
class Forms;
namespace journal {
class Journal;
struct Entry;
struct ExperienceQuery;
} // namespace journal

// Registers the window "Auftragsbuch", wires the main window's
// "Auftragsbuch" to it, and hands the journal an entry for every measurement
// the main window evaluated; helixRadius gives the radius of the open helix
// window, if any, and addSpringback adds to the entry what the open
// springback window knows of the measurement (it takes the measurement only
// after this entry is made, so it is asked, not heard).
void registerJournal(Forms &forms, Eingang &eingang, journal::Journal &journal, std::function<QString()> helixRadius,
                     std::function<void(journal::Entry &)> addSpringback);

// After an infeed was computed: asks the journal for the experience of like
// jobs, which answers through experienceFound(). False when the main window
// holds no computed job to compare.
bool askExperience(const Eingang &eingang, journal::Journal &journal);
// The like jobs of the main window's job; none when it holds no computed job.
std::optional<journal::ExperienceQuery> likeJobs(const Eingang &eingang);

} // namespace kalmero
