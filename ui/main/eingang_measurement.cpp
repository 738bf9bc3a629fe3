// The two buttons of the main window that work with the measuring bridge:
// evaluating a gauge reading, and the reading expected for a radius.

#include "ui/main/eingang.h"

#include "calc/checked.h"
#include "calc/measurement.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/look.h"
#include "ui/kit/messages.h"
#include "ui/kit/textbox.h"
#include "ui/main/eingang_readingtexts.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <utility>

namespace kalmero {

void Eingang::radiusClick()
{
    evaluateReading(false);
}

void Eingang::confirmReading()
{
    evaluateReading(true);
}

void Eingang::setReadingKnowledge(ReadingKnowledgeSource source)
{
    m_readingKnowledge = std::move(source);
}

ReadingJob Eingang::readingJob() const
{
    const calc::Separators seps = separators();
    return {calc::ParseReal(text(ui.txtmat), seps), calc::ParseReal(text(ui.txtrolle), seps),
            calc::ParseReal(text(ui.txtmas), seps), calc::ParseReal(text(ui.txtdz), seps)};
}

void Eingang::evaluateReading(bool confirmed)
{
    // The bridge width's label shows once a measuring tool has been chosen.
    if (!ui.lbbruecke->isVisibleTo(this)) {
        notice(messages::kNoMeasuringTool);
        return;
    }
    const calc::Separators seps = separators();

    // The deduction is subtracted once per reading: while the field still
    // holds the net reading this button wrote, the reading it came from is
    // taken again, with the deduction that stands in its field now.
    const QString reading
        = m_takenReading && ui.txtmw->text() == m_takenReading->net ? m_takenReading->reading : ui.txtmw->text();
    const std::optional<std::string> net = calc::NetReading(reading.toStdString(), text(ui.txtabzug), seps);

    // What the reading gives is held against what the job makes possible
    // before anything is written: a reading that gives no radius, or one the
    // job cannot give, changes nothing until the operator takes it. With no
    // reading, a radius he typed is the one taken as measured.
    const bool typedRadius = reading.trimmed().isEmpty() && m_radiusTyped;
    std::optional<double> radius;
    if (typedRadius)
        radius = calc::ParseReal(text(ui.txtar), seps);
    else if (const std::optional<std::string> r
             = calc::RadiusFromReading(net ? *net : text(ui.txtmw), text(ui.txtbruecke), text(ui.txtmat), seps))
        radius = calc::ParseReal(*r, seps);
    const ReadingVerdict verdict
        = CheckReadingRadius(radius, readingJob(), m_readingKnowledge ? m_readingKnowledge() : ReadingKnowledge{});
    if (verdict.doubt == ReadingDoubt::NoRadius || (verdict.doubt != ReadingDoubt::None && !confirmed)) {
        showDoubt(reading, typedRadius, radius, verdict);
        return;
    }
    withdrawDoubt();

    if (net) {
        ui.txtmw->setText(qtext(*net));
        m_takenReading = TakenReading{reading, ui.txtmw->text()};
    }

    if (const std::optional<std::string> reached
        = calc::RadiusFromReading(text(ui.txtmw), text(ui.txtbruecke), text(ui.txtmat), seps)) {
        write(ui.txtar, reached);
        m_radiusTyped = false;
    }
    ui.LBAR->show();
    ui.txtar->show();

    // A correction worked from zeros would be a number the operator might set
    // on the machine; the field is emptied instead, so that no earlier
    // correction stays behind either.
    std::optional<std::string> correction;
    if (calc::CorrectionIsComputable(text(ui.txtar), text(ui.txtrolle), text(ui.txtmas), text(ui.txtdz), seps))
        correction
            = calc::InfeedCorrectionForRadius(text(ui.txtar), text(ui.txtrolle), text(ui.txtmas), text(ui.txtdz), seps);
    if (correction)
        ui.txtzuko->setText(qtext(*correction));
    else
        ui.txtzuko->clear();
    ui.lbzuko->show();
    // Once red, the field stays red for every later correction, 0 included.
    if (calc::notZero(calc::ParseReal(text(ui.txtzuko), seps))) {
        QPalette p = ui.txtzuko->palette();
        p.setColor(QPalette::Text, look::red);
        ui.txtzuko->setPalette(p);
    }
    // The radius reached and the correction belong to this reading, on this
    // machine and roll, for this infeed and this job's radius; the net
    // reading is the operator's, no computed value.
    resultsComputed({ui.txtar, ui.txtzuko},
                    {ui.txtradius, ui.txtdz, ui.txtmas, ui.txtrolle, ui.txtmat, ui.txtbruecke, ui.txtmw});
    m_outdated.forget(ui.txtmw);
    if (correction) {
        Job evaluated = job();
        evaluated.setTakenReading(reading);
        evaluated.setReadingConfirmed(verdict.doubt != ReadingDoubt::None);
        emit correctionWritten(evaluated);
    } else {
        notice(messages::kNoCorrection);
    }
}

void Eingang::showDoubt(const QString &reading, bool typedRadius, const std::optional<double> &radius,
                        const ReadingVerdict &verdict)
{
    const calc::Separators seps = separators();
    const auto mm = [&seps](double value) { return qtext(calc::FormatReal(value, seps)); };
    QString line;
    if (verdict.doubt == ReadingDoubt::NoRadius)
        line = reading.trimmed().isEmpty() ? readingtexts::kNoReading
                                           : readingtexts::kGivesNoRadius.arg(reading.trimmed());
    else if (typedRadius)
        line = readingtexts::kTypedRadius.arg(mm(std::round(*radius)));
    else
        line = readingtexts::kGivesRadius.arg(reading.trimmed(), mm(std::round(*radius)));
    // The range is widened to whole millimetres, never narrowed.
    if (const std::optional<calc::RadiusRange> &expected = verdict.expected)
        line += QStringLiteral("; ")
            + (std::isfinite(expected->flattest)
                   ? readingtexts::kExpected.arg(mm(std::floor(expected->tightest)), mm(std::ceil(expected->flattest)))
                   : readingtexts::kExpectedAtLeast.arg(mm(std::floor(expected->tightest))));
    ui.lbmesszweifel->setText(line + QStringLiteral(". ") + readingtexts::kMeasureAgain);
    ui.lbmesszweifel->show();
    // A reading that gives no radius has nothing to take.
    ui.uebernehmen->setVisible(verdict.doubt != ReadingDoubt::NoRadius);
}

void Eingang::withdrawDoubt()
{
    ui.lbmesszweifel->hide();
    ui.lbmesszweifel->clear();
    ui.uebernehmen->hide();
}

void Eingang::messwertClick()
{
    if (!ui.lbbruecke->isVisibleTo(this)) {
        notice(messages::kNoMeasuringTool);
        return;
    }
    const std::optional<std::string> reading = calc::MeasuredValueForRadius(
        text(ui.txtar), text(ui.txtmat), text(ui.txtbruecke), text(ui.txtabzug), separators());
    writeReading(reading);
    if (reading)
        resultsComputed({ui.txtmw}, {ui.txtar, ui.txtmat, ui.txtbruecke, ui.txtabzug});
    ui.LBMW->show();
    ui.txtmw->show();
}

void Eingang::writeReading(const std::optional<std::string> &reading)
{
    if (!reading)
        return;
    ui.txtmw->setText(qtext(*reading));
    // A gross reading written here is a new reading, even where its text
    // equals the net reading the last evaluation left: a write that keeps
    // the text raises no change, so the field's change cannot tell.
    m_takenReading.reset();
}

} // namespace kalmero
