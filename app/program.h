#pragma once

#include "journal/experience.h"
#include "print/frmdruck.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QIcon;
class QLabel;

namespace kalmero {

class Eingang;
class Forms;
class FrmRadius;
class SketchPanel;
namespace journal {
class Journal;
}

// The job an experience line is asked for: like jobs, or the springback
// window's grade and section.
using ExperienceJob = std::variant<journal::ExperienceQuery, journal::SpringbackQuery>;

// The whole program: every window registered by name and every button of the
// main window wired to the dialog it opens. This is the one place that knows
// all windows; the windows themselves know each other only by name.
class Program
{
public:
    Program();
    ~Program();

    Forms &forms() { return *m_forms; }
    Eingang &eingang() { return *m_eingang; }
    // The sketch of the bend on the main window.
    SketchPanel &sketch() { return *m_sketch; }
    journal::Journal &journal() { return *m_journal; }

private:
    // The main window and the dialogs that belong to it.
    void registerMainWindow();
    void showMainWindow();
    // The features' windows, each wired to its button on the main window.
    void wireMasterData();
    void wireSpringback();
    void wireHelix();
    // The job sheet; a sheet that reached the printer is a journal entry.
    void wirePrint();
    void attachSketch();
    void followInfeedDialog(FrmRadius &dialog);
    // The line that shows the experience of like jobs after an infeed was computed.
    void attachExperience();
    // Asks the journal for the experience the job has: with the springback
    // window open on a grade and section, the effective yield learned for
    // them; otherwise that of like jobs, after an infeed was computed.
    void askJobExperience();
    // What askJobExperience() asks for the job as it stands; none when
    // the job has nothing to ask.
    std::optional<ExperienceJob> experienceJob() const;
    // The line belongs to the job it was asked for: once an input of that
    // job changes, it goes, on the screen and on the sheet.
    void withdrawOutdatedExperience();
    // What the PDF job sheet takes from the sketch, the journal and the settings.
    FrmDruck::PdfSources pdfSources() const;

    // Outlives the windows, which hand it their entries.
    std::unique_ptr<journal::Journal> m_journal;
    std::unique_ptr<Forms> m_forms;
    Eingang *m_eingang = nullptr;
    SketchPanel *m_sketch = nullptr;
    // Where the experience of like jobs is shown.
    std::function<void(const QString &)> m_showExperience;
    // The job the line shown, or asked for, belongs to.
    std::optional<ExperienceJob> m_experienceFor;
    // Set when "Ende" has unloaded the main window: the one deadline the
    // end waits for everything by, started when "Ende" asked the journal.
    std::optional<QDeadlineTimer> m_endDeadline;
};

// The program's icon: a tube bent between three rolls. Every window shows it.
QIcon programIcon();

// Sets the icon and the look shared by every window and the language of the toolkit's own
// dialogs and menus, then shows the main window maximized.
// main() and the tests both start the program through it.
std::unique_ptr<Program> start();

} // namespace kalmero
