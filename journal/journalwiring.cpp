#include "journal/journalwiring.h"

#include "journal/auftragsbuch.h"
#include "journal/jobentries.h"
#include "journal/journal.h"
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

} // namespace kalmero
