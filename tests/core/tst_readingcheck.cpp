#include "core/readingcheck.h"

#include <QTest>

#include <cmath>
#include <limits>

using kalmero::ReadingDoubt;
using kalmero::ReadingJob;
using kalmero::ReadingKnowledge;

Q_DECLARE_METATYPE(ReadingDoubt)

namespace {

// The direct infeed whose loaded outer radius is 1116,68 mm on shaft
// distance 400 and roll radius 80: the worked example of the correction
// (stepwise 16,831271, direct 16,831271 × 200 ÷ 280).
constexpr double kInfeed1116 = 12.022314;
constexpr double kInf = std::numeric_limits<double>::infinity();

// A flat bar 10 high and 20 wide of minimum yield 200 N/mm², E 200,000, on a
// machine known exactly.
ReadingKnowledge flatBar(std::optional<double> infeedSet)
{
    ReadingKnowledge known;
    known.infeedSet = infeedSet;
    known.grade = calc::BendJob{calc::Section::rectangle(10, 20), {200, 200000, 0}, 80, 400, 1100};
    known.machine = {1.0, 0.0, 0.0, 100};
    return known;
}

} // namespace

// The one check every reading passes before it counts, against radii worked
// by hand: the loaded radius from the correction's worked example, the
// springback from the closed form of a rectangle's elastic–plastic moment,
// M ÷ EI = κ_y · 3/2 · (1 − (κ_y/κ)² / 3) with κ_y = 2σ_y ÷ (E·h).
class TestReadingCheck : public QObject
{
    Q_OBJECT

private slots:
    void expectedRadii_data()
    {
        QTest::addColumn<double>("material");
        QTest::addColumn<double>("directInfeed");
        QTest::addColumn<bool>("withGrade");
        QTest::addColumn<double>("infeedSet");
        QTest::addColumn<double>("tightest");
        QTest::addColumn<double>("flattest");
        // clang-format off
        // With the grade: yield 140 (0,7 × 200) and 400 (2 × 200) on neutral radius 1111,68.
        QTest::newRow("grade: 0,7 to 2 times the minimum") << 10.0 << 99.0 << true << kInfeed1116 << 1451.686 << 2954.104;
        // Without: the loaded radius, its curvature 1 + 3·√(0,05² + 0,005²) times over, on neutral radius 1096,68.
        QTest::newRow("no grade: tightest the loaded radius less the scatter") << 40.0 << kInfeed1116 << false << 0.0 << 973.015 << -1.0;
        // A bar 5 high: κ_y = 2 · 0,008 ÷ 5 = 0,0032 above κ ≈ 0,0009, it may spring back straight.
        QTest::newRow("no grade: a thin bar may spring back straight") << 5.0 << kInfeed1116 << false << 0.0 << -1.0 << kInf;
        // The springback window's infeed set counts, not the main window's.
        QTest::newRow("the infeed set before the main window's") << 40.0 << 5.0 << false << kInfeed1116 << 973.015 << -1.0;
        // clang-format on
    }
    void expectedRadii()
    {
        QFETCH(double, material);
        QFETCH(double, directInfeed);
        QFETCH(bool, withGrade);
        QFETCH(double, infeedSet);
        QFETCH(double, tightest);
        QFETCH(double, flattest);
        const ReadingJob job{material, 80.0, 400.0, directInfeed};
        ReadingKnowledge known = withGrade ? flatBar(infeedSet) : ReadingKnowledge{};
        if (!withGrade && infeedSet > 0)
            known.infeedSet = infeedSet;
        const std::optional<calc::RadiusRange> range = kalmero::ExpectedRadii(job, known);
        QVERIFY(range);
        if (tightest > 0)
            QVERIFY2(std::abs(range->tightest - tightest) < 0.02, qPrintable(QString::number(range->tightest, 'f', 3)));
        if (std::isinf(flattest))
            QVERIFY(std::isinf(range->flattest));
        else if (flattest > 0)
            QVERIFY2(std::abs(range->flattest - flattest) < 0.02, qPrintable(QString::number(range->flattest, 'f', 3)));
    }

    void verdict_data()
    {
        QTest::addColumn<double>("radius"); // NaN: the reading gave none
        QTest::addColumn<bool>("withGrade");
        QTest::addColumn<ReadingDoubt>("doubt");
        const double none = std::nan("");
        // clang-format off
        // Tube 40 on shaft 400, roll 80, infeed 13,4 (loaded radius about 995,5): readings 10,5, 13 and 11,79 of the bridge 300.
        QTest::newRow("10,5 gives 1116,68: plausible") << 1116.68 << false << ReadingDoubt::None;
        QTest::newRow("13 gives 911,88: plausible") << 911.88 << false << ReadingDoubt::None;
        QTest::newRow("11,79 gives 1000,09: plausible") << 1000.09 << false << ReadingDoubt::None;
        // 1,17 typed for 11,7: (1,17² + 150²) ÷ (2 · 1,17) + 40.
        QTest::newRow("1,17 gives 9656,47: too flat") << 9656.47 << false << ReadingDoubt::TooFlat;
        // 117 typed for 11,7: (117² + 150²) ÷ 234 + 40.
        QTest::newRow("117 gives 195,66: too tight") << 195.66 << false << ReadingDoubt::TooTight;
        QTest::newRow("no radius") << none << false << ReadingDoubt::NoRadius;
        // -1: (1 + 22500) ÷ (−2) + 40.
        QTest::newRow("-1 gives a negative radius") << -11210.5 << false << ReadingDoubt::NoRadius;
        QTest::newRow("zero radius") << 0.0 << false << ReadingDoubt::NoRadius;
        // With the flat bar's grade on the infeed of 1116,68: 1451,69 to 2954,10.
        QTest::newRow("grade: 1500 plausible") << 1500.0 << true << ReadingDoubt::None;
        QTest::newRow("grade: 1400 below 0,7 times the minimum") << 1400.0 << true << ReadingDoubt::TooTight;
        QTest::newRow("grade: 3000 above twice the minimum") << 3000.0 << true << ReadingDoubt::TooFlat;
        // clang-format on
    }
    void verdict()
    {
        QFETCH(double, radius);
        QFETCH(bool, withGrade);
        QFETCH(ReadingDoubt, doubt);
        const ReadingJob job{withGrade ? 10.0 : 40.0, 80.0, 400.0, withGrade ? kInfeed1116 : 13.4};
        const std::optional<double> r = std::isnan(radius) ? std::nullopt : std::optional(radius);
        const kalmero::ReadingVerdict v
            = kalmero::CheckReadingRadius(r, job, withGrade ? flatBar(kInfeed1116) : ReadingKnowledge{});
        QCOMPARE(v.doubt, doubt);
        QVERIFY(v.expected);
    }

    // Where the job is not known well enough, only a reading that gives no
    // radius is held back: the calculator still works without a machine.
    void nothingToHoldAgainst_data()
    {
        QTest::addColumn<double>("material");
        QTest::addColumn<double>("shaftDistance");
        QTest::addColumn<double>("directInfeed");
        // clang-format off
        QTest::newRow("no infeed") << 40.0 << 400.0 << 0.0;
        QTest::newRow("no machine") << 40.0 << 0.0 << 13.4;
        QTest::newRow("no material") << 0.0 << 400.0 << 13.4;
        QTest::newRow("infeed deeper than the geometry") << 40.0 << 400.0 << 500.0;
        // clang-format on
    }
    void nothingToHoldAgainst()
    {
        QFETCH(double, material);
        QFETCH(double, shaftDistance);
        QFETCH(double, directInfeed);
        const ReadingJob job{material, 80.0, shaftDistance, directInfeed};
        const kalmero::ReadingVerdict v = kalmero::CheckReadingRadius(50000.0, job, {});
        QCOMPARE(v.doubt, ReadingDoubt::None);
        QVERIFY(!v.expected);
        QCOMPARE(kalmero::CheckReadingRadius(std::nullopt, job, {}).doubt, ReadingDoubt::NoRadius);
    }
};

QTEST_APPLESS_MAIN(TestReadingCheck)
#include "tst_readingcheck.moc"
