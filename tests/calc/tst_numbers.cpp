/*
 * Pins the number layer under calc. ParseReal and FormatReal handle doubles, and ParseFixed4 and
 * FormatFixed4 handle a signed 64-bit count of ten-thousandths. The tests also cover checked
 * arithmetic on both types, conversions between them and half-even rounding. Text is read and
 * written with a Separators value that names the decimal and grouping marks; most rows use German.
 * Fixed4 results arrive as optionals and are compared through their raw count, with "fail" for a
 * missing one, so each row names the exact count expected. A randomized slot checks that doubles
 * written by FormatReal read back to the same 15 significant digits.
 */
#include "calc/checked.h"
#include "calc/numbers.h"

#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace calc;

// Registers Separators with Qt's meta-type system so it can serve as a QTest column.
Q_DECLARE_METATYPE(calc::Separators)

namespace {
const Separators de = Separators::german();

// Turns an optional Fixed4 into its count as text, or "fail" when it is empty, so one QByteArray
// column covers both success and failure.
QByteArray fx(std::optional<Fixed4> f)
{
    return f ? QByteArray::number(qlonglong(f->count())) : QByteArray("fail");
}
} // namespace

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void parseReal_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<Separators>("seps");
        QTest::addColumn<double>("expected");

        QTest::newRow("decimal comma") << "12,5" << de << 12.5;
        QTest::newRow("blanks around") << " 300 " << de << 300.0;
        QTest::newRow("minus") << "-4" << de << -4.0;
        QTest::newRow("plus") << "+4" << de << 4.0;
        QTest::newRow("exponent with comma") << "1,5E2" << de << 150.0;
        QTest::newRow("lower-case exponent") << "25e-1" << de << 2.5;
        // A grouping point is skipped among whole digits, so "12.5" reads as 125, not 12,5.
        QTest::newRow("grouping skipped") << "12.5" << de << 125.0;
        QTest::newRow("thousands") << "1.250" << de << 1250.0;
        QTest::newRow("grouping twice") << "1.000.000,5" << de << 1000000.5;
        QTest::newRow("no whole digits") << ",5" << de << 0.5;
        QTest::newRow("no decimals") << "7," << de << 7.0;
        // The result must be exactly the nearest double.
        QTest::newRow("nearest double") << "0,1" << de << 0.1;
        QTest::newRow("largest real") << "1,7976931348623157E308" << de << std::numeric_limits<double>::max();
        // A value too small becomes 0, while a value too large fails (see parseRealFails).
        QTest::newRow("underflow is zero") << "1E-400" << de << 0.0;
        QTest::newRow("smallest subnormal") << "4,9406564584124654E-324" << de << 4.9406564584124654e-324;
        // 500 decimal digits still yield the nearest double to 1/3.
        QTest::newRow("many digits") << QString("0,") + QString(500, '3') << de << 1.0 / 3.0;
        QTest::newRow("english") << "1,250.75" << Separators::english() << 1250.75;
        // Multi-byte UTF-8 marks are accepted as separators.
        QTest::newRow("no-break space grouping") << QString::fromUtf8("1\u00a0250,5") << Separators{",", "\u00a0"} << 1250.5;
        QTest::newRow("narrow no-break space grouping") << QString::fromUtf8("12\u202f345\u202f678") << Separators{".", "\u202f"} << 12345678.0;
        QTest::newRow("momayyez decimal") << QString::fromUtf8("3\u066b25") << Separators{"\u066b", "\u066c"} << 3.25;
        // clang-format on
    }
    void parseReal()
    {
        QFETCH(QString, text);
        QFETCH(Separators, seps);
        QFETCH(double, expected);
        const std::optional<double> v = ParseReal(text.toStdString(), seps);
        QVERIFY(v.has_value());
        QCOMPARE(*v, expected);
    }

    void parseRealFails_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks only") << "   ";
        QTest::newRow("letters") << "abc";
        // The whole string must be a number, so trailing text fails.
        QTest::newRow("unit after number") << "12,5 mm";
        QTest::newRow("lone separator") << ",";
        QTest::newRow("lone grouping") << ".";
        // Grouping may not lead the number, nor appear after the decimal mark.
        QTest::newRow("leading grouping") << ".5";
        QTest::newRow("sign only") << "-";
        QTest::newRow("two signs") << "--4";
        QTest::newRow("exponent without digits") << "1E";
        QTest::newRow("exponent sign only") << "1E+";
        QTest::newRow("grouping in decimals") << "1,2.5";
        QTest::newRow("two decimal separators") << "1,2,5";
        QTest::newRow("beyond the real range") << "1E309";
        // An exponent too large for any integer type fails rather than wrapping around.
        QTest::newRow("huge exponent") << "1E99999999999999999999";
        QTest::newRow("blank inside") << "1 2";
        // Only decimal digits are read, and the words inf and nan are refused.
        QTest::newRow("hexadecimal") << "0x10";
        QTest::newRow("infinity word") << "inf";
        QTest::newRow("nan word") << "nan";
        // clang-format on
    }
    void parseRealFails()
    {
        QFETCH(QString, text);
        QVERIFY(!ParseReal(text.toStdString(), de).has_value());
    }

    void parseFixed4_data()
    {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("count");
        QTest::newRow("whole") << "500" << QByteArray("5000000");
        // The count is the value times 10⁴, rounded half-even: 123456,7 becomes 123457.
        QTest::newRow("rounded to four decimals") << "12,34567" << QByteArray("123457");
        // Exact ties go to the even count: 0,5 to 0 and 1,5 to 2.
        QTest::newRow("tie to even down") << "0,00005" << QByteArray("0");
        QTest::newRow("tie to even up") << "0,00015" << QByteArray("2");
        // Any nonzero digit beyond the tie rounds up.
        QTest::newRow("above the tie") << "0,000050001" << QByteArray("1");
        QTest::newRow("negative tie") << "-0,00025" << QByteArray("-2");
        QTest::newRow("exponent") << "1,5E2" << QByteArray("1500000");
        QTest::newRow("tiny") << "1E-30" << QByteArray("0");
        // The limits are the int64 count range; a value that rounds into it is kept, and one that
        // rounds out of it fails.
        QTest::newRow("largest") << "922337203685477,5807" << QByteArray("9223372036854775807");
        QTest::newRow("smallest") << "-922337203685477,5808" << QByteArray("-9223372036854775808");
        QTest::newRow("rounds into range") << "922337203685477,58074" << QByteArray("9223372036854775807");
        // A zero mantissa gives 0 however large its exponent.
        QTest::newRow("zero with exponent") << "0E999999" << QByteArray("0");
        QTest::newRow("beyond the range") << "922337203685477,5808" << QByteArray("fail");
        QTest::newRow("rounds beyond the range") << "922337203685477,58075" << QByteArray("fail");
        QTest::newRow("huge") << "1E30" << QByteArray("fail");
        QTest::newRow("letters") << "abc" << QByteArray("fail");
        QTest::newRow("empty") << "" << QByteArray("fail");
        // clang-format on
    }
    void parseFixed4()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, count);
        QCOMPARE(fx(ParseFixed4(text.toStdString(), de)), count);
    }

    void formatReal_data()
    {
        // clang-format off
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // FormatReal writes at most 15 significant digits.
        QTest::newRow("one third") << 1.0 / 3.0 << "0,333333333333333";
        QTest::newRow("two thirds") << 2.0 / 3.0 << "0,666666666666667";
        QTest::newRow("20.8") << 20.8 << "20,8";
        QTest::newRow("whole") << 150.0 << "150";
        // Plain notation covers 0,0001 up to just below 1E+15; outside that range the exponent has
        // a sign and at least two digits.
        QTest::newRow("smallest plain") << 0.0001 << "0,0001";
        QTest::newRow("first with exponent") << 0.00001 << "1E-05";
        QTest::newRow("exponent with decimals") << 123456789012345678.0 << "1,23456789012346E+17";
        QTest::newRow("largest plain") << 999999999999999.0 << "999999999999999";
        // Rounding to 15 digits can carry into the next power of ten and switch to exponent form.
        QTest::newRow("rounds up to exponent") << 999999999999999.9 << "1E+15";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero prints without its sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative") << -0.25 << "-0,25";
        QTest::newRow("huge") << 1e308 << "1E+308";
        QTest::newRow("tiny negative") << -1.5e-300 << "-1,5E-300";
        QTest::newRow("15 digits") << 3.14159265358979 << "3,14159265358979";
        QTest::newRow("pi rounded") << 4.0 * std::atan(1.0) << "3,14159265358979";
        // clang-format on
    }
    void formatReal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(FormatReal(value, de)), text);
    }

    // FormatReal agrees with the C library's correctly rounded %.14e on
    // values from every range of magnitudes.
    void formatRealAgreesWithTheCLibrary()
    {
        // A fixed seed makes each run draw the same values.
        std::mt19937_64 random(20261213);
        std::uniform_real_distribution<double> mantissa(1.0, 10.0);
        std::uniform_int_distribution<int> exponent(-30, 30);
        std::uniform_int_distribution<std::uint64_t> bits;
        for (int i = 0; i < 200000; ++i) {
            // Odd iterations draw a mantissa scaled by 10⁻³⁰ to 10³⁰; even ones use a random bit
            // pattern, set below.
            double v = i % 2 ? mantissa(random) * std::pow(10.0, exponent(random)) : 0.0;
            if (i % 2 == 0) {
                const std::uint64_t b = bits(random);
                std::memcpy(&v, &b, sizeof v);
                // Bit patterns that give infinity, NaN or zero are skipped.
                if (!std::isfinite(v) || v == 0.0)
                    continue;
            }
            char expected[40];
            // %.14e prints 15 significant digits, the precision that FormatReal keeps.
            std::snprintf(expected, sizeof expected, "%.14e", v);
            // The value must survive a round trip through FormatReal and ParseReal at that
            // precision.
            const double back = *ParseReal(FormatReal(v, Separators::english()), Separators::english());
            char actual[40];
            std::snprintf(actual, sizeof actual, "%.14e", back);
            if (std::strcmp(expected, actual) != 0)
                QFAIL(qPrintable(QString("%1 written as %2").arg(v, 0, 'g', 17).arg(actual)));
        }
    }

    void formatWithOtherSeparators()
    {
        // No grouping mark is written, whatever the Separators.
        QCOMPARE(QString::fromStdString(FormatReal(1234.5, Separators::english())), QString("1234.5"));
        QCOMPARE(QString::fromStdString(FormatReal(1234.5, Separators{"\u066b", "\u066c"})),
                 QString::fromUtf8("1234\u066b5"));
        QCOMPARE(QString::fromStdString(FormatFixed4(Fixed4::fromCount(-2500), Separators::english())),
                 QString("-0.25"));
    }

    void formatFixed4_data()
    {
        // clang-format off
        QTest::addColumn<qlonglong>("count");
        QTest::addColumn<QString>("text");
        // Trailing zero decimals are dropped, so count 123000 prints as 12,3.
        QTest::newRow("12.3") << 123000LL << "12,3";
        QTest::newRow("90") << 900000LL << "90";
        QTest::newRow("-0.25") << -2500LL << "-0,25";
        QTest::newRow("zero") << 0LL << "0";
        QTest::newRow("ten-thousandth") << 1LL << "0,0001";
        // The extreme counts print in full, including the minimum, which has no positive
        // counterpart.
        QTest::newRow("largest") << std::numeric_limits<qlonglong>::max() << "922337203685477,5807";
        QTest::newRow("smallest") << std::numeric_limits<qlonglong>::min() << "-922337203685477,5808";
        // clang-format on
    }
    void formatFixed4()
    {
        QFETCH(qlonglong, count);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(FormatFixed4(Fixed4::fromCount(count), de)), text);
    }

    void fixed4Arithmetic()
    {
        const auto f = [](const char *t) { return *ParseFixed4(t, Separators::english()); };
        // Products are of values, not counts: 550 · 550 = 302500, which is count 3025000000.
        QCOMPARE(fx(multiply(f("550"), f("550"))), QByteArray("3025000000"));
        // A product finer than a ten-thousandth rounds half-even: 0,00025 to count 2 and 0,00075
        // to count 8, and negatives round the same way.
        QCOMPARE(fx(multiply(f("0.0005"), f("0.5"))), QByteArray("2"));
        QCOMPARE(fx(multiply(f("0.0015"), f("0.5"))), QByteArray("8"));
        QCOMPARE(fx(multiply(f("-0.0015"), f("0.5"))), QByteArray("-8"));
        // multiply with an int gives the exact product here: 4 · 1,2345 = 4,938.
        QCOMPARE(fx(multiply(4, f("1.2345"))), QByteArray("49380"));
        // A result outside the count range fails instead of wrapping, while reaching the minimum
        // exactly is allowed.
        QCOMPARE(fx(add(f("922337203685477.5807"), f("0.0001"))), QByteArray("fail"));
        QCOMPARE(fx(subtract(f("-922337203685477.5807"), f("0.0001"))), QByteArray("-9223372036854775808"));
        QCOMPARE(fx(subtract(f("-922337203685477.5808"), f("0.0001"))), QByteArray("fail"));
        QCOMPARE(fx(multiply(f("922337203685477"), f("922337203685477"))), QByteArray("fail"));
        QCOMPARE(fx(multiply(f("3037000499.9760"), f("3037000499.9760"))), QByteArray("fail"));
        QCOMPARE(fx(multiply(2, f("500000000000000"))), QByteArray("fail"));
        QCOMPARE(fx(Fixed4::fromWhole(90)), QByteArray("900000"));
        // fromWhole fails when the whole number times 10⁴ leaves the count range.
        QCOMPARE(fx(Fixed4::fromWhole(std::numeric_limits<std::int64_t>::max())), QByteArray("fail"));
    }

    void conversions()
    {
        // √1120000/2 is the h of the first infeed job in tst_infeed, and converting it gives count
        // 5291503.
        QCOMPARE(fx(ToFixed4(std::sqrt(1120000.0) / 2)), QByteArray("5291503"));
        // Doubles past the count range, as well as infinity and NaN, fail.
        QCOMPARE(fx(ToFixed4(922337203685477.6)), QByteArray("fail"));
        QCOMPARE(fx(ToFixed4(-922337203685478.0)), QByteArray("fail"));
        QCOMPARE(fx(ToFixed4(std::numeric_limits<double>::infinity())), QByteArray("fail"));
        QCOMPARE(fx(ToFixed4(std::nan(""))), QByteArray("fail"));
        QCOMPARE(fx(ToFixed4(0.00005)), QByteArray("0")); // 0.5 ties to even
        QCOMPARE(ToReal(Fixed4::fromCount(208000)), 20.8);
        QCOMPARE(ToReal(Fixed4::fromCount(std::numeric_limits<std::int64_t>::max())), 922337203685477.5807);
        // A count just above 2⁵³, which a double cannot hold exactly, is compared with the double
        // of its decimal value.
        QCOMPARE(ToReal(Fixed4::fromCount(9007199254740993LL)), 900719925474.0993);
    }

    void roundHalfEven_data()
    {
        // clang-format off
        QTest::addColumn<qlonglong>("count");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qlonglong>("expected");
        // RoundHalfEven keeps the given number of decimals; 20,8497 is not a tie and goes to 20,8.
        QTest::newRow("20.8497 to 1") << 208497LL << 1 << 208000LL;
        QTest::newRow("12.25 to 1") << 122500LL << 1 << 122000LL;
        QTest::newRow("12.35 to 1") << 123500LL << 1 << 124000LL;
        // Ties go to the even digit on both sides of zero: -0,05 to 0 and -0,15 to -0,2.
        QTest::newRow("-0.05 to 1") << -500LL << 1 << 0LL;
        QTest::newRow("-0.15 to 1") << -1500LL << 1 << -2000LL;
        QTest::newRow("2.5 to 0") << 25000LL << 0 << 20000LL;
        QTest::newRow("four decimals kept") << 12345LL << 4 << 12345LL;
        // At the top of the range the fraction ,5807 is more than half and rounds up, yet the
        // result drops below the maximum to 9223372036854770000.
        QTest::newRow("top of range") << std::numeric_limits<qlonglong>::max() << 0 << 9223372036854770000LL;
        // clang-format on
    }
    void roundHalfEven()
    {
        QFETCH(qlonglong, count);
        QFETCH(int, decimals);
        QFETCH(qlonglong, expected);
        QCOMPARE(qlonglong(RoundHalfEven(Fixed4::fromCount(count), decimals).count()), expected);
    }

    void roundHalfEvenReal()
    {
        QCOMPARE(RoundHalfEven(2.5, 0), 2.0);
        QCOMPARE(RoundHalfEven(3.5, 0), 4.0);
        QCOMPARE(RoundHalfEven(11.79116, 2), 11.79);
        // A negative value that rounds to zero gives positive zero, which the next line checks
        // with signbit.
        QCOMPARE(RoundHalfEven(-0.001, 2), 0.0);
        QVERIFY(!std::signbit(RoundHalfEven(-0.001, 2)));
        // 1e308 keeps its value when rounded to two decimals.
        QCOMPARE(RoundHalfEven(1e308, 2), 1e308);
    }

    void checkedOperations()
    {
        // A CheckedReal becomes empty on the square root of a negative number, on division by zero
        // and on overflow.
        QVERIFY(!sqrt(CheckedReal(-1.0)));
        QVERIFY(!(CheckedReal(5.0) / 0));
        QVERIFY(!(CheckedReal(0.0) / 0));
        QVERIFY(!(CheckedReal(1e308) * 10));
        QCOMPARE(*atan(CheckedReal(0.0)), 0.0);
        QCOMPARE(*(CheckedReal(1e-308) / 1e10), 1e-318); // underflow does not fail
        // A default-constructed CheckedReal or CheckedFixed4 is empty, and any operation on it
        // stays empty.
        QVERIFY(!(CheckedReal() + 1));
        QVERIFY(!(4 * CheckedFixed4()));
    }

    void resumeNext()
    {
        double target = 7.0;
        // step writes the target only when the checked value is present, so a failed parse leaves
        // 7 in place.
        step(target, CheckedReal(ParseReal("", de)) * 2);
        QCOMPARE(target, 7.0);
        step(target, CheckedReal(ParseReal("3", de)) * 2);
        QCOMPARE(target, 6.0);
        // atMostZero treats empty or unparseable text the same as zero or a negative number.
        QVERIFY(atMostZero(ParseReal("", de)));
        QVERIFY(atMostZero(ParseReal("abc", de)));
        QVERIFY(atMostZero(ParseReal("0", de)));
        QVERIFY(atMostZero(ParseReal("-5", de)));
        QVERIFY(!atMostZero(ParseReal("30", de)));
    }
};

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
