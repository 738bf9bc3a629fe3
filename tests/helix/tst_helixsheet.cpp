/*
 * Tests the helix sheet's procedures on the sheet alone, with no window. Table rows name a
 * starting sheet, which base builds by running Example A or B up to a point. fill then writes
 * extra texts, one procedure runs, and every field is compared with the expected texts, unlisted
 * fields keeping what they held. A randomized test runs the sheet's procedures alongside
 * StepByStep, which reads each operand from its field's text at every step, and requires identical
 * texts after each run. Further tests cover the outer bending radius, the input-completeness
 * check, the field table and English separators.
 */
#include "calc/checked.h"
#include "helix/helixsheet.h"
#include "tests/testresult.h"

#include <QStringList>
#include <QtTest>

#include <map>
#include <random>

namespace {

using calc::CheckedReal;

// The step lists of the helix procedures evaluated the plain way: every
// operand is parsed from its field's text where the step uses it. The sheet's
// own procedures must give the same texts on any sheet, whatever they do to
// get there.
class StepByStep
{
public:
    // Keeps references to the sheet and the separators, not copies, so both must outlive this
    // object; each step writes straight into the caller's sheet.
    StepByStep(helix::HelixSheet &sheet, const calc::Separators &seps)
        : f(sheet)
        , m_seps(seps)
    {
    }

    // Each line reads back the text the line before wrote, so later steps see rounded, formatted
    // values. Example A: gh=3000, sh=187,5 gives ast=3000/187,5−1=15, then sh=3000/16=187,5 and
    // stw=180/15=12.
    void completeFromStepHeight()
    {
        // RoundHalfEven to 0 decimals ties to even: gh=2750, sh=500 gives 4,5, which becomes 4,
        // and sh then becomes 2750/5=550.
        round(f.ast, v(f.gh) / v(f.sh) - 1, 0);
        round(f.sh, v(f.gh) / (v(f.ast) + 1), 2);
        round(f.stw, v(f.uw) / v(f.ast), 2);
        treadFromStepAngle();
    }
    void completeFromTreadWidth()
    {
        const CheckedReal pi = calc::pi();
        CheckedReal q = 0.0;
        calc::step(q, calc::sqrt((v(f.R) * v(f.R)) * 4 - v(f.abr) * v(f.abr)) / 2);
        // The rows expect stw=180 when T is larger than 2R, the value q=0 gives, since atan(0)=0.
        round(f.stw, 2 * (90 - (180 / pi) * calc::atan(q / (v(f.abr) / 2))), 2);
        round(f.ast, v(f.uw) / v(f.stw), 0);
        round(f.stw, v(f.uw) / v(f.ast), 2);
        treadFromStepAngle();
        round(f.sh, v(f.gh) / (v(f.ast) + 1), 2);
    }
    void completeFromStepCount()
    {
        round(f.sh, v(f.gh) / (v(f.ast) + 1), 2);
        round(f.stw, v(f.uw) / v(f.ast), 2);
        treadFromStepAngle();
    }
    void completeHelixInputs()
    {
        // Empty abr counts here as at most zero: the "step height given" row leaves abr empty and
        // still gets a step-height completion.
        if (calc::atMostZero(v(f.abr)) && calc::atLeastZero(v(f.sh)))
            completeFromStepHeight();
        // sh is read afresh, so a step-height completion above that wrote a positive sh keeps both
        // later branches from running.
        if (calc::atMostZero(v(f.sh))) {
            if (calc::atLeastZero(v(f.abr)))
                completeFromTreadWidth();
            if (calc::atMostZero(v(f.abr)) && calc::atLeastZero(v(f.ast)))
                completeFromStepCount();
        }
    }
    // Example A: s0=π·12·1000/180≈209,44, b=187,5/209,44≈0,895, s=atan(b)≈41,8°, ss=s0/cos
    // s≈280,95 and RL=16·s0/cos s≈4495,2.
    void computeHelix()
    {
        // Written first and always, since it needs no input. Every later step reads pi back from
        // this 15-digit text, not from calc::pi().
        store(f.pi, CheckedReal(calc::pi()));
        CheckedReal q = 0.0;
        calc::step(q, calc::sqrt((v(f.R) * v(f.R)) * 4 - v(f.abr) * v(f.abr)) / 2);
        // Same chord angle as in completeFromTreadWidth, but rounded to 1 decimal: Example B's
        // abr=196,03 gives 11,2 here.
        round(f.stw, (90 - (180 / v(f.pi)) * calc::atan(q / (v(f.abr) / 2))) * 2, 1);
        store(f.s0, v(f.pi) * (v(f.stw) * v(f.R)) / 180);
        round(f.sh, v(f.gh) / (v(f.ast) + 1), 1);
        store(f.b, v(f.sh) / v(f.s0));
        round(f.s, (180 / v(f.pi)) * calc::atan(v(f.b)), 1);
        store(f.coss, calc::cos(v(f.pi) * v(f.s) / 180));
        store(f.ss, v(f.s0) / v(f.coss));
        round(f.RL, ((v(f.ast) + 1) * v(f.s0)) / v(f.coss), 1);
        store(f.x, v(f.ss) / v(f.s0));
        store(f.y, v(f.stw) / v(f.x));
        round(f.BR, ((v(f.ss) / v(f.y)) * 360) / v(f.pi) / 2, 1);
        // Reduces to stw·ast, since s0 is π·stw·R/180: 12·15=180 for A and 11,2·16=179,2 for B.
        round(f.uw, (v(f.s0) * v(f.ast)) / (v(f.pi) * (v(f.R) * 2)) * 360, 1);
        store(f.RS, ((v(f.ss) * 180) / v(f.stw)) / v(f.pi));
        store(f.VS, ((v(f.sh) * 180) / v(f.RS)) / v(f.pi));
        // An empty or unreadable KWG makes this step fail, so KWL keeps its older text, as the row
        // with KWL=7 expects.
        round(f.KWL, v(f.KWG) * (v(f.ss) / v(f.VS)), 1);
    }

private:
    // Writes the chord of the step angle: abr = 2R/(1/sin(stw/2)) = 2R·sin(stw/2). For stw=12:
    // Text1=6, Text2=1/sin 6°≈9,5668, abr=2000/9,5668≈209,06.
    void treadFromStepAngle()
    {
        const CheckedReal pi = calc::pi();
        store(f.Text1, v(f.stw) / 2);
        store(f.Text2, 1 / calc::sin((pi * v(f.Text1)) / 180));
        round(f.abr, (v(f.R) / v(f.Text2)) * 2, 2);
    }

    // Parses anew on every read, so a field rewritten earlier in a step list is seen with its new
    // text.
    CheckedReal v(const std::string &field) const { return calc::ParseReal(field, m_seps); }
    void store(std::string &field, const CheckedReal &value) const
    {
        // A result holding no value leaves the field's older text, which later steps then read.
        // With uw=0, Text2 = 1/sin 0 fails and keeps A's 9,5668…, so abr comes out as the
        // unchanged 209,06.
        if (value)
            field = calc::FormatReal(*value, m_seps);
    }
    void round(std::string &field, const CheckedReal &value, int decimals) const
    {
        // Rounds before formatting, so the text carries at most the given decimals.
        store(field, calc::RoundHalfEven(value, decimals));
    }

    helix::HelixSheet &f;
    const calc::Separators &m_seps;
};

} // namespace

// The helix calculations on the helix sheet, without the window: every text
// each procedure writes, and every field it must leave alone.
class TestHelixSheet : public QObject
{
    Q_OBJECT

    using Procedure = void (*)(helix::HelixSheet &, const calc::Separators &);

    // German separators, matching texts such as "187,5" in the rows.
    const calc::Separators m_seps = calc::Separators::german();

    // Linear search of the sheet's field table; an unknown name yields nullptr, which fill turns
    // into a failure.
    static std::string *field(helix::HelixSheet &sheet, const QString &name)
    {
        for (const auto &[fieldName, member, shown] : helix::HelixSheet::fields())
            if (name == QLatin1String(fieldName))
                return &(sheet.*member);
        return nullptr;
    }

    // "name=text" entries written into the sheet; fails at an entry that
    // names no field.
    testsupport::Result fill(helix::HelixSheet &sheet, const QStringList &entries)
    {
        for (const QString &entry : entries) {
            // Splits at the first '='. A value may itself hold '=', and "R=" empties a field.
            const qsizetype at = entry.indexOf('=');
            std::string *target = field(sheet, entry.left(at));
            // An entry without '=' has indexOf −1, so the whole entry is looked up as a name and
            // normally fails here.
            KALMERO_REQUIRE2(target, entry);
            *target = entry.mid(at + 1).toStdString();
        }
        return {};
    }

    static Procedure procedure(const QString &name)
    {
        // Built once on first use; a name missing from the map gives nullptr, which checkProcedure
        // rejects.
        static const std::map<QString, Procedure> all = {
            {"CompleteFromStepHeight", helix::CompleteFromStepHeight},
            {"CompleteFromTreadWidth", helix::CompleteFromTreadWidth},
            {"CompleteFromStepCount", helix::CompleteFromStepCount},
            {"CompleteHelixInputs", helix::CompleteHelixInputs},
            {"ComputeHelix", helix::ComputeHelix},
        };
        const auto it = all.find(name);
        return it == all.end() ? nullptr : it->second;
    }

    static const QStringList &exampleAInputs()
    {
        static const QStringList inputs = {"R=1000", "uw=180", "gh=3000", "sh=187,5", "KWG=10"};
        return inputs;
    }
    static const QStringList &exampleBInputs()
    {
        static const QStringList inputs = {"R=1000", "uw=180", "gh=3000", "abr=200", "KWG=10"};
        return inputs;
    }

    // Into the sheet a case starts from: a fresh one, or one where Example A
    // or B has been run up to a point.
    testsupport::Result base(const QString &name, helix::HelixSheet &sheet)
    {
        // Every start begins from a default sheet. "fresh" matches no prefix or suffix and stays
        // that way, with only KWG=10 set.
        sheet = {};
        if (name.startsWith("A ")) {
            KALMERO_REQUIRE(fill(sheet, exampleAInputs()));
            helix::CompleteFromStepHeight(sheet, m_seps);
        } else if (name.startsWith("B ")) {
            KALMERO_REQUIRE(fill(sheet, exampleBInputs()));
            helix::CompleteFromTreadWidth(sheet, m_seps);
        }
        // " computed" runs ComputeHelix once after the completion. " recomputed without R" runs
        // it, empties R and runs it again, so the second run mixes with the first run's texts.
        if (name.endsWith(" computed") || name.endsWith(" recomputed without R"))
            helix::ComputeHelix(sheet, m_seps);
        if (name.endsWith(" recomputed without R")) {
            sheet.R.clear();
            helix::ComputeHelix(sheet, m_seps);
        }
        return {};
    }

    void addProcedureColumns()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QStringList>("expected");
    }

    // Runs the row's procedure; the expected fields hold their texts
    // afterwards and every other field keeps the text it had.
    testsupport::Result checkProcedure()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, inputs);
        QFETCH(QString, procedure);
        QFETCH(QStringList, expected);
        helix::HelixSheet sheet;
        KALMERO_REQUIRE(base(start, sheet));
        KALMERO_REQUIRE(fill(sheet, inputs));
        // The snapshot is taken after the row's inputs, so the inputs themselves count as
        // unchanged texts.
        const helix::HelixSheet before = sheet;
        const Procedure run = this->procedure(procedure);
        KALMERO_REQUIRE(run);
        run(sheet, m_seps);

        // The expected sheet is the snapshot with the listed texts written over it. An empty
        // expected list therefore asserts that the procedure changed nothing.
        helix::HelixSheet wanted = before;
        KALMERO_REQUIRE(fill(wanted, expected));
        // Compares every field in the table, whatever its shown flag, so hidden helper fields are
        // checked too.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            KALMERO_REQUIRE2(
                sheet.*member == wanted.*member,
                QString("%1: got «%2», expected «%3»")
                    .arg(name, QString::fromStdString(sheet.*member), QString::fromStdString(wanted.*member)));
        return {};
    }

private slots:
    void examples_data()
    {
        // clang-format off
        addProcedureColumns();
        QTest::newRow("A: step-height completion") << "fresh" << exampleAInputs() << "CompleteFromStepHeight" << QStringList{"ast=15", "sh=187,5", "stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06"};
        QTest::newRow("A: main computation") << "A completed" << QStringList() << "ComputeHelix" << QStringList{"pi=3,14159265358979", "stw=12", "s0=209,439510239319", "sh=187,5", "b=0,895246554891914", "s=41,8", "coss=0,745475999682863", "ss=280,947354882542", "RL=4495,2", "x=1,34142480834449", "y=8,94571199619434", "BR=1799,4", "uw=180", "RS=1341,42480834449", "VS=8,00861784564824", "KWL=350,8"};
        QTest::newRow("A: twist angle 20") << "A completed" << QStringList{"KWG=20"} << "ComputeHelix" << QStringList{"pi=3,14159265358979", "stw=12", "s0=209,439510239319", "sh=187,5", "b=0,895246554891914", "s=41,8", "coss=0,745475999682863", "ss=280,947354882542", "RL=4495,2", "x=1,34142480834449", "y=8,94571199619434", "BR=1799,4", "uw=180", "RS=1341,42480834449", "VS=8,00861784564824", "KWL=701,6"};
        QTest::newRow("B: tread-width completion") << "fresh" << exampleBInputs() << "CompleteFromTreadWidth" << QStringList{"stw=11,25", "ast=16", "Text1=5,625", "Text2=10,2022972373783", "abr=196,03", "sh=176,47"};
        // Without U the step angle of the chord stays as its first step wrote it.
        QTest::newRow("B: chord angle before n is rounded") << "fresh" << QStringList{"R=1000", "gh=3000", "abr=200"} << "CompleteFromTreadWidth" << QStringList{"stw=11,48", "Text1=5,74", "Text2=9,99855967537991", "abr=200,03"};
        QTest::newRow("B: main computation") << "B completed" << QStringList() << "ComputeHelix" << QStringList{"pi=3,14159265358979", "stw=11,2", "s0=195,476876223365", "sh=176,5", "b=0,902920096790984", "s=42,1", "coss=0,741975840975617", "ss=263,454502731968", "RL=4478,7", "x=1,34775277680889", "y=8,31012941892692", "BR=1816,4", "uw=179,2", "RS=1347,75277680889", "VS=7,50338285928311", "KWL=351,1"};
        // clang-format on
    }
    void examples() { KALMERO_VERIFY(checkProcedure()); }

    void moreCases_data()
    {
        // clang-format off
        addProcedureColumns();
        const QStringList ruh = {"R=1000", "uw=180", "gh=3000"};
        // 2750/500−1=4,5 ties to 4, not 5.
        QTest::newRow("step count ties to even") << "fresh" << QStringList{"R=1000", "uw=180", "gh=2750", "sh=500"} << "CompleteFromStepHeight" << QStringList{"ast=4", "sh=550", "stw=45", "Text1=22,5", "Text2=2,61312592975275", "abr=765,37"};
        // abr=684,04 gives a chord angle of about 40, so 180/40=4,5, rounded to 4; stw becomes 45,
        // abr 2000·sin 22,5°≈765,37 and sh 3000/5=600.
        QTest::newRow("tread width rounds n to even") << "fresh" << ruh + QStringList{"abr=684,04"} << "CompleteFromTreadWidth" << QStringList{"stw=45", "ast=4", "Text1=22,5", "Text2=2,61312592975275", "abr=765,37", "sh=600"};
        // T=2500 exceeds the 2000 diameter: stw=180, one step, and the chord comes back as the
        // full diameter.
        QTest::newRow("tread width beyond the diameter") << "fresh" << ruh + QStringList{"abr=2500"} << "CompleteFromTreadWidth" << QStringList{"stw=180", "ast=1", "Text1=90", "Text2=1", "abr=2000", "sh=1500"};
        QTest::newRow("step count") << "fresh" << ruh + QStringList{"ast=15"} << "CompleteFromStepCount" << QStringList{"sh=187,5", "stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06"};
        QTest::newRow("main computation, tread beyond the diameter") << "fresh" << QStringList{"R=1000", "gh=3000", "abr=2500", "ast=1"} << "ComputeHelix" << QStringList{"pi=3,14159265358979", "stw=180", "s0=3141,59265358979", "sh=1500", "b=0,477464829275686", "s=25,5", "coss=0,902585284349861", "ss=3480,66017479191", "RL=6961,3", "x=1,10792854408247", "y=162,465351182974", "BR=1227,5", "uw=180", "RS=1107,92854408247", "VS=77,5714911657933", "KWL=448,7"};
        // Without R the step angle falls to 180 and the steps that read R
        // keep their texts from Example A, which mix with the new values.
        QTest::newRow("main computation again with R emptied") << "A computed" << QStringList{"R="} << "ComputeHelix" << QStringList{"stw=180", "s0=209,439510239319", "uw=180", "sh=187,5", "s=41,8", "ss=280,947354882542", "RL=4495,2", "y=134,185679942915", "BR=120", "RS=89,4283205562991", "VS=120,129267684724", "KWL=23,4"};
        QTest::newRow("twist angle empty: only the twist length stays") << "A completed" << QStringList{"KWG=", "KWL=7"} << "ComputeHelix" << QStringList{"pi=3,14159265358979", "stw=12", "s0=209,439510239319", "sh=187,5", "b=0,895246554891914", "s=41,8", "coss=0,745475999682863", "ss=280,947354882542", "RL=4495,2", "x=1,34142480834449", "y=8,94571199619434", "BR=1799,4", "uw=180", "RS=1341,42480834449", "VS=8,00861784564824"};
        // clang-format on
    }
    void moreCases() { KALMERO_VERIFY(checkProcedure()); }

    // Steps that cannot be computed leave their fields, and later steps go
    // on with the older texts.
    void failingSteps_data()
    {
        // clang-format off
        addProcedureColumns();
        // abr=0 divides by zero in the chord angle, and every later step depends on that angle, so
        // no field changes.
        QTest::newRow("tread width 0 on a fresh sheet") << "fresh" << QStringList{"R=1000", "uw=180", "gh=3000", "abr=0"} << "CompleteFromTreadWidth" << QStringList();
        QTest::newRow("everything empty, tread width") << "fresh" << QStringList() << "CompleteFromTreadWidth" << QStringList();
        // With nothing to read, only the pi step succeeds.
        QTest::newRow("everything empty, main computation") << "fresh" << QStringList() << "ComputeHelix" << QStringList{"pi=3,14159265358979"};
        // 3000/0 fails, so ast keeps 15 and sh is rewritten as 3000/16=187,5.
        QTest::newRow("step height 0 keeps the count") << "fresh" << QStringList{"R=1000", "uw=180", "gh=3000", "sh=0", "ast=15"} << "CompleteFromStepHeight" << QStringList{"sh=187,5", "stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06"};
        // sh=3000/1 succeeds, but 180/0 fails, and every step after it reads the empty stw.
        QTest::newRow("step count 0") << "fresh" << QStringList{"R=1000", "uw=180", "gh=3000", "ast=0"} << "CompleteFromStepCount" << QStringList{"sh=3000"};
        // The step height fails on 3000/0, while the tread gives stw=−180, Text1=−90,
        // Text2=1/sin(−90°)=−1 and abr=−2000.
        QTest::newRow("step count -1") << "fresh" << QStringList{"R=1000", "uw=180", "gh=3000", "ast=-1"} << "CompleteFromStepCount" << QStringList{"stw=-180", "Text1=-90", "Text2=-1", "abr=-2000"};
        QTest::newRow("rotation 0 takes the tread from the older Text2") << "A completed" << QStringList{"uw=0"} << "CompleteFromStepCount" << QStringList{"stw=0", "Text1=0"};
        // On a fresh sheet Text2 has no older text, so abr stays empty.
        QTest::newRow("rotation 0 on a fresh sheet") << "fresh" << QStringList{"R=1000", "uw=0", "gh=3000", "ast=15"} << "CompleteFromStepCount" << QStringList{"sh=187,5", "stw=0", "Text1=0"};
        // R=abc fails only where R is read as a number: the chord angle comes out as 180, but the
        // chord step fails and abr keeps 200.
        QTest::newRow("radius text, tread given") << "fresh" << QStringList{"R=abc", "uw=180", "gh=3000", "abr=200"} << "CompleteFromTreadWidth" << QStringList{"stw=180", "ast=1", "Text1=90", "Text2=1", "sh=1500"};
        // clang-format on
    }
    void failingSteps() { KALMERO_VERIFY(checkProcedure()); }

    // Which completion "OK" runs when it gets the focus.
    void completeHelixInputs_data()
    {
        // clang-format off
        addProcedureColumns();
        const QStringList ruh = {"R=1000", "uw=180", "gh=3000"};
        QTest::newRow("tread width given") << "fresh" << ruh + QStringList{"abr=200"} << "CompleteHelixInputs" << QStringList{"stw=11,25", "ast=16", "Text1=5,625", "Text2=10,2022972373783", "abr=196,03", "sh=176,47"};
        QTest::newRow("step height given") << "fresh" << ruh + QStringList{"sh=187,5"} << "CompleteHelixInputs" << QStringList{"ast=15", "stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06"};
        QTest::newRow("only the step count given") << "fresh" << ruh + QStringList{"ast=15"} << "CompleteHelixInputs" << QStringList{"sh=187,5", "stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06"};
        // abr=200 is positive and sh=150 is positive, so neither branch of CompleteHelixInputs
        // runs.
        QTest::newRow("tread width and step height given") << "fresh" << ruh + QStringList{"abr=200", "sh=150", "ast=3"} << "CompleteHelixInputs" << QStringList();
        QTest::newRow("negative step height, count given") << "fresh" << ruh + QStringList{"sh=-5", "ast=15"} << "CompleteHelixInputs" << QStringList{"stw=12", "Text1=6", "Text2=9,56677223350563", "abr=209,06", "sh=187,5"};
        QTest::newRow("nothing given") << "fresh" << QStringList() << "CompleteHelixInputs" << QStringList();
        // clang-format on
    }
    void completeHelixInputs() { KALMERO_VERIFY(checkProcedure()); }

    void outerBendingRadius_data()
    {
        // clang-format off
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("radius"); // empty: no result
        // The expected radii equal BR plus half the material: 1799,4+33,7/2=1816,25 for A,
        // 1816,4+16,85=1833,25 for B and 120+16,85=136,85 after R is emptied.
        QTest::newRow("Example A") << "A computed" << QStringList() << "33,7" << "1816,25";
        QTest::newRow("Example B") << "B computed" << QStringList() << "33,7" << "1833,25";
        QTest::newRow("R emptied after Example A") << "A recomputed without R" << QStringList() << "33,7" << "136,85";
        QTest::newRow("BR empty") << "fresh" << QStringList() << "33,7" << "";
        QTest::newRow("material empty") << "A computed" << QStringList() << "" << "";
        QTest::newRow("material no number") << "A computed" << QStringList() << "33,7 mm" << "";
        // clang-format on
    }
    void outerBendingRadius()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, inputs);
        QFETCH(QString, material);
        QFETCH(QString, radius);
        helix::HelixSheet sheet;
        KALMERO_VERIFY(base(start, sheet));
        KALMERO_VERIFY(fill(sheet, inputs));
        const helix::HelixSheet before = sheet;
        const std::optional<std::string> result = helix::OuterBendingRadius(material.toStdString(), sheet, m_seps);
        QCOMPARE(result.has_value(), !radius.isEmpty());
        if (result)
            QCOMPARE(QString::fromStdString(*result), radius);
        // OuterBendingRadius must return its result without writing any field.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QVERIFY2(sheet.*member == before.*member, name);
    }

    void inputsComplete_data()
    {
        // clang-format off
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("complete");
        // R, H, T and n must read as positive numbers; the rows show that empty rotation and step
        // height do not matter.
        const QStringList all = {"R=1000", "gh=3000", "abr=209,06", "ast=15"};
        QTest::newRow("all positive") << all << true;
        QTest::newRow("all positive, rotation and step height empty") << all + QStringList{"uw=", "sh="} << true;
        QTest::newRow("R empty") << all + QStringList{"R="} << false;
        QTest::newRow("R no number") << all + QStringList{"R=1000 mm"} << false;
        QTest::newRow("H zero") << all + QStringList{"gh=0"} << false;
        QTest::newRow("T negative") << all + QStringList{"abr=-209,06"} << false;
        QTest::newRow("n empty") << all + QStringList{"ast="} << false;
        // clang-format on
    }
    void inputsComplete()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, complete);
        helix::HelixSheet sheet;
        KALMERO_VERIFY(fill(sheet, inputs));
        QCOMPARE(helix::HelixInputsComplete(sheet, m_seps), complete);
    }

    // The one list of fields names each field of the sheet once, and a fresh
    // sheet holds only the twist angle.
    void fieldList()
    {
        helix::HelixSheet sheet;
        QSet<QString> names;
        for (const auto &[name, member, shown] : helix::HelixSheet::fields()) {
            QVERIFY2(!names.contains(name), name);
            names.insert(name);
            // A fresh sheet holds empty texts except KWG, which is "10".
            QCOMPARE(QString::fromStdString(sheet.*member), QString(name == QLatin1String("KWG") ? "10" : ""));
            // Writing each field's own name here lets the second loop detect two table entries
            // that share one member, since the later name would overwrite the earlier.
            sheet.*member = name;
        }
        // Every member was reached under its own name.
        for (const auto &[name, member, shown] : helix::HelixSheet::fields())
            QCOMPARE(QString::fromStdString(sheet.*member), QString(name));
        // Spot-checks that these names reach the struct members of the same name.
        QCOMPARE(QString::fromStdString(sheet.R), QString("R"));
        QCOMPARE(QString::fromStdString(sheet.x), QString("x"));
        QCOMPARE(QString::fromStdString(sheet.VS), QString("VS"));
    }

    // Random sheets, fixed seeds: numbers of stairs, odd ones, texts that are
    // no numbers and texts longer than any number the sheet writes, in every
    // field, hidden ones included; the window's procedures in random order.
    // After each one the sheet must hold what the plain step lists give.
    void agreesWithTheStepLists_data()
    {
        // clang-format off
        QTest::addColumn<bool>("english");
        QTest::addColumn<unsigned>("seed");
        QTest::newRow("German separators") << false << 20261213u;
        QTest::newRow("English separators") << true << 11u;
        // clang-format on
    }
    void agreesWithTheStepLists()
    {
        QFETCH(bool, english);
        QFETCH(unsigned, seed);
        const calc::Separators seps = english ? calc::Separators::english() : calc::Separators::german();
        // Fixed seeds make every run reproducible, so a failure message's round and run numbers
        // point at the same sheet again.
        std::mt19937 random(seed);
        // Yields 0 … n−1.
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const auto digits = [&](int n) {
            std::string d;
            for (int i = 0; i < n; ++i)
                d += char('0' + pick(10));
            return d;
        };
        // A text as a user or an earlier run may have left it.
        const auto anyText = [&]() -> std::string {
            // Twelve cases: 0–8 are listed and 9–11 fall to the default of a whole number from 1
            // to 4000.
            switch (pick(12)) {
            case 0: return "";
            case 1: return "0";
            case 2: return "-" + digits(1 + pick(3));
            case 3: return "abc";
            case 4: return digits(1 + pick(4)) + seps.decimal + digits(1 + pick(3));
            // A number written with the grouping separator, such as "1.234,56" under German
            // separators.
            case 5: return "1" + seps.grouping + digits(3) + seps.decimal + digits(2);
            // Longer than any text the sheet writes itself.
            case 6: return digits(1 + pick(4)) + seps.decimal + digits(25 + pick(20));
            // 20 to 119 leading zeros followed by 1 to 4 digits.
            case 7: return std::string(20 + pick(100), '0') + digits(1 + pick(4));
            case 8: return digits(1 + pick(3)) + seps.decimal + digits(12 + pick(4));
            default: return std::to_string(1 + pick(4000));
            }
        };
        // What sensible stairs give, so that most steps compute.
        const auto stairs = [&](std::string helix::HelixSheet::*member) -> std::string {
            using S = helix::HelixSheet;
            if (member == &S::R)
                return std::to_string(300 + pick(3000));
            if (member == &S::uw)
                return std::to_string(45 + pick(720));
            if (member == &S::gh)
                return std::to_string(1000 + pick(4000));
            if (member == &S::abr)
                return std::to_string(50 + pick(500)) + seps.decimal + digits(pick(3));
            if (member == &S::sh)
                return std::to_string(100 + pick(200)) + seps.decimal + digits(pick(3));
            if (member == &S::ast)
                return std::to_string(1 + pick(30));
            if (member == &S::KWG)
                return std::to_string(pick(90));
            return "";
        };
        // Kept in the same order as stepLists, since one index picks from both arrays.
        const std::array<Procedure, 5> procedures
            = {helix::CompleteFromStepHeight, helix::CompleteFromTreadWidth, helix::CompleteFromStepCount,
               helix::CompleteHelixInputs, helix::ComputeHelix};
        const std::array<void (StepByStep::*)(), 5> stepLists
            = {&StepByStep::completeFromStepHeight, &StepByStep::completeFromTreadWidth,
               &StepByStep::completeFromStepCount, &StepByStep::completeHelixInputs, &StepByStep::computeHelix};

        // 40000 sheets with three runs each.
        for (int round = 0; round < 40000; ++round) {
            helix::HelixSheet sheet;
            // Each field stays default with chance 1/3; otherwise it gets a sensible stair value
            // or an arbitrary text, half each.
            for (const auto &[name, member, shown] : helix::HelixSheet::fields())
                if (pick(3) != 0)
                    sheet.*member = pick(2) == 0 ? stairs(member) : anyText();
            // Both sheets start equal, and each run applies the same choice to both, so runs build
            // on what the earlier runs left.
            helix::HelixSheet plain = sheet;
            for (int run = 0; run < 3; ++run) {
                const int which = pick(int(procedures.size()));
                procedures[which](sheet, seps);
                // Made anew for each run, yet bound to the same plain sheet, so nothing carries
                // over between runs except the sheet.
                StepByStep plainRun(plain, seps);
                (plainRun.*stepLists[which])();
                // Stops at the first differing field and reports the round, run, procedure index
                // and both texts.
                for (const auto &[name, member, shown] : helix::HelixSheet::fields())
                    if (sheet.*member != plain.*member)
                        QFAIL(qPrintable(QString("round %1, run %2 (procedure %3): %4 «%5», step lists «%6»")
                                             .arg(round)
                                             .arg(run)
                                             .arg(which)
                                             .arg(name, QString::fromStdString(sheet.*member),
                                                  QString::fromStdString(plain.*member))));
            }
        }
    }

    // The decimal point of an English system reads and writes the same values.
    void englishSeparators()
    {
        const calc::Separators english = calc::Separators::english();
        helix::HelixSheet sheet;
        sheet.R = "1000";
        sheet.uw = "180";
        sheet.gh = "3000";
        sheet.sh = "187.5";
        // The same Example A inputs as the German rows; the results must have the same digits,
        // with '.' as the decimal separator.
        helix::CompleteFromStepHeight(sheet, english);
        helix::ComputeHelix(sheet, english);
        QCOMPARE(QString::fromStdString(sheet.abr), QString("209.06"));
        QCOMPARE(QString::fromStdString(sheet.pi), QString("3.14159265358979"));
        QCOMPARE(QString::fromStdString(sheet.KWL), QString("350.8"));
        QCOMPARE(QString::fromStdString(helix::OuterBendingRadius("33.7", sheet, english).value_or("none")),
                 QString("1816.25"));
    }
};

// Runs the tests without creating an application object; none of them needs a window.
QTEST_APPLESS_MAIN(TestHelixSheet)
#include "tst_helixsheet.moc"
