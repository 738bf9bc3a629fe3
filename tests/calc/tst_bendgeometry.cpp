/*
 * Checks the tube-bending geometry that ComputeBendGeometry builds from a job's text inputs, read
 * with German separators, against the infeed and measurement calculations it must agree with. The
 * data-driven slots share one table of bendable jobs from addBendableJobs. Each test fetches the
 * six input texts, builds the geometry and compares its points, radii and texts with
 * ComputeInfeedSteps, ComputeInfeed or MeasuredValueForRadius. Other slots check the flags raised
 * for missing or invalid input, the unreachable case, the vertical exaggeration of shallow bends
 * and that the drawn lowering falls as the radius grows.
 */
#include "calc/bendgeometry.h"
#include "calc/infeed.h"
#include "calc/measurement.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace calc;

namespace {
// Shared by every call below, so decimals in the data are written with a comma, as in "21,3" or
// "500,5".
const Separators de = Separators::german();
// The calc functions take std::string, so every QString from the data table passes through here
// first.
std::string s(const QString &t)
{
    return t.toStdString();
}
double distance(Point p, Point q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Argument order must match the JobTexts fields. The defaults give a bridge of 300 and a deduction
// of "0", which counts as given, so callers that pass only four texts get a job with a bridge and
// no missing-input flags from those two.
JobTexts job(const QString &material, const QString &shaft, const QString &roll, const QString &radius,
             const QString &bridge = "300", const QString &deduction = "0")
{
    return {s(material), s(shaft), s(roll), s(radius), s(bridge), s(deduction)};
}

// The jobs that can be bent: ordinary ones, the extremes, and the boundary 4c² = a².
void addBendableJobs()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<QString>("shaft");
    QTest::addColumn<QString>("roll");
    QTest::addColumn<QString>("radius");
    QTest::addColumn<QString>("bridge");
    QTest::addColumn<QString>("deduction");
    // How far the stepwise infeed may lie from the middle roll's lowering:
    // its rounding to one decimal (and a little for the four-decimal
    // intermediates); near the boundary more, where the
    // infeed's angle, kept to four decimals of a degree, enters y = x ÷ tan α
    // (at 100,0001 the infeed gives 147,7 for a lowering of 149,83).
    QTest::addColumn<double>("sTolerance");
    // Half a unit in the first decimal, which is the most one-decimal rounding can move a value,
    // plus 0.001 for the four-decimal intermediates.
    const double rounding = 0.05 + 0.001;
    // clang-format off
    QTest::newRow("ordinary 300/50/500") << "40" << "300" << "50" << "500" << "300" << "0" << rounding;
    QTest::newRow("ordinary 400/80/1000") << "40" << "400" << "80" << "1000" << "300" << "0,5" << rounding;
    QTest::newRow("ordinary 250/40/250") << "21,3" << "250" << "40" << "250" << "120" << "0" << rounding;
    QTest::newRow("whole direct infeed 350/30/800") << "30" << "350" << "30" << "800" << "200" << "1,2" << rounding;
    QTest::newRow("decimal radius 500,5") << "40" << "300" << "50" << "500,5" << "300" << "0" << rounding;
    QTest::newRow("radius 100000 on a 300 machine") << "40" << "300" << "50" << "100000" << "300" << "0" << rounding;
    QTest::newRow("tube of 1 mm") << "1" << "300" << "50" << "500" << "300" << "0" << rounding;
    QTest::newRow("near the boundary 101") << "20" << "300" << "50" << "101" << "60" << "0" << rounding;
    // Here s and the lowering differ by 149,83 − 147,7 = 2,13, so the tolerance is widened to 2.2
    // for this row only.
    QTest::newRow("just above the boundary") << "20" << "300" << "50" << "100,0001" << "60" << "0" << 2.2;
    // Exactly on the boundary, which still bends. The row at 99,9999 in missingInputsAreFlagged is
    // flagged unreachable instead.
    QTest::newRow("boundary 4c2 = a2") << "20" << "300" << "50" << "100" << "60" << "0" << rounding;
    QTest::newRow("large machine 2000/150/5000") << "114,3" << "2000" << "150" << "5000" << "500" << "2" << rounding;
    // clang-format on
}
} // namespace

// QtTest runs each private slot as a test, and a slot named X_data fills the rows for slot X.
class TestBendGeometry : public QObject
{
    Q_OBJECT

private slots:
    // The three geometry tests share the same table, so every bendable job is checked against all
    // three properties.
    void contactPointsLieOnBothRolls_data() { addBendableJobs(); }
    void contactPointsLieOnBothRolls()
    {
        QFETCH(QString, material);
        QFETCH(QString, shaft);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        // Every row here is expected to give a tube and no unreachable flag, because the table
        // holds only bendable jobs.
        const BendGeometry g = ComputeBendGeometry(job(material, shaft, roll, radius, bridge, deduction), de);
        QVERIFY(g.hasTube());
        QVERIFY(!g.unreachable);
        // The infeed functions take roll, radius, shaft in that order, unlike the job's material,
        // shaft, roll order.
        const InfeedSteps v = ComputeInfeedSteps(s(roll), s(radius), s(shaft), de);
        // QCOMPARE compares doubles fuzzily, so the geometry must place its rolls and bend centre
        // from these same infeed values, not from values rounded separately.
        const double r = ToReal(v.r), R = ToReal(v.R), a = ToReal(v.a);
        QCOMPARE(g.leftRoll.x, -a / 2);
        QCOMPARE(g.rightRoll.x, a / 2);
        QCOMPARE(g.topLine, r);
        QCOMPARE(g.bendCentre.y, ToReal(v.h));
        // A contact point lies at distance r from its roll's centre and R from the bend centre, so
        // the circles touch there. The sign of x picks the roll, with the left roll at negative x.
        for (const Point contact : {g.leftContact, g.rightContact}) {
            const Point roll = contact.x < 0 ? g.leftRoll : g.rightRoll;
            QVERIFY2(std::abs(distance(contact, roll) - r) <= 0.001,
                     qPrintable(QString::number(distance(contact, roll))));
            QVERIFY2(std::abs(distance(contact, g.bendCentre) - R) <= 0.001,
                     qPrintable(QString::number(distance(contact, g.bendCentre), 'f', 6)));
        }
        // Where the infeed's angle is not near 0, its own contact point (x
        // above the roll centre, y towards the middle) is the same point.
        if (ToReal(v.alpha) >= 1) {
            // The infeed's y is a horizontal offset inward from the roll centre, and its x is the
            // contact's height. The left contact is checked only for its mirrored x.
            QVERIFY(std::abs(g.rightContact.x - (a / 2 - ToReal(v.y))) <= 0.001);
            QVERIFY(std::abs(g.rightContact.y - ToReal(v.x)) <= 0.001);
            QVERIFY(std::abs(g.leftContact.x - (-a / 2 + ToReal(v.y))) <= 0.001);
        }
    }

    void middleRollStandsLowerByTheStepwiseInfeed_data() { addBendableJobs(); }
    void middleRollStandsLowerByTheStepwiseInfeed()
    {
        QFETCH(QString, material);
        QFETCH(QString, shaft);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        const BendGeometry g = ComputeBendGeometry(job(material, shaft, roll, radius, bridge, deduction), de);
        const Infeed infeed = ComputeInfeed(s(roll), s(radius), s(shaft), de);
        // The geometry must carry the very texts the infeed calculation shows, both the stepwise
        // (s) and the direct (z) infeed.
        QCOMPARE(QString::fromStdString(g.sText), QString::fromStdString(infeed.stepwise));
        QCOMPARE(QString::fromStdString(g.zText), QString::fromStdString(infeed.direct));
        // s is the lowering rounded to one decimal (each intermediate to four).
        QFETCH(double, sTolerance);
        // The failure message prints the unrounded lowering to six decimals, so the gap to s can
        // be read off directly.
        QVERIFY2(std::abs(g.lowering - g.s) <= sTolerance, qPrintable(QString::number(g.lowering, 'f', 6)));
        // The middle roll is drawn lowered by the exact lowering, not by the rounded s, from where
        // it stands for a straight tube.
        QCOMPARE(g.middleRoll.y, g.middleRollStraight - g.lowering);
        // The lowest point of the outer arc lies as far below the tops of the rolls.
        const double outerLowest = g.bendCentre.y - g.outerRadius;
        // Both sides come from the same doubles inside the geometry, so only floating-point noise
        // of 1e-9 is allowed.
        QVERIFY(std::abs((g.topLine - outerLowest) - g.lowering) <= 1e-9);
        // The middle roll rests on the inner arc at its lowest point.
        QVERIFY(std::abs((g.middleRoll.y - g.r) - (g.bendCentre.y - g.innerRadius)) <= 1e-9);
    }

    void bridgeReadsTheSagittaOfTheInnerArc_data() { addBendableJobs(); }
    void bridgeReadsTheSagittaOfTheInnerArc()
    {
        QFETCH(QString, material);
        QFETCH(QString, shaft);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        const BendGeometry g = ComputeBendGeometry(job(material, shaft, roll, radius, bridge, deduction), de);
        // A reading exists only with a bridge, so this must hold before the reading is compared.
        QVERIFY(g.hasBridge());
        // The argument order is radius, material, bridge, deduction. The result is tested for
        // presence and then dereferenced, and the geometry's own reading must hold the same text.
        const auto reading = MeasuredValueForRadius(s(radius), s(material), s(bridge), s(deduction), de);
        QVERIFY(reading && g.reading);
        QCOMPARE(*g.reading, *reading);
        // The gauge shows the sagitta plus the deduction, so the deduction is subtracted back. In
        // the row with deduction "0,5", net is the reading minus 0.5. The 0.005 covers the
        // reading's rounding.
        const double net = *ParseReal(*reading, de) - *ParseReal(s(deduction), de);
        QVERIFY2(std::abs(g.sagitta - net) <= 0.005 + 1e-9, qPrintable(QString::number(g.sagitta, 'f', 6)));
        // Both feet stand on the inner arc, B apart; the gauge touches it in the middle.
        const double B = *ParseReal(s(bridge), de);
        // The feet form a chord of the inner arc whose length is the bridge width B.
        QVERIFY(std::abs(distance(g.bridgeLeftFoot, g.bridgeRightFoot) - B) <= 0.001);
        for (const Point p : {g.bridgeLeftFoot, g.bridgeRightFoot, g.gaugeTip})
            QVERIFY(std::abs(distance(p, g.bendCentre) - g.innerRadius) <= 0.001);
        // The gauge tip lies on the arc straight across from the chord's middle, so their gap is
        // the sagitta itself.
        QVERIFY(std::abs(distance(g.gaugeTip, g.bridgeMiddle) - g.sagitta) <= 0.001);
        // ... clear of the middle roll.
        QVERIFY(g.bridgeLeftFoot.x > g.r);
    }

    // The flags and drawn columns are space-separated names in the order of the named and parts
    // arrays in the test, and are empty when none apply. An empty shaft raises "machine".
    void missingInputsAreFlagged_data()
    {
        // clang-format off
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("drawn");
        QTest::newRow("nothing") << "" << "" << "" << "" << "" << "" << "material machine roll radius bridge deduction" << "";
        QTest::newRow("machine alone") << "" << "300" << "" << "" << "" << "" << "material roll radius bridge deduction" << "machine";
        QTest::newRow("machine and rolls") << "40" << "300" << "50" << "" << "" << "" << "radius bridge deduction" << "machine rolls";
        QTest::newRow("radius no number") << "40" << "300" << "50" << "abc" << "300" << "0" << "radius" << "machine rolls";
        QTest::newRow("radius 0") << "40" << "300" << "50" << "0" << "300" << "0" << "radius" << "machine rolls";
        // A negative roll is flagged like a missing one, and the machine is still drawn without
        // rolls.
        QTest::newRow("negative roll") << "40" << "300" << "-50" << "500" << "300" << "0" << "roll" << "machine";
        QTest::newRow("no material") << "" << "300" << "50" << "500" << "300" << "0" << "material" << "machine rolls bend";
        // Empty bridge and deduction texts raise both flags, yet the bend and tube are still
        // drawn, only the bridge is not.
        QTest::newRow("no measuring tool") << "40" << "300" << "50" << "500" << "" << "" << "bridge deduction" << "machine rolls bend tube";
        // "0" is a real deduction, so it raises no flag, unlike the empty text above.
        QTest::newRow("deduction 0 is given") << "40" << "300" << "50" << "500" << "300" << "0" << "" << "machine rolls bend tube bridge";
        QTest::newRow("unreachable 25/200/60") << "10" << "200" << "25" << "60" << "100" << "0" << "unreachable" << "machine rolls";
        QTest::newRow("just below the boundary") << "20" << "300" << "50" << "99,9999" << "60" << "0" << "unreachable" << "machine rolls";
        QTest::newRow("boundary is reachable") << "20" << "300" << "50" << "100" << "60" << "0" << "" << "machine rolls bend tube bridge";
        QTest::newRow("bridge wider than the inner diameter") << "40" << "300" << "50" << "500" << "1000" << "0" << "bridge too wide" << "machine rolls bend tube";
        // clang-format on
    }
    void missingInputsAreFlagged()
    {
        QFETCH(QString, material);
        QFETCH(QString, shaft);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        QFETCH(QString, flags);
        QFETCH(QString, drawn);
        const BendGeometry g = ComputeBendGeometry(job(material, shaft, roll, radius, bridge, deduction), de);
        QStringList f;
        // The order of these pairs fixes the order of the names in the joined string compared with
        // the flags column.
        const std::pair<bool, const char *> named[] = {{g.noMaterial, "material"},
                                                       {g.noMachine, "machine"},
                                                       {g.noRoll, "roll"},
                                                       {g.noRadius, "radius"},
                                                       {g.noBridge, "bridge"},
                                                       {g.noDeduction, "deduction"},
                                                       {g.unreachable, "unreachable"},
                                                       {g.bridgeTooWide, "bridge too wide"}};
        for (const auto &[on, name] : named)
            if (on)
                f << name;
        QCOMPARE(f.join(' '), flags);
        QStringList d;
        // These predicates say which parts can be drawn, and each row lists the ones it expects in
        // this same order.
        const std::pair<bool, const char *> parts[] = {{g.hasMachine(), "machine"},
                                                       {g.hasRolls(), "rolls"},
                                                       {g.hasBend(), "bend"},
                                                       {g.hasTube(), "tube"},
                                                       {g.hasBridge(), "bridge"}};
        for (const auto &[on, name] : parts)
            if (on)
                d << name;
        QCOMPARE(d.join(' '), drawn);
    }

    void unreachableTubeCannotTouchTheRolls()
    {
        // The bridge and deduction take their defaults, so only the geometry makes this job fail.
        const BendGeometry g = ComputeBendGeometry(job("10", "200", "25", "60"), de);
        QVERIFY(g.unreachable);
        // Dropped between the rolls, its centre on their centre line, it
        // keeps a gap to both.
        QCOMPARE(g.outerRadius, 60.0);
        // A centre-to-centre distance larger than the sum of the radii means the circles neither
        // touch nor overlap.
        QVERIFY(distance(g.bendCentre, g.leftRoll) > g.outerRadius + g.r);
        QVERIFY(distance(g.bendCentre, g.rightRoll) > g.outerRadius + g.r);
        // An unreachable job gets no infeed text and no bridge reading.
        QVERIFY(g.sText.empty());
        QVERIFY(!g.reading);
    }

    // For this 40/300/50 job the switch from true depth to exaggeration lies between radius 1000
    // and 2000.
    void shallowBendIsExaggerated_data()
    {
        // clang-format off
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("exaggerated");
        QTest::newRow("deep enough 500") << "500" << false;
        QTest::newRow("deep enough 1000") << "1000" << false;
        QTest::newRow("2000") << "2000" << true;
        QTest::newRow("100000") << "100000" << true;
        // clang-format on
    }
    void shallowBendIsExaggerated()
    {
        QFETCH(QString, radius);
        QFETCH(bool, exaggerated);
        const BendGeometry g = ComputeBendGeometry(job("40", "300", "50", radius), de);
        // A factor above 1 means the lowering is drawn deeper than it is. The drawn lowering must
        // be exactly factor times the real one, to a relative 1e-9.
        const double factor = VerticalExaggeration(g);
        QCOMPARE(factor > 1, exaggerated);
        QVERIFY(std::abs(DrawnLowering(g) - factor * g.lowering) <= 1e-9 * DrawnLowering(g));
        // Converting the drawn lowering back into a radius and rebuilding from g must give a
        // geometry whose lowering is the exaggerated one, within 1e-6 scaled by the factor.
        const BendGeometry shown = BendGeometryForRadius(g, RadiusForLowering(g, DrawnLowering(g)));
        QVERIFY(std::abs(shown.lowering - factor * g.lowering) <= 1e-6 * factor);
        QVERIFY(shown.hasTube());
        // The texts stay those of the job.
        QCOMPARE(shown.sText, g.sText);
        QCOMPARE(shown.reading, g.reading);
    }

    // A flatter bend never looks more bent than a tighter one: over radii
    // from deep to very shallow the drawn lowering falls with every step,
    // and it stays visible (a fifth of the visible lowering, a two-hundredth
    // of the machine's width) up to a radius of a kilometre.
    void flatterBendsAreDrawnFlatter_data()
    {
        // clang-format off
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        // Three machines of different sizes, so the check does not depend on one machine's
        // proportions.
        QTest::newRow("400, roll 80") << "400" << "80";
        QTest::newRow("300, roll 50") << "300" << "50";
        QTest::newRow("2000, roll 200") << "2000" << "200";
        // clang-format on
    }
    void flatterBendsAreDrawnFlatter()
    {
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        // Starting at infinity lets the first bendable radius pass the strict comparison.
        double previous = std::numeric_limits<double>::infinity();
        QString previousRadius;
        // Radii grow by 5 % per step from 400 to a million, about 161 steps. Rounding to whole
        // numbers keeps adjacent texts distinct, since even the first step adds 20.
        for (double radius = 400; radius <= 1e6; radius *= 1.05) {
            const QString text = QString::number(std::round(radius));
            const BendGeometry g = ComputeBendGeometry(job("40", machine, roll, text), de);
            // Radii that give no bend are skipped without updating previous, so the next one is
            // compared with the last bendable radius.
            if (!g.hasBend())
                continue;
            const double drawn = DrawnLowering(g);
            QVERIFY2(drawn < previous,
                     qPrintable(QString("radius %1 drawn %2 deep, %3 drawn %4 deep")
                                    .arg(text)
                                    .arg(drawn)
                                    .arg(previousRadius)
                                    .arg(previous)));
            // Exaggeration may only deepen the drawing, never make it shallower than the real
            // lowering.
            QVERIFY(drawn >= g.lowering);
            // a + 2r is the width across both rolls, and the drawn lowering must stay at least a
            // two-hundredth of it.
            QVERIFY2(drawn >= (g.a + 2 * g.r) / 200, qPrintable(text));
            previous = drawn;
            previousRadius = text;
        }
    }
};

// Tests only plain computations, so no QApplication is created.
QTEST_APPLESS_MAIN(TestBendGeometry)
#include "tst_bendgeometry.moc"
