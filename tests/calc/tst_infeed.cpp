/*
 * Drives the infeed calculation through data-driven Qt tests. Every input and expected output is
 * written as text in German notation. Each row passes the roll radius, part radius and shaft
 * distance as strings to ComputeInfeed, CheckInfeedInputs or MeasuredValueForRadius, and compares
 * the text they return, so rounding and separators are checked along with the arithmetic. One slot
 * pins every intermediate of a single job. ComputeInfeed and CheckInfeedInputs are tested
 * separately: the first still gives numbers for inputs that the second refuses.
 */
#include "calc/infeed.h"
#include "calc/measurement.h"

#include <QtTest>

using namespace calc;

namespace {
// German separators use a comma as the decimal mark and a point for grouping, so "20,8" reads as
// 20.8.
const Separators de = Separators::german();
// Converts the test's QString into the std::string that the calc functions take.
std::string s(const QString &t)
{
    return t.toStdString();
}
} // namespace

class TestInfeed : public QObject
{
    Q_OBJECT

private slots:
    void infeed_data()
    {
        // clang-format off
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("stepwise");
        QTest::addColumn<QString>("direct");
        QTest::newRow("ordinary 500") << "50" << "300" << "500" << "20,8" << "15,6";
        QTest::newRow("ordinary 1000") << "80" << "400" << "1000" << "18,7" << "13,4";
        QTest::newRow("ordinary 250") << "40" << "250" << "250" << "28,3" << "21,4";
        // Expected texts drop trailing zero decimals, so a whole direct infeed shows as "16".
        QTest::newRow("whole direct infeed") << "30" << "350" << "800" << "18,7" << "16";
        QTest::newRow("decimal radius") << "50" << "300" << "500,5" << "20,8" << "15,6";
        // An empty radius is not refused here, and the expected stepwise infeed equals roll plus
        // radius, 50 + 0.
        QTest::newRow("empty radius from zeros") << "50" << "300" << "" << "50" << "37,5";
        // Roll 50 plus radius 100 gives c = 150, so 4c² = 90000 equals the squared shaft distance
        // 300², and the stepwise infeed 150 is again roll plus radius.
        QTest::newRow("boundary 4c2 = a2") << "50" << "300" << "100" << "150" << "112,5";
        // 25 + 60 = 85 is below half the shaft distance (100), yet ComputeInfeed still answers,
        // and its stepwise value 85 is again roll plus radius.
        QTest::newRow("radius too small") << "25" << "200" << "60" << "85" << "68";
        QTest::newRow("no machine") << "50" << "" << "500" << "50" << "0";
        // clang-format on
    }
    void infeed()
    {
        QFETCH(QString, roll);
        QFETCH(QString, shaft);
        QFETCH(QString, radius);
        QFETCH(QString, stepwise);
        QFETCH(QString, direct);
        // The calc signature takes roll, radius and shaft in that order, which differs from the
        // column order of the data.
        const Infeed result = ComputeInfeed(s(roll), s(radius), s(shaft), de);
        QCOMPARE(QString::fromStdString(result.stepwise), stepwise);
        QCOMPARE(QString::fromStdString(result.direct), direct);
    }

    void intermediatesOfTheFirstJob()
    {
        // Same argument order as ComputeInfeed: roll 50, radius 500, shaft 300.
        const InfeedSteps v = ComputeInfeedSteps("50", "500", "300", de);
        // Intermediates are compared in English notation, so four-decimal values read with a
        // point.
        const auto text = [](Fixed4 f) { return QString::fromStdString(FormatFixed4(f, Separators::english())); };
        // c is roll plus radius, 50 + 500.
        QCOMPARE(text(v.c), QString("550"));
        // Agrees with √(4·550² − 300²)/2 = √1120000/2, the value that conversions() in tst_numbers
        // also checks.
        QCOMPARE(text(v.h), QString("529.1503"));
        QCOMPARE(text(v.alpha), QString("74.1734"));
        QCOMPARE(text(v.beta), QString("15.8266"));
        // x ≈ 50·cos(beta) and y ≈ 50·sin(beta) for the roll radius, with beta = 90 − alpha.
        QCOMPARE(text(v.x), QString("48.1046"));
        QCOMPARE(text(v.y), QString("13.6364"));
        QCOMPARE(text(v.d), QString("272.7272"));
        // k ≈ 500·cos(beta); RminusK is 500 − k and rminusX is 50 − x.
        QCOMPARE(text(v.k), QString("481.0457"));
        QCOMPARE(text(v.RminusK), QString("18.9543"));
        QCOMPARE(text(v.rminusX), QString("1.8954"));
        // s is RminusK + rminusX = 20.8497, rounded half-even to one decimal; roundHalfEven in
        // tst_numbers pins the same case.
        QCOMPARE(text(v.s), QString("20.8"));
        QCOMPARE(text(v.aHalf), QString("150"));
        QCOMPARE(text(v.aHalfPlusR), QString("200"));
        QCOMPARE(text(v.gamma), QString("5.9374"));
        QCOMPARE(text(v.z), QString("15.6"));
    }

    void refusal_data()
    {
        // clang-format off
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<int>("refusal"); // -1: none
        QTest::newRow("ordinary") << "50" << "300" << "500" << -1;
        // Radius 100 makes c equal aHalf exactly and is accepted, while 99,9999 below is refused.
        QTest::newRow("boundary is a result") << "50" << "300" << "100" << -1;
        // With all three fields empty the machine is reported, so the shaft distance is checked
        // first; the rows after show that the roll is checked before the radius.
        QTest::newRow("machine first") << "" << "" << "" << int(InfeedRefusal::NoMachine);
        QTest::newRow("machine zero") << "50" << "0" << "500" << int(InfeedRefusal::NoMachine);
        QTest::newRow("roll missing") << "" << "300" << "500" << int(InfeedRefusal::NoRoll);
        QTest::newRow("roll negative") << "-5" << "300" << "500" << int(InfeedRefusal::NoRoll);
        QTest::newRow("radius empty") << "50" << "300" << "" << int(InfeedRefusal::NoRadius);
        QTest::newRow("radius text") << "50" << "300" << "abc" << int(InfeedRefusal::NoRadius);
        QTest::newRow("radius zero") << "50" << "300" << "0" << int(InfeedRefusal::NoRadius);
        QTest::newRow("radius negative") << "50" << "300" << "-500" << int(InfeedRefusal::NoRadius);
        // Fields that parse are then checked against each other: 25 + 60 is less than 300/2.
        QTest::newRow("radius too small") << "25" << "200" << "60" << int(InfeedRefusal::RadiusTooSmall);
        QTest::newRow("just too small") << "50" << "300" << "99,9999" << int(InfeedRefusal::RadiusTooSmall);
        // A value the main window's guards let through is a number here too,
        // however small or large it is for four decimals.
        QTest::newRow("shaft distance 0,00004") << "50" << "0,00004" << "500" << -1;
        QTest::newRow("shaft distance 0,00005") << "50" << "0,00005" << "500" << -1;
        QTest::newRow("shaft distance 1E-300") << "50" << "1E-300" << "500" << -1;
        QTest::newRow("shaft distance 1E20") << "50" << "1E20" << "500" << -1;
        QTest::newRow("roll radius 0,00004") << "0,00004" << "300" << "500" << -1;
        QTest::newRow("roll radius 1E-300") << "1E-300" << "300" << "500" << -1;
        // A radius of 0,00004 passes when roll 200 alone reaches 150; with roll 50 below, it is
        // too small.
        QTest::newRow("radius 0,00004 with a wide roll") << "200" << "300" << "0,00004" << -1;
        QTest::newRow("radius 0,00004 too small") << "50" << "300" << "0,00004" << int(InfeedRefusal::RadiusTooSmall);
        // Any value below zero is refused, even one that would round to zero at four decimals.
        QTest::newRow("shaft distance -0,00004") << "50" << "-0,00004" << "500" << int(InfeedRefusal::NoMachine);
        QTest::newRow("roll radius -0,00004") << "-0,00004" << "300" << "500" << int(InfeedRefusal::NoRoll);
        QTest::newRow("radius -0,00004") << "50" << "300" << "-0,00004" << int(InfeedRefusal::NoRadius);
        // clang-format on
    }
    void refusal()
    {
        QFETCH(QString, roll);
        QFETCH(QString, shaft);
        QFETCH(QString, radius);
        QFETCH(int, refusal);
        const std::optional<InfeedRefusal> r = CheckInfeedInputs(s(roll), s(radius), s(shaft), de);
        // A missing refusal maps to -1, so it shares one int column with the enum values.
        QCOMPARE(r ? int(*r) : -1, refusal);
    }

    void measuredValue_data()
    {
        // clang-format off
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("reading"); // "-": no result
        // The expected readings fit a gauge over radius minus material, 960, with bridge 300: 960
        // − √(960² − 150²) ≈ 11,79.
        QTest::newRow("ordinary") << "1000" << "40" << "300" << "0" << "11,79";
        // The deduction is added to the reading: 11,79 + 0,5.
        QTest::newRow("deduction added") << "1000" << "40" << "300" << "0,5" << "12,29";
        // When the bridge spans more than the arc, or is missing, the reading is the whole 1000 −
        // 40.
        QTest::newRow("bridge wider than the arc") << "1000" << "40" << "2000" << "0" << "960";
        QTest::newRow("no bridge") << "1000" << "40" << "" << "0" << "960";
        // An empty deduction gives no result, unlike an empty bridge.
        QTest::newRow("no deduction") << "1000" << "40" << "300" << "" << "-";
        QTest::newRow("small radius") << "500" << "30" << "200" << "1,2" << "11,96";
        QTest::newRow("thin tube") << "250" << "21,3" << "120" << "0" << "8,01";
        QTest::newRow("no radius") << "" << "40" << "300" << "0" << "-";
        QTest::newRow("no material") << "1000" << "" << "300" << "0" << "-";
        // These radii come from RadiusFromReading in tst_measurement for readings 10,5 and 13, and
        // they map back to those readings.
        QTest::newRow("radius 1116,68") << "1116,68" << "40" << "300" << "0" << "10,5";
        QTest::newRow("radius 911,88") << "911,88" << "40" << "300" << "0" << "13";
        QTest::newRow("radius 2000") << "2000" << "40" << "300" << "0" << "5,75";
        QTest::newRow("radius 500") << "500" << "40" << "300" << "0" << "25,14";
        // clang-format on
    }
    void measuredValue()
    {
        QFETCH(QString, radius);
        QFETCH(QString, material);
        QFETCH(QString, bridge);
        QFETCH(QString, deduction);
        QFETCH(QString, reading);
        const auto r = MeasuredValueForRadius(s(radius), s(material), s(bridge), s(deduction), de);
        // A missing result is shown as "-" so it can be compared with the text column.
        QCOMPARE(r ? QString::fromStdString(*r) : QString("-"), reading);
    }
};

QTEST_APPLESS_MAIN(TestInfeed)
#include "tst_infeed.moc"
