#include "journal/experience.h"

#include "core/numbertext.h"
#include "journal/journalstore.h"
#include "journal/sectiontext.h"
#include "masterdata/sqlname.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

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

QString column(Quantity quantity)
{
    return quoted(QString::fromLatin1(quantityColumn(quantity).column));
}

// A column as a statement reads it: a journal of an earlier version, read as
// it is, lacks the columns added since, which read as empty.
QString readable(const JournalStore &store, Quantity quantity)
{
    const QString name = QString::fromLatin1(quantityColumn(quantity).column);
    return store.hasColumn(name) ? quoted(name) : QStringLiteral("NULL");
}
QString readableText(const JournalStore &store, Quantity quantity)
{
    return store.hasColumn(textColumn(quantity)) ? quoted(textColumn(quantity)) : QStringLiteral("''");
}

// A reading the operator confirmed against doubt: it stays in the journal,
// and out of everything learned from it.
bool confirmed(const QVariant &number, const QString &text)
{
    const QString t = text.trimmed();
    return (!number.isNull() && number.toDouble() != 0) || (!t.isEmpty() && t != QStringLiteral("nein"));
}

std::optional<double> numberOf(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? std::optional(number) : std::nullopt;
}

// Whether the correction of a like job can be of the part measured: a
// radius reached at all, and a correction that leaves some of the infeed
// the part was bent with and adds no more than it. A reading of 0, a text
// that was no number, or one read far off gave radii below zero or of
// millions of mm, and corrections of thousands.
bool plausibleCorrection(std::optional<double> radiusReached, double infeed, double correction)
{
    return radiusReached && *radiusReached > 0 && infeed > 0 && std::abs(correction) < infeed;
}

// The section an entry recorded: its numbers, or, for an entry made before
// the journal kept them (by a program of an earlier version still writing
// to the server), its text.
std::optional<calc::Section> sectionOf(const QString &shape, const QVariant &height, const QVariant &width,
                                       const QVariant &wall, const QString &text)
{
    if (const std::optional<calc::SectionShape> s = sectionShapeOf(shape)) {
        calc::Section section;
        section.shape = *s;
        section.height = height.toDouble();
        section.width = width.toDouble();
        section.wall = wall.toDouble();
        return section;
    }
    if (const std::optional<SectionOfText> found = sectionOfText(text))
        return found->section;
    return std::nullopt;
}

// Whether a springback measurement is plausible for the job it was made
// on: the radius reached lies among those the infeed set may plausibly give
// a part of the grade (see calc::PlausibleOuterRadii).
bool plausibleBend(const calc::BendJob &job, double infeedSet, double radiusReached)
{
    if (!(infeedSet > 0) || !(radiusReached > 0))
        return false;
    const std::optional<calc::RadiusRange> range = calc::PlausibleOuterRadii(job, calc::MachineKnowledge{}, infeedSet);
    return range && radiusReached >= range->tightest && radiusReached <= range->flattest;
}

// The entries do not say which part of a batch they measured. A further pass
// on the same part always goes deeper, so an infeed no deeper than the one
// before starts a new part (as "NEU" does for the next one), and so does
// another job (machine, roll, desired radius) within the batch.
struct PartCounter
{
    int part = 0;
    int pass = 0;
    std::optional<double> lastInfeed;
    std::optional<std::array<double, 3>> lastJob;

    void next(double infeed, const std::array<double, 3> &job)
    {
        if (!lastInfeed || infeed <= *lastInfeed + 1e-9 || job != lastJob) {
            ++part;
            pass = 0;
        }
        ++pass;
        lastInfeed = infeed;
        lastJob = job;
    }
};

// The same machine, roll or radius as kept in the journal.
bool same(double a, double b)
{
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

} // namespace

std::optional<Experience> JournalStore::experience(const ExperienceQuery &query)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The index of like jobs holds what the experience reads, so that the
    // scan of a large journal reads no row of the table, only the newest
    // one's time.
    if (!q.prepare(QStringLiteral("SELECT id, korrektur, ") + readable(*this, Quantity::InfeedSet)
                   + QStringLiteral(", zustellung, radius_erreicht, ") + readable(*this, Quantity::ReadingConfirmed)
                   + QStringLiteral(", ") + readableText(*this, Quantity::ReadingConfirmed)
                   + QStringLiteral(" FROM auftragsbuch AS a WHERE art = 'Messung' AND abstand = ? AND rolle = ? "
                                    "AND material BETWEEN ? AND ? AND radius BETWEEN ? AND ? AND korrektur IS NOT NULL "
                                    "AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) "
                                    "ORDER BY id DESC")))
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
    double sum = 0, infeeds = 0;
    QVariant newest;
    while (q.next()) {
        const double correction = q.value(1).toDouble();
        if (confirmed(q.value(5), q.value(6).toString()))
            continue;
        const std::optional<double> set = numberOf(q.value(2));
        const double infeed = set.value_or(numberOf(q.value(3)).value_or(0));
        if (!plausibleCorrection(numberOf(q.value(4)), infeed, correction))
            continue;
        if (e.count == 0) {
            e.lastCorrection = correction;
            newest = q.value(0);
        }
        sum += correction;
        infeeds += infeed;
        if (set)
            ++e.infeedsSet;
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
    e.meanInfeed = infeeds / e.count;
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

QString experienceTip(const Experience &experience)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // As the line rounds the correction; the infeed to the scale's finest step.
    const double correction = std::round(experience.meanCorrection * 10) / 10;
    const double infeed = std::round(experience.meanInfeed * 100) / 100;
    const double sum = std::round((infeed + correction) * 100) / 100;
    const auto shortest
        = [&locale](double value) { return locale.toString(value, 'f', QLocale::FloatingPointShortest); };
    const QString which = experience.infeedsSet == experience.count ? QStringLiteral("eingestellte Zustellung")
        : experience.infeedsSet == 0                                ? QStringLiteral("Direkte Zustellung")
                                     : QStringLiteral("eingestellte bzw. direkte Zustellung");
    return QStringLiteral("Gezählte Aufträge: gleiche Maschine und Rolle, Material ±5 %, Radius ±10 %\n"
                          "Mit dieser Korrektur: %1 im Mittel %2 %3 %4 = %5 mm\n"
                          "Die Korrektur gilt der Zustellung, mit der diese Teile gebogen wurden: der eingestellten, "
                          "wo das Auftragsbuch sie kennt, sonst der direkten.")
        .arg(which, shortest(infeed), correction < 0 ? QStringLiteral("-") : QStringLiteral("+"),
             locale.toString(std::abs(correction), 'f', 1), shortest(sum));
}

namespace {

// A springback measurement as the experience and the machine's learning
// read it.
struct SpringbackRow
{
    QString grade;
    QString batch;
    calc::Section section;
    double shaftDistance = 0;
    double rollRadius = 0;
    double desiredRadius = 0;
    std::optional<double> infeedSet;
    std::optional<double> radiusReached;
    std::optional<double> effectiveYield;
    std::optional<double> nextPartInfeed;
};

// The columns the rows are read from, in the order rowOf() takes them.
QString springbackColumns(const JournalStore &store)
{
    return QStringList{readableText(store, Quantity::Grade),
                       readableText(store, Quantity::Batch),
                       readableText(store, Quantity::Section),
                       readableText(store, Quantity::SectionShape),
                       readable(store, Quantity::SectionHeight),
                       readable(store, Quantity::SectionWidth),
                       readable(store, Quantity::SectionWall),
                       column(Quantity::ShaftDistance),
                       column(Quantity::RollRadius),
                       column(Quantity::DesiredRadius),
                       readable(store, Quantity::InfeedSet),
                       column(Quantity::RadiusReached),
                       readable(store, Quantity::EffectiveYield),
                       readable(store, Quantity::NextPartInfeed),
                       readable(store, Quantity::ReadingConfirmed),
                       readableText(store, Quantity::ReadingConfirmed)}
        .join(QStringLiteral(", "));
}

// The row, unless its reading was confirmed against doubt or its section is
// none the window knows.
std::optional<SpringbackRow> rowOf(const QSqlQuery &q)
{
    if (confirmed(q.value(14), q.value(15).toString()))
        return std::nullopt;
    const std::optional<calc::Section> section
        = sectionOf(q.value(3).toString(), q.value(4), q.value(5), q.value(6), q.value(2).toString());
    if (!section)
        return std::nullopt;
    SpringbackRow row;
    row.grade = q.value(0).toString().trimmed();
    row.batch = q.value(1).toString().trimmed();
    row.section = *section;
    row.shaftDistance = q.value(7).toDouble();
    row.rollRadius = q.value(8).toDouble();
    row.desiredRadius = q.value(9).toDouble();
    row.infeedSet = numberOf(q.value(10));
    row.radiusReached = numberOf(q.value(11));
    row.effectiveYield = numberOf(q.value(12));
    row.nextPartInfeed = numberOf(q.value(13));
    return row;
}

// Whether a stored effective yield is one a part of the grade may show: the
// window's range of plausible readings holds it within 0,7 and 2 times the
// grade's minimum yield strength.
bool plausibleYield(double yield, double minimumYield)
{
    return minimumYield <= 0 || (yield >= 0.7 * minimumYield && yield <= 2.0 * minimumYield);
}

} // namespace

std::optional<SpringbackExperience> JournalStore::springbackExperience(const SpringbackQuery &query)
{
    if (!isOpen() || query.grade.trimmed().isEmpty())
        return std::nullopt;
    const QString yieldColumn = QString::fromLatin1(quantityColumn(Quantity::EffectiveYield).column);
    // A journal of an earlier version, read as it is, knows no springback.
    if (!hasColumn(yieldColumn))
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // By grade, and by the section's shape and height as numbers; entries
    // made without the numbers are read by their section's text.
    const bool numbers = hasColumn(textColumn(Quantity::SectionShape));
    QString statement = QStringLiteral("SELECT ") + springbackColumns(*this)
        + QStringLiteral(" FROM auftragsbuch AS a WHERE art = 'Messung' AND ") + quoted(textColumn(Quantity::Grade))
        + QStringLiteral(" = ? AND ") + quoted(yieldColumn) + QStringLiteral(" IS NOT NULL");
    if (numbers)
        statement += QStringLiteral(" AND ((") + quoted(textColumn(Quantity::SectionShape))
            + QStringLiteral(" = ? AND ") + column(Quantity::SectionHeight) + QStringLiteral(" BETWEEN ? AND ?) OR ")
            + quoted(textColumn(Quantity::SectionShape)) + QStringLiteral(" = '')");
    statement += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) ORDER BY id");
    if (!q.prepare(statement))
        return std::nullopt;
    q.addBindValue(query.grade);
    if (numbers) {
        q.addBindValue(sectionShapeName(query.job.section.shape));
        q.addBindValue(query.job.section.height - 0.01);
        q.addBindValue(query.job.section.height + 0.01);
    }
    if (!q.exec())
        return std::nullopt;
    QList<SpringbackRow> measured;
    while (q.next())
        if (std::optional<SpringbackRow> row = rowOf(q); row && sameSection(row->section, query.job.section)
            && plausibleYield(*row->effectiveYield, query.job.material.yieldStrength))
            measured.append(*row);
    if (q.lastError().isValid() || measured.isEmpty())
        return std::nullopt;

    const QString batch = query.batch.trimmed();
    QList<SpringbackRow> ofBatch;
    QList<double> all;
    // The grade's effective yields from before the batch's first measurement,
    // of other batches.
    QList<double> earlier;
    std::optional<double> first;
    for (const SpringbackRow &row : std::as_const(measured)) {
        all << *row.effectiveYield;
        if (!batch.isEmpty() && row.batch == batch) {
            if (!first)
                first = row.effectiveYield;
            ofBatch << row;
        } else if (!first) {
            earlier << *row.effectiveYield;
        }
    }
    SpringbackExperience e;
    e.decimals = query.decimals;
    const auto mean = [](const QList<double> &values) {
        double sum = 0;
        for (const double v : values)
            sum += v;
        return sum / double(values.size());
    };
    const auto bend = [](const std::optional<calc::PassAdvice> &advice) {
        return advice && advice->kind == calc::PassAdviceKind::Bend ? std::optional(advice->infeed) : std::nullopt;
    };
    if (!ofBatch.isEmpty()) {
        // The batch's yield and next part are the one owner's: as stored by
        // the window with its last measurement where the job is still the
        // same, else from the batch's passes on this machine.
        e.batch = batch;
        e.count = int(ofBatch.size());
        const SpringbackRow &last = ofBatch.last();
        const calc::BendJob &job = query.job;
        if (last.nextPartInfeed && same(last.shaftDistance, job.shaftDistance) && same(last.rollRadius, job.rollRadius)
            && same(last.desiredRadius, job.desiredOuterRadius)) {
            e.meanYield = *last.effectiveYield;
            e.infeed = last.nextPartInfeed;
        } else {
            std::vector<calc::MeasuredPass> passes;
            PartCounter parts;
            for (const SpringbackRow &row : std::as_const(ofBatch)) {
                if (!row.infeedSet || !row.radiusReached || !same(row.shaftDistance, job.shaftDistance)
                    || !same(row.rollRadius, job.rollRadius) || !plausibleBend(job, *row.infeedSet, *row.radiusReached))
                    continue;
                parts.next(*row.infeedSet, {row.shaftDistance, row.rollRadius, row.desiredRadius});
                passes.push_back({*row.infeedSet, *row.radiusReached, parts.part});
            }
            if (!passes.empty()) {
                const calc::BatchAdvice advice = calc::AdviseBatch(job, query.settings, passes);
                e.meanYield = advice.effectiveYield.value_or(0);
                e.infeed = bend(advice.nextPart);
            } else {
                // Measured on other machines only: the yields the owner gave
                // there, for this machine's infeed.
                QList<double> yields;
                for (const SpringbackRow &row : std::as_const(ofBatch))
                    yields << *row.effectiveYield;
                e.meanYield = mean(yields);
            }
        }
    } else {
        // No measurement of the batch: what the grade showed over every batch.
        e.count = int(all.size());
        e.meanYield = mean(all);
    }
    if (!e.infeed && e.meanYield > 0) {
        calc::BendJob job = query.job;
        job.material.yieldStrength = e.meanYield;
        e.infeed = bend(calc::InfeedForNextPart(job, query.settings, e.meanYield));
    }

    // The scatter of the grade: a first measurement of the batch outside the
    // mean ± 2 standard deviations (the sample's, n − 1) of at least three
    // earlier measurements of the grade and section is named. Fewer earlier
    // ones give no scatter worth the name; two standard deviations hold about
    // 95 % of normally scattered batches, so about one ordinary batch in
    // twenty is named.
    constexpr int kLeastEarlier = 3;
    constexpr double kScatterWidth = 2;
    if (first && earlier.size() >= kLeastEarlier) {
        const double m = mean(earlier);
        double squares = 0;
        for (const double y : std::as_const(earlier))
            squares += (y - m) * (y - m);
        const double deviation = std::sqrt(squares / double(earlier.size() - 1));
        if (*first > m + kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Stronger;
        else if (*first < m - kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Weaker;
    }
    return e;
}

std::vector<calc::PastBend> JournalStore::pastBends(const MachineQuery &query)
{
    std::vector<calc::PastBend> bends;
    if (!isOpen() || !(query.shaftDistance > 0) || query.grades.isEmpty()
        || !hasColumn(QString::fromLatin1(quantityColumn(Quantity::InfeedSet).column)))
        return bends;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The machine by its shaft distance, which the index of machine and roll
    // leads with.
    if (!q.prepare(QStringLiteral("SELECT ") + springbackColumns(*this)
                   + QStringLiteral(" FROM auftragsbuch AS a WHERE art = 'Messung' AND abstand BETWEEN ? AND ? AND ")
                   + column(Quantity::InfeedSet) + QStringLiteral(" IS NOT NULL AND ") + column(Quantity::RadiusReached)
                   + QStringLiteral(" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = "
                                    "a.id) ORDER BY id")))
        return bends;
    const double tolerance = 1e-6 * std::max(1.0, query.shaftDistance);
    q.addBindValue(query.shaftDistance - tolerance);
    q.addBindValue(query.shaftDistance + tolerance);
    if (!q.exec())
        return bends;
    std::map<std::string, PartCounter> parts;
    while (q.next()) {
        const std::optional<SpringbackRow> row = rowOf(q);
        if (!row)
            continue;
        const auto grade = std::find_if(query.grades.cbegin(), query.grades.cend(),
                                        [&row](const auto &g) { return g.first.trimmed() == row->grade; });
        if (grade == query.grades.cend())
            continue;
        const calc::BendJob job{row->section, grade->second, row->rollRadius, row->shaftDistance, row->desiredRadius};
        if (!plausibleBend(job, *row->infeedSet, *row->radiusReached)
            || (row->effectiveYield && !plausibleYield(*row->effectiveYield, grade->second.yieldStrength)))
            continue;
        // The batch key: grade and batch; a unit separator keeps "A" + "B1"
        // apart from "AB" + "1".
        const std::string batch = (row->grade + QChar(0x1f) + row->batch).toStdString();
        PartCounter &counter = parts[batch];
        counter.next(*row->infeedSet, {row->shaftDistance, row->rollRadius, row->desiredRadius});
        calc::PastBend bend;
        bend.section = row->section;
        bend.modulus = grade->second.modulus;
        bend.minimumYield = grade->second.yieldStrength;
        bend.hardeningModulus = grade->second.hardeningModulus;
        bend.rollRadius = row->rollRadius;
        bend.shaftDistance = row->shaftDistance;
        bend.infeedSet = *row->infeedSet;
        bend.measuredOuterRadius = *row->radiusReached;
        bend.batch = batch;
        bend.part = counter.part;
        bend.pass = counter.pass;
        bends.push_back(bend);
    }
    if (q.lastError().isValid())
        bends.clear();
    return bends;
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
    // A batch whose passes no yield strength explains (it over-bent) has
    // none to show, only its next part.
    if (experience.meanYield > 0)
        line += QStringLiteral("wirksame Streckgrenze %1 N/mm² aus %2")
                    .arg(formatted(experience.meanYield, 0), measurements);
    else
        line += measurements;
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
