#include "journal/journalwiring.h"

#include "journal/auftragsbuch.h"
#include "journal/journal.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/forms.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>

#include <array>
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
                     std::function<void(journal::Entry &)> addSpringback)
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

    // A measurement evaluated: the fields as they show it, the reading as
    // taken and the net reading the evaluation wrote back, and the job's
    // order. The same evaluation of the same inputs is one entry: a second
    // click on "Radius ausgeben / Zustellung korrig." records nothing new
    // unless a value changed or the reading was typed again (the next part
    // may well read the same).
    struct LastMeasurement
    {
        std::array<QString, journal::kQuantityCount> texts;
        QString order;
        bool typedSince = true;
    };
    auto last = std::make_shared<LastMeasurement>();
    QObject::connect(eingang.ui.txtmw, &QLineEdit::textEdited, &eingang, [last] { last->typedSince = true; });
    QObject::connect(eingang.ui.Command1, &QPushButton::clicked, &eingang, [last] { last->typedSince = true; });
    QObject::connect(&eingang, &Eingang::correctionWritten, &eingang,
                     [&journal, &eingang, last, helixRadius = std::move(helixRadius),
                      addSpringback = std::move(addSpringback)](const QString &reading) {
                         const Eingang::Ui &job = eingang.ui;
                         journal::Entry entry;
                         entry.time = QDateTime::currentDateTime();
                         entry.kind = journal::Kind::Messung;
                         entry.order = job.txtauftrag->text();
                         using Q = journal::Quantity;
                         entry.text(Q::Material) = job.txtmat->text();
                         entry.text(Q::ShaftDistance) = job.txtmas->text();
                         entry.text(Q::RollRadius) = job.txtrolle->text();
                         entry.text(Q::BridgeWidth) = job.txtbruecke->text();
                         entry.text(Q::Deduction) = job.txtabzug->text();
                         entry.text(Q::DesiredRadius) = job.txtradius->text();
                         entry.text(Q::DirectInfeed) = job.txtdz->text();
                         entry.text(Q::StepwiseInfeed) = job.txts->text();
                         entry.text(Q::Reading) = reading;
                         entry.text(Q::NetReading) = job.txtmw->text();
                         entry.text(Q::RadiusReached) = job.txtar->text();
                         entry.text(Q::Correction) = job.txtzuko->text();
                         entry.text(Q::HelixRadius) = helixRadius();
                         if (addSpringback)
                             addSpringback(entry);
                         if (!last->typedSince && entry.texts == last->texts && entry.order == last->order)
                             return;
                         *last = {entry.texts, entry.order, false};
                         journal.record(entry, separators());
                     });
}

std::optional<journal::ExperienceQuery> likeJobs(const Eingang &eingang)
{
    const Eingang::Ui &job = eingang.ui;
    const calc::Separators seps = separators();
    const auto number = [&seps](const QLineEdit *field) { return calc::ParseReal(text(field), seps); };
    const auto distance = number(job.txtmas), roll = number(job.txtrolle), material = number(job.txtmat),
               radius = number(job.txtradius);
    // Only an infeed that was computed has a job to compare.
    if (!distance || !roll || !material || !radius || job.txtdz->text().isEmpty())
        return std::nullopt;
    return journal::ExperienceQuery{*distance, *roll, *material, *radius};
}

bool askExperience(const Eingang &eingang, journal::Journal &journal)
{
    const std::optional<journal::ExperienceQuery> query = likeJobs(eingang);
    if (!query)
        return false;
    journal.askExperience(*query);
    return true;
}

} // namespace kalmero
