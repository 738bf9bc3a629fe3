#include "journal/journalwiring.h"

#include "journal/auftragsbuch.h"
#include "journal/jobentries.h"
#include "journal/journal.h"
#include "springback/frmrueck.h"
#include "ui/kit/builders.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>

#include <memory>

namespace kalmero {

namespace {

// While entries are being lost, a small red mark in the corner of
// "Auftragsbuch" says so; its tip, and the button's, is the journal's line.
void showLosses(Eingang &eingang, journal::Journal &journal)
{
    QPushButton *button = eingang.ui.auftragsbuch;
    auto *mark = new QLabel(QStringLiteral("!"), button);
    mark->setObjectName("auftragsbuchgestoert");
    mark->setAlignment(Qt::AlignCenter);
    mark->setFont(look::boldFont(mark, 8));
    constexpr int kSize = 14;
    mark->setGeometry(button->width() - kSize - 2, 2, kSize, kSize);
    mark->setAutoFillBackground(true);
    // Inside a button a label would take the button's roles, and its colours.
    mark->setBackgroundRole(QPalette::Window);
    mark->setForegroundRole(QPalette::WindowText);
    QPalette p = mark->palette();
    p.setColor(QPalette::Window, look::red);
    p.setColor(QPalette::WindowText, look::white);
    mark->setPalette(p);
    mark->hide();
    QObject::connect(&journal, &journal::Journal::faultChanged, mark, [&journal, button, mark](const QString &line) {
        const bool losing = journal.isLosing();
        mark->setVisible(losing);
        mark->setToolTip(losing ? line : QString());
        button->setToolTip(losing || journal.isWaiting() ? line : QString());
    });
}

// The place of the line that says entries wait for the server: beside
// "Rückfederung", under "NEU", next to "Auftragsbuch", in the room the
// laid-out window leaves there.
constexpr QRect kWaitingPlace(10080, 5400, 1680, 855);

// While entries wait in the outbox for a server that could not take them,
// a line beside "Auftragsbuch" says how many ("1 Eintrag wartet auf den
// Server"); its tip is the journal's line, with the reason.
void showWaiting(Eingang &eingang, journal::Journal &journal)
{
    QLabel *line
        = addLabel(&eingang, "auftragsbuchwartet", QString(),
                   twipsRect(kWaitingPlace.x(), kWaitingPlace.y(), kWaitingPlace.width(), kWaitingPlace.height()),
                   LabelLines::Wrapped, Qt::AlignCenter);
    line->setFont(look::boldFont(line, line->font().pointSizeF()));
    line->setAutoFillBackground(true);
    line->setContentsMargins(4, 2, 4, 2);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, look::lightYellow);
    p.setColor(QPalette::WindowText, Qt::black);
    line->setPalette(p);
    line->hide();
    QObject::connect(&journal, &journal::Journal::faultChanged, line, [&journal, line] {
        const bool waiting = journal.isWaiting() && journal.waitingCount() > 0;
        line->setText(waiting ? journal::waitingEntries(journal.waitingCount()) : QString());
        line->setToolTip(waiting ? journal.waitingLine() : QString());
        line->setVisible(waiting);
    });
}

} // namespace

void registerJournal(Forms &forms, Eingang &eingang, journal::Journal &journal, std::function<QString()> helixRadius,
                     std::function<std::optional<SpringbackMeasurement>()> springback)
{
    forms.registerForm(Window::Auftragsbuch, [&journal, &forms] { return new Auftragsbuch(journal, forms); });
    QObject::connect(eingang.ui.auftragsbuch, &QPushButton::clicked, &eingang,
                     [&forms] { forms.show(Window::Auftragsbuch); });
    showLosses(eingang, journal);
    showWaiting(eingang, journal);
    // "Ende" tells how many entries were not written, once for each new
    // loss, and how many wait in the outbox, once for each new one waiting;
    // told, the next "Ende" ends.
    struct Told
    {
        int lost = 0;
        int waiting = 0;
    };
    forms.setEndQuery(&eingang, [&journal, &eingang, told = std::make_shared<Told>()] {
        const auto nothingNew
            = [&] { return journal.lostCount() <= told->lost && qMax(0, journal.waitingCount()) <= told->waiting; };
        // After a notice, an "Ende" with nothing new since ends at once: the
        // first one has waited for a server that holds a send already.
        if ((told->lost > 0 || told->waiting > 0) && journal.pending() == 0 && nothingNew())
            return true;
        journal.settle(QDeadlineTimer(journal::Journal::kEndWaitMs));
        const int lost = journal.lostCount();
        const int waiting = qMax(0, journal.waitingCount());
        const bool newWaiting = waiting > told->waiting;
        // Sent meanwhile, they are no longer told.
        told->waiting = qMin(told->waiting, waiting);
        if (lost > told->lost) {
            told->lost = lost;
            eingang.notice(journal::lostEntriesNotice(lost));
            return false;
        }
        if (newWaiting) {
            told->waiting = waiting;
            eingang.notice(journal::waitingEntriesNotice(waiting));
            return false;
        }
        return true;
    });

    // A measurement evaluated, once per evaluation.
    auto record = std::make_shared<journal::MeasurementRecord>();
    QObject::connect(&eingang, &Eingang::correctionWritten, &eingang,
                     [&journal, record, helixRadius = std::move(helixRadius),
                      springback = std::move(springback)](const Job &evaluated) {
                         const journal::Entry entry = journal::measurementEntry(
                             evaluated, helixRadius(), springback ? springback() : std::nullopt);
                         if (record->isNew(entry, evaluated.readingNumber()))
                             journal.record(entry, evaluated.separators());
                     });
}

bool askExperience(const Job &job, journal::Journal &journal)
{
    const std::optional<journal::ExperienceQuery> query = journal::likeJobs(job);
    if (!query)
        return false;
    journal.askExperience(*query);
    return true;
}

void learnMachine(FrmRueck &window, Eingang &eingang, journal::Journal &journal)
{
    // What was asked last: the machine and the grade with its values.
    struct Asked
    {
        double shaftDistance = 0;
        QString grade;
        calc::Material material;
    };
    auto asked = std::make_shared<std::optional<Asked>>();
    const auto machineOf = [&window, &eingang] {
        if (const std::optional<SpringbackJob> job = window.job())
            return job->job.shaftDistance;
        return eingang.job().value(JobField::ShaftDistance).value_or(0);
    };
    const auto ask = [&window, &journal, asked, machineOf](bool always) {
        Asked now;
        now.shaftDistance = machineOf();
        if (const std::optional<SpringbackJob> job = window.job()) {
            now.grade = job->grade.trimmed();
            now.material = job->job.material;
        }
        const auto same = [&now](const Asked &a) {
            return a.shaftDistance == now.shaftDistance && a.grade == now.grade
                && a.material.yieldStrength == now.material.yieldStrength && a.material.modulus == now.material.modulus
                && a.material.hardeningModulus == now.material.hardeningModulus;
        };
        if (!always && *asked && same(**asked))
            return;
        *asked = now;
        if (!(now.shaftDistance > 0)) {
            window.setMachineKnowledge(0, std::nullopt);
            return;
        }
        journal::MachineQuery query;
        query.shaftDistance = now.shaftDistance;
        if (!now.grade.isEmpty())
            query.grades.append({now.grade, now.material});
        journal.askMachine(query);
    };
    QObject::connect(
        &journal, &journal::Journal::machineLearned, &window,
        [&window, machineOf](double shaftDistance, const std::optional<calc::MachineKnowledge> &knowledge) {
            // An answer for a machine the window has left counts no more.
            if (shaftDistance == machineOf())
                window.setMachineKnowledge(shaftDistance, knowledge);
        });
    QObject::connect(&window, &FrmRueck::inputsChanged, &window, [ask] { ask(false); });
    QObject::connect(&eingang, &Eingang::jobChanged, &window, [ask] { ask(false); });
    // A measurement taken is one more bend the machine is known by.
    QObject::connect(&window, &FrmRueck::measured, &window, [ask] { ask(true); });
    ask(true);
}

} // namespace kalmero
