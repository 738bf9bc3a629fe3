#include "journal/journalwiring.h"

#include "journal/auftragsbuch.h"
#include "journal/jobentries.h"
#include "journal/journal.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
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
        button->setToolTip(losing ? line : QString());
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
    // "Ende" tells how many entries were not written, once for each new
    // loss; told, the next "Ende" ends.
    forms.setEndQuery(&eingang, [&journal, &eingang, told = std::make_shared<int>(0)] {
        journal.settle(QDeadlineTimer(journal::Journal::kEndWaitMs));
        const int lost = journal.lostCount();
        if (lost <= *told)
            return true;
        *told = lost;
        eingang.notice(journal::lostEntriesNotice(lost));
        return false;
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
