#include "journal/experience.h"

#include "core/numbertext.h"
#include "journal/journalstore.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace kalmero::journal {

namespace {

// The tolerances within which an earlier job counts as a like one.
constexpr double kMaterialTolerance = 0.05;
constexpr double kRadiusTolerance = 0.10;

QString signedNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded first, so that a tiny negative mean shows as 0,0 without a sign.
    const double rounded = std::round(value * 10) / 10;
    const QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 1);
    return rounded > 0 ? QLatin1Char('+') + text : text;
}

} // namespace

std::optional<Experience> JournalStore::experience(const ExperienceQuery &query)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The index of like jobs holds the kind and the correction too: the
    // scan of a large journal reads no row of the table, only the newest
    // one's time.
    if (!q.prepare(QStringLiteral(
            "SELECT id, korrektur FROM auftragsbuch AS a WHERE art = 'Messung' AND abstand = ? AND rolle = ? "
            "AND material BETWEEN ? AND ? AND radius BETWEEN ? AND ? AND korrektur IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) ORDER BY id DESC")))
        return std::nullopt;
    const double m = qAbs(query.material), r = qAbs(query.desiredRadius);
    q.addBindValue(query.shaftDistance);
    q.addBindValue(query.rollRadius);
    q.addBindValue(m * (1 - kMaterialTolerance));
    q.addBindValue(m * (1 + kMaterialTolerance));
    q.addBindValue(r * (1 - kRadiusTolerance));
    q.addBindValue(r * (1 + kRadiusTolerance));
    if (!q.exec())
        return std::nullopt;
    Experience e;
    double sum = 0;
    QVariant newest;
    while (q.next()) {
        const double correction = q.value(1).toDouble();
        if (e.count == 0) {
            e.lastCorrection = correction;
            newest = q.value(0);
        }
        sum += correction;
        ++e.count;
    }
    if (e.count == 0 || q.lastError().isValid())
        return std::nullopt;
    q.finish();
    if (!q.prepare(QStringLiteral("SELECT zeit FROM auftragsbuch WHERE id = ?")))
        return std::nullopt;
    q.addBindValue(newest);
    if (!q.exec() || !q.next())
        return std::nullopt;
    e.lastDate = QDate::fromString(q.value(0).toString().left(10), Qt::ISODate);
    e.meanCorrection = sum / e.count;
    return e;
}

bool operator==(const SpringbackQuery &a, const SpringbackQuery &b)
{
    const auto sameJob = [](const calc::BendJob &x, const calc::BendJob &y) {
        return x.section.shape == y.section.shape && x.section.height == y.section.height
            && x.section.width == y.section.width && x.section.wall == y.section.wall
            && x.material.yieldStrength == y.material.yieldStrength && x.material.modulus == y.material.modulus
            && x.material.hardeningModulus == y.material.hardeningModulus && x.rollRadius == y.rollRadius
            && x.shaftDistance == y.shaftDistance && x.desiredOuterRadius == y.desiredOuterRadius;
    };
    const auto sameSettings = [](const calc::PassPlanSettings &x, const calc::PassPlanSettings &y) {
        return x.tolerance == y.tolerance && x.scaleStep == y.scaleStep && x.machineMargin == y.machineMargin
            && x.overBendRisk == y.overBendRisk && x.machine.curvatureFactor == y.machine.curvatureFactor
            && x.machine.factorUncertainty == y.machine.factorUncertainty && x.machine.scatter == y.machine.scatter
            && x.machine.bends == y.machine.bends && x.approachFraction == y.approachFraction;
    };
    return a.grade == b.grade && a.section == b.section && a.batch == b.batch && sameJob(a.job, b.job)
        && sameSettings(a.settings, b.settings) && a.decimals == b.decimals && a.likeJobs == b.likeJobs;
}

QString experienceLine(const Experience &experience)
{
    const QString measurements
        = experience.count == 1 ? QStringLiteral("1 Messung") : QStringLiteral("%1 Messungen").arg(experience.count);
    return QStringLiteral("Erfahrung: %1, Korrektur im Mittel %2 mm (zuletzt %3 mm am %4)")
        .arg(measurements, signedNumber(experience.meanCorrection), signedNumber(experience.lastCorrection),
             experience.lastDate.toString(QStringLiteral("dd.MM.yyyy")));
}

std::optional<SpringbackExperience> JournalStore::springbackExperience(const SpringbackQuery &query)
{
    if (!isOpen() || query.grade.trimmed().isEmpty() || query.section.isEmpty())
        return std::nullopt;
    const QString yieldColumn = QString::fromLatin1(quantityColumn(Quantity::EffectiveYield).column);
    // A journal of an earlier version, read as it is, knows no springback.
    if (!hasColumn(yieldColumn))
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ") + quoted(yieldColumn) + QStringLiteral(", ")
                   + quoted(textColumn(Quantity::Batch))
                   + QStringLiteral(" FROM auftragsbuch AS a WHERE art = 'Messung' AND ")
                   + quoted(textColumn(Quantity::Grade)) + QStringLiteral(" = ? AND ")
                   + quoted(textColumn(Quantity::Section)) + QStringLiteral(" = ? AND ") + quoted(yieldColumn)
                   + QStringLiteral(" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) "
                                    "ORDER BY id")))
        return std::nullopt;
    q.addBindValue(query.grade);
    q.addBindValue(query.section);
    if (!q.exec())
        return std::nullopt;
    QList<std::pair<double, QString>> measured;
    while (q.next())
        measured.append({q.value(0).toDouble(), q.value(1).toString()});
    if (q.lastError().isValid() || measured.isEmpty())
        return std::nullopt;

    const QString batch = query.batch.trimmed();
    QList<double> ofBatch, all;
    // The grade's effective yields from before the batch's first measurement,
    // of other batches.
    QList<double> earlier;
    std::optional<double> first;
    for (const auto &[yield, b] : std::as_const(measured)) {
        all << yield;
        if (!batch.isEmpty() && b.trimmed() == batch) {
            if (!first)
                first = yield;
            ofBatch << yield;
        } else if (!first) {
            earlier << yield;
        }
    }
    SpringbackExperience e;
    const QList<double> &counted = ofBatch.isEmpty() ? all : ofBatch;
    if (!ofBatch.isEmpty())
        e.batch = batch;
    e.count = int(counted.size());
    double sum = 0;
    for (const double y : counted)
        sum += y;
    e.meanYield = sum / e.count;
    e.decimals = query.decimals;
    calc::BendJob job = query.job;
    job.material.yieldStrength = e.meanYield;
    if (const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, query.settings, e.meanYield);
        part && part->kind == calc::PassAdviceKind::Bend)
        e.infeed = part->infeed;

    // The scatter of the grade: a first measurement of the batch outside the
    // mean ± 2 standard deviations (the sample's, n − 1) of at least three
    // earlier measurements of the grade and section is named. Fewer earlier
    // ones give no scatter worth the name; two standard deviations hold about
    // 95 % of normally scattered batches, so about one ordinary batch in
    // twenty is named.
    constexpr int kLeastEarlier = 3;
    constexpr double kScatterWidth = 2;
    if (first && earlier.size() >= kLeastEarlier) {
        double mean = 0;
        for (const double y : std::as_const(earlier))
            mean += y;
        mean /= double(earlier.size());
        double squares = 0;
        for (const double y : std::as_const(earlier))
            squares += (y - mean) * (y - mean);
        const double deviation = std::sqrt(squares / double(earlier.size() - 1));
        if (*first > mean + kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Stronger;
        else if (*first < mean - kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Weaker;
    }
    return e;
}

QString experienceLine(const SpringbackExperience &experience)
{
    // As the springback window writes its numbers.
    const calc::Separators seps = separators();
    const auto formatted = [&seps](double value, int decimals) {
        return QString::fromStdString(calc::FormatReal(calc::RoundHalfEven(value, decimals), seps));
    };
    const QString measurements
        = experience.count == 1 ? QStringLiteral("1 Messung") : QStringLiteral("%1 Messungen").arg(experience.count);
    QString line = QStringLiteral("Erfahrung: ");
    if (!experience.batch.isEmpty())
        line += QStringLiteral("Charge %1, ").arg(experience.batch);
    line += QStringLiteral("wirksame Streckgrenze %1 N/mm² aus %2")
                .arg(formatted(experience.meanYield, 0), measurements);
    if (experience.infeed)
        line += QStringLiteral(" → Zustellung ") + formatted(*experience.infeed, experience.decimals);
    switch (experience.deviation) {
    case SpringbackExperience::Deviation::Stronger:
        line += QStringLiteral("; diese Charge federt stärker zurück als bisher");
        break;
    case SpringbackExperience::Deviation::Weaker:
        line += QStringLiteral("; diese Charge federt schwächer zurück als bisher");
        break;
    case SpringbackExperience::Deviation::None: break;
    }
    return line;
}

} // namespace kalmero::journal
