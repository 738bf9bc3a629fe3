/*
 * Tests how a gauge reading is evaluated. NetReading subtracts the deduction, RadiusFromReading
 * turns the net reading into a radius, and InfeedCorrectionForRadius compares the direct infeed
 * for that radius with the planned one. All inputs and outputs are German-notation text, and a
 * missing result is shown as "-". ComputeCorrectionSteps exposes the intermediates of one reading.
 * CorrectionIsComputable decides whether the correction has a result at all.
 */
#include "calc/measurement.h"

#include <QtTest>

using namespace calc;

namespace {
const Separators de = Separators::german();
std::string s(const QString &t)
{
    return t.toStdString();
}
// "-" stands for no result.
QString shown(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : "-";
}
} // namespace

// The evaluation of a gauge reading: net reading, radius reached and the
// correction of the direct infeed, window-free.
class TestMeasurement : public QObject
{
    Q_OBJECT

private slots:
    void netReading_data()
    {
        // clang-format off
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("net");
        // The net is reading minus deduction, rounded half-even to two decimals and shown without
        // trailing zeros, so 11,80 appears as 11,8.
        QTest::newRow("no deduction") << "10,5" << "0" << "10,5";
        QTest::newRow("deduction subtracted") << "11" << "0,5" << "10,5";
        QTest::newRow("rounded to two decimals") << "11,796" << "0" << "11,8";
        QTest::newRow("whole result") << "12,5" << "0,5" << "12";
        // A negative net is returned, not refused.
        QTest::newRow("negative net") << "0,2" << "0,5" << "-0,3";
        QTest::newRow("deduction empty") << "12" << "" << "-";
        QTest::newRow("reading empty") << "" << "0" << "-";
        // A unit after the number makes the reading unparseable.
        QTest::newRow("reading no number") << "12 mm" << "0" << "-";
        // clang-format on
    }
    void netReading()
    {
        QFETCH(QString, reading);
        QFETCH(QString, deduction);
        QFETCH(QString, net);
        QCOMPARE(shown(NetReading(s(reading), s(deduction), de)), net);
    }

    void radiusFromReading_data()
    {
        // clang-format off
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("bridge");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("radius");
        // The expected radii fit (bridge/2)²/(2·net) + net/2 + material: 150²/21 + 5,25 + 40 =
        // 1116,68.
        QTest::newRow("10,5") << "10,5" << "300" << "40" << "1116,68";
        QTest::newRow("13") << "13" << "300" << "40" << "911,88";
        // 11,79, the reading predicted for radius 1000 in tst_infeed, gives back 1000,09, because
        // that prediction was rounded to two decimals.
        QTest::newRow("predicted for 1000") << "11,79" << "300" << "40" << "1000,09";
        QTest::newRow("11,8") << "11,8" << "300" << "40" << "999,29";
        QTest::newRow("12 with one decimal") << "12" << "300" << "40" << "983,5";
        QTest::newRow("10 whole") << "10" << "300" << "40" << "1170";
        // A net of 0 puts zero in the divisor, so no radius is given.
        QTest::newRow("zero reading divides by 0") << "0" << "300" << "40" << "-";
        QTest::newRow("reading empty") << "" << "300" << "40" << "-";
        QTest::newRow("bridge empty") << "10,5" << "" << "40" << "-";
        QTest::newRow("material empty") << "10,5" << "300" << "" << "-";
        // clang-format on
    }
    void radiusFromReading()
    {
        QFETCH(QString, net);
        QFETCH(QString, bridge);
        QFETCH(QString, material);
        QFETCH(QString, radius);
        QCOMPARE(shown(RadiusFromReading(s(net), s(bridge), s(material), de)), radius);
    }

    void correction_data()
    {
        // clang-format off
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("correction");
        // The correction is the direct infeed minus the rounded z of the measured radius: 13,4 −
        // 12 = 1,4.
        QTest::newRow("1116,68") << "1116,68" << "80" << "400" << "13,4" << "1,4";
        QTest::newRow("911,88") << "911,88" << "80" << "400" << "13,4" << "-1,2";
        QTest::newRow("1000,09") << "1000,09" << "80" << "400" << "13,4" << "0,1";
        QTest::newRow("999,29 gives 0") << "999,29" << "80" << "400" << "13,4" << "0";
        QTest::newRow("983,5") << "983,5" << "80" << "400" << "13,4" << "-0,2";
        QTest::newRow("the desired radius itself") << "1000" << "80" << "400" << "13,4" << "0,1";
        QTest::newRow("1170") << "1170" << "80" << "400" << "13,4" << "1,9";
        QTest::newRow("direct infeed empty") << "1116,68" << "80" << "400" << "" << "-";
        QTest::newRow("direct infeed no number") << "1116,68" << "80" << "400" << "x" << "-";
        // Without a machine the geometry collapses to z = 0.
        QTest::newRow("no machine") << "1116,68" << "80" << "" << "13,4" << "13,4";
        // Too small for the machine: worked on from h = 0 and k = 0.
        QTest::newRow("radius too small") << "100" << "80" << "400" << "13,4" << "-115,2";
        // clang-format on
    }
    void correction()
    {
        QFETCH(QString, radius);
        QFETCH(QString, roll);
        QFETCH(QString, shaft);
        QFETCH(QString, direct);
        QFETCH(QString, correction);
        QCOMPARE(shown(InfeedCorrectionForRadius(s(radius), s(roll), s(shaft), s(direct), de)), correction);
    }

    void intermediatesOfTheFirstReading()
    {
        // Same case as the first row of correction_data: radius 1116,68, roll 80, shaft 400,
        // direct infeed 13,4.
        const CorrectionSteps v = ComputeCorrectionSteps("1116,68", "80", "400", "13,4", de);
        // Real intermediates are printed with six decimals, and Fixed4 ones in English notation.
        const auto real = [](double x) { return QString::number(x, 'f', 6); };
        const auto fixed = [](Fixed4 f) { return QString::fromStdString(FormatFixed4(f, Separators::english())); };
        // c = 80 + 1116,68, and h agrees with √(c² − 200²).
        QCOMPARE(real(v.c), QString("1196.680000"));
        QCOMPARE(real(v.h), QString("1179.848729"));
        QCOMPARE(real(v.alpha), QString("80.379062"));
        QCOMPARE(real(v.beta), QString("9.620938"));
        // x ≈ 80·cos(beta) and k ≈ 1116,68·cos(beta).
        QCOMPARE(real(v.x), QString("78.874802"));
        QCOMPARE(real(v.y), QString("13.370325"));
        QCOMPARE(real(v.d), QString("373.259351"));
        QCOMPARE(real(v.k), QString("1100.973926"));
        QCOMPARE(real(v.RminusK), QString("15.706074"));
        QCOMPARE(real(v.rminusX), QString("1.125198"));
        // Unlike the infeed job, s stays unrounded here: 15,706074 + 1,125198.
        QCOMPARE(real(v.s), QString("16.831271"));
        QCOMPARE(fixed(v.aHalf), QString("200"));
        QCOMPARE(fixed(v.aHalfPlusR), QString("280"));
        QCOMPARE(fixed(v.gamma), QString("3.44"));
        // z is rounded to 12 before it is subtracted from 13,4.
        QCOMPARE(real(v.zBeforeRounding), QString("12.022314"));
        QCOMPARE(fixed(v.z), QString("12"));
        QCOMPARE(shown(v.correction), QString("1,4"));
    }

    void computable_data()
    {
        // clang-format off
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("shaft");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<bool>("computable");
        QTest::newRow("ordinary") << "1116,68" << "80" << "400" << "13,4" << true;
        // Radius 120 plus roll 80 equals aHalf 200 exactly, so the case still counts as
        // computable.
        QTest::newRow("part just reaches both rolls") << "120" << "80" << "400" << "13,4" << true;
        QTest::newRow("radius empty") << "" << "80" << "400" << "13,4" << false;
        QTest::newRow("radius no number") << "abc" << "80" << "400" << "13,4" << false;
        QTest::newRow("roll empty") << "1116,68" << "" << "400" << "13,4" << false;
        QTest::newRow("shaft distance empty") << "1116,68" << "80" << "" << "13,4" << false;
        QTest::newRow("direct infeed empty") << "1116,68" << "80" << "400" << "" << false;
        QTest::newRow("radius too small") << "100" << "80" << "400" << "13,4" << false;
        // Just under that bound, c falls below aHalf and there is no result.
        QTest::newRow("radius just too small") << "119,99" << "80" << "400" << "13,4" << false;
        // 1E300 parses, but its square exceeds the double range.
        QTest::newRow("radius beyond the real range squared") << "1E300" << "80" << "400" << "13,4" << false;
        // clang-format on
    }
    void computable()
    {
        QFETCH(QString, radius);
        QFETCH(QString, roll);
        QFETCH(QString, shaft);
        QFETCH(QString, direct);
        QFETCH(bool, computable);
        QCOMPARE(CorrectionIsComputable(s(radius), s(roll), s(shaft), s(direct), de), computable);
    }
};

QTEST_APPLESS_MAIN(TestMeasurement)
#include "tst_measurement.moc"
