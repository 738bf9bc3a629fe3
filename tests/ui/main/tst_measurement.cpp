/*
 * Tests the main window's evaluation of a gauge reading (button "radius") and its reverse, the
 * reading expected for a radius (button "messwert"), through the fixture. Most tests call
 * prepareJob with a deduction, which leaves desired radius 1000, direct infeed 13,4 and stepwise
 * infeed 18,7. They then type a reading and evaluate it. The radius reached follows from the net
 * reading, the reading less the deduction, by the sum written out in
 * doubtfulReadingChangesNothing_data. The reading for a radius is that sum solved back, plus the
 * deduction. Also covered are the correction's colour, the doubt line with its confirm button, and
 * the guard that refuses both buttons while no measuring tool is chosen.
 */
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/main/eingang_readingtexts.h"

#include <QPushButton>

namespace look = kalmero::look;
namespace readingtexts = kalmero::readingtexts;

// Evaluating a gauge reading ("Radius ausgeben / Zustellung korrig.") and the
// reading expected for a radius ("Messwert ausgeben"), through the main window.
class TestMeasurement : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    // Taken once from the look, so comparisons against the red stay short.
    const QColor red = look::red;

    QString mainText(const char *name) { return f.main(name)->text(); }
    // The Text colour of the correction field's palette, which turns red once a correction has
    // been shown.
    QColor correctionColour() { return f.main("txtzuko")->palette().color(QPalette::Text); }
    // Strike-through marks results that no longer belong to the reading shown.
    bool struckThrough(const char *name) { return f.main(name)->font().strikeOut(); }
    // The line that tells what a doubtful reading or radius gives and what was expected.
    QLabel *doubtLine() { return f.mainLabel("lbmesszweifel"); }
    QAbstractButton *confirmButton() { return f.button(Window::Eingang, "uebernehmen"); }

    // nodiscard makes callers wrap each click in QVERIFY, so a click that did not happen fails the
    // test.
    [[nodiscard]] bool evaluate() { return f.click(Window::Eingang, "radius"); }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    void evaluation_data()
    {
        // clang-format off
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<bool>("turnsRed");
        // Net 10,5: (10,5² + 150²) ÷ 21 + 40 = 22610,25 ÷ 21 + 40 = 1116,68.
        QTest::newRow("10,5 without deduction") << "10,5" << "0" << "10,5" << "1116,68" << "1,4" << true;
        // 11 less the deduction 0,5 is the same net 10,5, so it gives the same radius.
        QTest::newRow("11 less 0,5") << "11" << "0,5" << "10,5" << "1116,68" << "1,4" << true;
        // Net 13 gives (169 + 22500) ÷ 26 + 40 = 911,88, below the desired 1000, so the correction
        // is negative.
        QTest::newRow("13 gives a negative correction") << "13" << "0" << "13" << "911,88" << "-1,2" << true;
        // 11,79, the reading predicted for 1000, gives (139,0041 + 22500) ÷ 23,58 + 40 = 1000,09
        // and still a correction of 0,1.
        QTest::newRow("predicted reading comes back off") << "11,79" << "0" << "11,79" << "1000,09" << "0,1" << true;
        // 11,8 gives 999,29 and a correction of 0, which leaves the colour as it was.
        QTest::newRow("11,8 needs no correction") << "11,8" << "0" << "11,8" << "999,29" << "0" << false;
        // An empty deduction subtracts nothing.
        QTest::newRow("no deduction: reading taken as is") << "12" << "" << "12" << "983,5" << "-0,2" << true;
        // clang-format on
    }
    void evaluation()
    {
        QFETCH(QString, reading);
        QFETCH(QString, deduction);
        QFETCH(QString, net);
        QFETCH(QString, radius);
        QFETCH(QString, correction);
        QFETCH(bool, turnsRed);
        QVERIFY(f.prepareJob(deduction));
        const QColor before = correctionColour();
        // The colour before must differ from red, so the turnsRed column can show a change.
        QVERIFY(before != red);
        QVERIFY(f.typeOver(f.main("txtmw"), reading));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), net);
        QCOMPARE(mainText("txtar"), radius);
        QCOMPARE(mainText("txtzuko"), correction);
        // The colour turns red only where the row expects it; a correction of 0 keeps the old
        // colour.
        QCOMPARE(correctionColour(), turnsRed ? red : before);
        QVERIFY(f.mainLabel("LBAR")->isVisible());
        QVERIFY(f.main("txtar")->isVisible());
        QVERIFY(f.mainLabel("lbzuko")->isVisible());
        QCOMPARE(f.notice(), QString());
        // Neither infeed nor desired radius is touched.
        QCOMPARE(mainText("txtdz"), QString("13,4"));
        QCOMPARE(mainText("txts"), QString("18,7"));
        QCOMPARE(mainText("txtradius"), QString("1000"));
    }

    // The deduction is subtracted once per reading; what is typed afterwards,
    // into the reading or the deduction, is taken as typed.
    void evaluatingAgain_data()
    {
        // clang-format off
        QTest::addColumn<QString>("newDeduction"); // null: left alone
        QTest::addColumn<QString>("newReading");   // null: left alone
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("correction");
        // Clicking again with no new input keeps net 10,5, so 0,5 is not subtracted a second time.
        QTest::newRow("second click without a new reading") << QString() << QString() << "10,5" << "1116,68" << "1,4";
        // The new deduction 1 applies to the typed 11: net 10 gives (100 + 22500) ÷ 20 + 40 =
        // 1170.
        QTest::newRow("changed deduction applies to the typed reading") << "1" << QString() << "10" << "1170" << "1,9";
        QTest::newRow("new reading typed") << QString() << "13,5" << "13" << "911,88" << "-1,2";
        // Typing 10,5, the same text as the net shown, counts as a new reading and loses 0,5 to
        // become 10.
        QTest::newRow("net text typed again as a new reading") << QString() << "10,5" << "10" << "1170" << "1,9";
        QTest::newRow("new reading and deduction") << "0" << "13" << "13" << "911,88" << "-1,2";
        // clang-format on
    }
    void evaluatingAgain()
    {
        QFETCH(QString, newDeduction);
        QFETCH(QString, newReading);
        QFETCH(QString, net);
        QFETCH(QString, radius);
        QFETCH(QString, correction);
        QVERIFY(f.prepareJob("0,5"));
        QVERIFY(f.typeOver(f.main("txtmw"), "11"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString("10,5"));
        // A null QString marks a column left alone; "" would be a typed empty text, so isNull and
        // not isEmpty is tested.
        if (!newDeduction.isNull())
            QVERIFY(f.typeOver(f.main("txtabzug"), newDeduction));
        if (!newReading.isNull())
            QVERIFY(f.typeOver(f.main("txtmw"), newReading));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), net);
        QCOMPARE(mainText("txtar"), radius);
        QCOMPARE(mainText("txtzuko"), correction);
        // And once more: nothing new, the same result.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), net);
        QCOMPARE(mainText("txtar"), radius);
        QCOMPARE(mainText("txtzuko"), correction);
    }

    void neuForgetsTheReading()
    {
        QVERIFY(f.prepareJob("0,5"));
        QVERIFY(f.typeOver(f.main("txtmw"), "11"));
        QVERIFY(evaluate());
        // "NEU" forgets the last net reading, so 10,5 written afterwards is treated as gross and
        // loses the deduction: 10, radius 1170, correction 1,9.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(f.prepareJob("0,5"));
        f.set("txtmw", "10,5");
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString("10"));
        QCOMPARE(mainText("txtar"), QString("1170"));
        QCOMPARE(mainText("txtzuko"), QString("1,9"));
    }

    void theReadingForARadiusIsANewReading()
    {
        // The gross reading that "Messwert ausgeben" writes is evaluated with
        // its deduction, even where its text equals the last net reading.
        QVERIFY(f.prepareJob("0,5"));
        QVERIFY(f.typeOver(f.main("txtmw"), "11"));
        QVERIFY(evaluate());
        QVERIFY(f.typeOver(f.main("txtar"), "1170"));
        // messwert for 1170 writes the gross reading 10,5, which is net 10 plus 0,5.
        QVERIFY(f.click(Window::Eingang, "messwert"));
        QCOMPARE(mainText("txtmw"), QString("10,5"));
        // The next evaluation subtracts 0,5 again, although 10,5 was the net text shown before.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString("10"));
        QCOMPARE(mainText("txtar"), QString("1170"));
    }

    void predictedReadingEqualToTheNetIsANewReading()
    {
        // The reading expected for the desired radius, written whenever the
        // direct infeed changes, is a new reading even where its text equals
        // the net reading the last evaluation left.
        QVERIFY(f.prepareJob("0,5"));
        // prepareJob with deduction 0,5 writes the predicted gross reading 12,29, that is 11,79
        // plus 0,5.
        QCOMPARE(mainText("txtmw"), QString("12,29"));
        QVERIFY(f.typeOver(f.main("txtmw"), "12,79"));
        // 12,79 less 0,5 leaves net 12,29, the same text as the prediction.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString("12,29"));
        // The operator touches the direct infeed and puts it back.
        QLineEdit *dz = f.main("txtdz");
        QVERIFY(f.activate(&f.eingang()));
        dz->setFocus(Qt::OtherFocusReason);
        dz->end(false);
        QTest::keyClick(dz, Qt::Key_5);
        // Typing a 5 and removing it brings the direct infeed back to 13,4.
        QTest::keyClick(dz, Qt::Key_Backspace);
        QCOMPARE(dz->text(), QString("13,4"));
        // The prediction 12,29 is written again with the same text as the net shown, and the
        // radius reached returns to 1000.
        QCOMPARE(mainText("txtmw"), QString("12,29"));
        QCOMPARE(mainText("txtar"), QString("1000"));
        // Evaluated as a new gross reading: 12,29 less 0,5 gives 11,79, hence 1000,09 and a
        // correction of 0,1.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString("11,79"));
        QCOMPARE(mainText("txtar"), QString("1000,09"));
        QCOMPARE(mainText("txtzuko"), QString("0,1"));
    }

    void correctionStaysRed()
    {
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "10,5"));
        QVERIFY(evaluate());
        QCOMPARE(correctionColour(), red);
        // Once red, the colour stays red through a correction of 0 and through "NEU".
        QVERIFY(f.typeOver(f.main("txtmw"), "11,8"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtzuko"), QString("0"));
        QCOMPARE(correctionColour(), red);
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QCOMPARE(correctionColour(), red);
    }

    void correctionForATypedRadius()
    {
        QVERIFY(f.prepareJob("0"));
        // With the reading emptied, the radius typed into the radius reached field is evaluated
        // directly; only its correction is written.
        QVERIFY(f.typeOver(f.main("txtmw"), ""));
        QVERIFY(f.typeOver(f.main("txtar"), "1116,68"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), QString());
        QCOMPARE(mainText("txtar"), QString("1116,68"));
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        QCOMPARE(f.notice(), QString());
    }

    // A correction worked from zeros is not shown, nor one left over from the
    // click before.
    void correctionRefused_data()
    {
        // clang-format off
        QTest::addColumn<QString>("field"); // written after a first evaluation
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("typedRadius"); // null: the reading is evaluated
        QTest::newRow("direct infeed empty") << "txtdz" << "" << QString();
        QTest::newRow("direct infeed no number") << "txtdz" << "abc" << QString();
        QTest::newRow("roll radius empty") << "txtrolle" << "" << QString();
        QTest::newRow("shaft distance empty") << "txtmas" << "" << QString();
        QTest::newRow("shaft distance no number") << "txtmas" << "x" << QString();
        // A typed radius of 100 is refused as too small for the machine unless confirmed, hence
        // the extra click below.
        QTest::newRow("radius too small for the machine") << "txtmw" << "" << "100";
        // clang-format on
    }
    void correctionRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, typedRadius);
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "10,5"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        // f.set writes the row's field after the first evaluation left the correction 1,4.
        f.set(field, value);
        if (!typedRadius.isNull()) {
            f.set("txtmw", "");
            QVERIFY(f.typeOver(f.main("txtar"), typedRadius));
        }
        QVERIFY(evaluate());
        // A radius the job cannot give is taken only when confirmed.
        if (!typedRadius.isNull())
            QVERIFY(f.click(Window::Eingang, "uebernehmen"));
        // The earlier 1,4 is emptied rather than left standing; the label stays shown, the colour
        // is red and the notice explains why.
        QCOMPARE(mainText("txtzuko"), QString());
        QVERIFY(f.mainLabel("lbzuko")->isVisible());
        QCOMPARE(correctionColour(), red);
        QCOMPARE(f.notice(), messages::kNoCorrection);
    }

    // A reading whose radius the job cannot give (tube 40, machine 400, roll
    // 80, bridge 300, infeed 13,4: a loaded radius of about 995) changes no
    // field; one line says what it gives and what was expected, and the
    // results of the reading before are struck through, since they no longer
    // belong to the reading shown. One that gives no radius at all cannot be
    // taken; one that gives a radius can, deliberately.
    void doubtfulReadingChangesNothing_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("gives"); // the line's start
        QTest::addColumn<bool>("confirmable");
        // clang-format off
        // (1,17² + 150²) ÷ 2,34 + 40 = 9655,97; (117² + 150²) ÷ 234 + 40 = 194,65.
        QTest::newRow("1,17 typed for 11,7") << "1,17" << "Messwert 1,17 ergibt Radius 9656 mm" << true;
        // Both typos give a radius, so both can be confirmed.
        QTest::newRow("117 typed for 11,7") << "117" << "Messwert 117 ergibt Radius 195 mm" << true;
        // Zero and negative readings give no radius and cannot be confirmed.
        QTest::newRow("0") << "0" << "Messwert 0 ergibt keinen Radius" << false;
        QTest::newRow("-1 gives a negative radius") << "-1" << "Messwert -1 ergibt keinen Radius" << false;
        QTest::newRow("abc") << "abc" << "Messwert abc ergibt keinen Radius" << false;
        // A letter O among the digits makes the reading no number.
        QTest::newRow("letter O for a zero") << "1O,5" << "Messwert 1O,5 ergibt keinen Radius" << false;
        // An empty reading gets its own opening words.
        QTest::newRow("empty") << "" << "Kein Messwert eingegeben" << false;
        // clang-format on
    }
    void doubtfulReadingChangesNothing()
    {
        QFETCH(QString, reading);
        QFETCH(QString, gives);
        QFETCH(bool, confirmable);
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "10,5"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        QVERIFY(doubtLine()->isHidden());
        QVERIFY(!struckThrough("txtar"));

        QVERIFY(f.typeOver(f.main("txtmw"), reading));
        // The doubtful reading changes neither the radius reached nor the correction; both keep
        // the first evaluation's results, struck through.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtmw"), reading);
        QCOMPARE(mainText("txtar"), QString("1116,68"));
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        QVERIFY(struckThrough("txtar"));
        QVERIFY(struckThrough("txtzuko"));
        QCOMPARE(f.notice(), QString());
        QVERIFY(doubtLine()->isVisible());
        const QString line = doubtLine()->text();
        // The line is built as what the reading gives, then "; ", then the expected range, then ".
        // " and the measure-again text.
        QVERIFY2(line.startsWith(gives + "; "), qPrintable(line));
        QVERIFY2(line.endsWith(". " + readingtexts::kMeasureAgain), qPrintable(line));
        // The radii expected include the radius desired, 1000, and not the typo's.
        const QRegularExpressionMatch m = QRegularExpression("erwartet etwa (\\d+) bis (\\d+) mm").match(line);
        QVERIFY2(m.hasMatch(), qPrintable(line));
        // The expected range must hold the desired 1000 and lie inside what the two typos give,
        // 195 and 9656.
        QVERIFY(m.captured(1).toInt() < 1000 && m.captured(2).toInt() > 1000);
        QVERIFY(m.captured(1).toInt() > 195 && m.captured(2).toInt() < 9656);
        // The confirm button appears only where a radius came out.
        QCOMPARE(confirmButton()->isVisible(), confirmable);
        QCOMPARE(confirmButton()->text(), readingtexts::kConfirm);

        // A second click changes nothing either.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtar"), QString("1116,68"));
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
    }

    // Taken deliberately, the reading is evaluated as any other.
    void confirmedReadingIsEvaluated()
    {
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "1,17"));
        QVERIFY(evaluate());
        // Before confirming, the radius reached still shows the 1000 from prepareJob.
        QCOMPARE(mainText("txtar"), QString("1000"));
        // Confirming evaluates 1,17 as typed, giving the 9655,97 of the data comment, and removes
        // the strike-through, the line and the button.
        QVERIFY(f.click(Window::Eingang, "uebernehmen"));
        QCOMPARE(mainText("txtmw"), QString("1,17"));
        QCOMPARE(mainText("txtar"), QString("9655,97"));
        QVERIFY(!mainText("txtzuko").isEmpty());
        QVERIFY(!struckThrough("txtar"));
        QVERIFY(doubtLine()->isHidden());
        QVERIFY(confirmButton()->isHidden());
    }

    // The line speaks of the reading it was shown for: a new reading, or
    // "NEU", withdraws it.
    void theLineIsWithdrawn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("new reading typed") << "txtmw";
        QTest::newRow("NEU") << "Command1";
    }
    void theLineIsWithdrawn()
    {
        QFETCH(QString, how);
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "1,17"));
        QVERIFY(evaluate());
        QVERIFY(doubtLine()->isVisible());
        // The line goes either when a new reading is typed or on "NEU".
        if (how == "txtmw")
            QVERIFY(f.typeOver(f.main("txtmw"), "11,7"));
        else
            QVERIFY(f.click(Window::Eingang, how));
        QVERIFY(doubtLine()->isHidden());
        QVERIFY(confirmButton()->isHidden());
        if (how == "txtmw") {
            // 11,7 is plausible: (136,89 + 22500) ÷ 23,4 + 40 = 1007,39, so no line appears.
            QVERIFY(evaluate());
            QVERIFY(doubtLine()->isHidden());
            QCOMPARE(mainText("txtmw"), QString("11,7"));
            QCOMPARE(mainText("txtar"), QString("1007,39"));
        }
    }

    // A radius typed as measured, with no reading, is held against the job
    // as a reading's is.
    void typedRadiusIsChecked_data()
    {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("doubtful");
        QTest::newRow("1050 plausible") << "1050" << false;
        QTest::newRow("10500 typed for 1050") << "10500" << true;
    }
    void typedRadiusIsChecked()
    {
        QFETCH(QString, radius);
        QFETCH(bool, doubtful);
        QVERIFY(f.prepareJob("0"));
        // Emptying the reading makes evaluate work from the radius typed.
        f.set("txtmw", "");
        QVERIFY(f.typeOver(f.main("txtar"), radius));
        QVERIFY(evaluate());
        QCOMPARE(doubtLine()->isVisible(), doubtful);
        // The correction is written for the plausible radius and left empty for the doubtful one.
        QCOMPARE(mainText("txtzuko").isEmpty(), doubtful);
        if (doubtful)
            QVERIFY2(doubtLine()->text().startsWith(readingtexts::kTypedRadius.arg("10500")),
                     qPrintable(doubtLine()->text()));
    }

    // The line and its button stand where the laid-out window leaves room,
    // under the order: they cover none of its controls, with the line of
    // outdated results shown too.
    void theLineCoversNoControl()
    {
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtmw"), "10,5"));
        QVERIFY(evaluate());
        // Evaluating 10,5 and then 1,17 shows the doubt line while earlier results exist, and the
        // line of outdated results is visible too.
        QVERIFY(f.typeOver(f.main("txtmw"), "1,17"));
        QVERIFY(evaluate());
        QVERIFY(f.mainLabel("lbveraltet")->isVisible());
        // The line is read whole, the longest reading's too.
        QVERIFY(doubtLine()->heightForWidth(doubtLine()->width()) <= doubtLine()->height());
        QWidget &main = f.eingang();
        const QList<QWidget *> added{doubtLine(), confirmButton()};
        for (QWidget *a : added) {
            QVERIFY(a->isVisible());
            // In main-window coordinates, each added widget must lie inside the window.
            const QRect place(a->mapTo(&main, QPoint()), a->size());
            QVERIFY(main.rect().contains(place));
            for (QWidget *w : main.findChildren<QWidget *>()) {
                // Only buttons, line edits and frames count as controls; QLabel derives from
                // QFrame, so labels count too.
                const bool control
                    = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QFrame *>(w);
                // Skips hidden widgets, the two added ones, and any widget that contains or is
                // contained by the one checked.
                if (!control || !w->isVisible() || added.contains(w) || w->isAncestorOf(a) || a->isAncestorOf(w))
                    continue;
                QVERIFY2(!place.intersects(QRect(w->mapTo(&main, QPoint()), w->size())),
                         qPrintable(a->objectName() + " covers " + w->objectName()));
            }
        }
    }

    void emptyDirectInfeedOnAFreshField()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        // A shown lbbruecke counts as a chosen measuring tool; with it hidden, the guard refuses,
        // as guardLeavesEverythingAlone shows.
        f.mainLabel("lbbruecke")->show();
        f.set("txtmw", "10,5");
        const QColor before = correctionColour();
        QVERIFY(before != red);
        // With no direct infeed, the radius is still worked from 10,5, but no correction can be,
        // so the notice says so.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtar"), QString("1116,68"));
        QCOMPARE(mainText("txtzuko"), QString());
        QCOMPARE(correctionColour(), red);
        QVERIFY(f.mainLabel("lbzuko")->isVisible());
        QCOMPARE(f.notice(), messages::kNoCorrection);
    }

    void readingForRadius_data()
    {
        // clang-format off
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("reading");
        // 11,79 is the two-place reading closest to 1000: 11,78 gives about 1000,90 and 11,8 gives
        // 999,29.
        QTest::newRow("1000") << "1000" << "0" << "11,79";
        // With a deduction, the gross reading is the net plus 0,5: 12,29.
        QTest::newRow("1000 with deduction") << "1000" << "0,5" << "12,29";
        QTest::newRow("1116,68") << "1116,68" << "0" << "10,5";
        QTest::newRow("1116,68 with deduction") << "1116,68" << "0,5" << "11";
        QTest::newRow("911,88") << "911,88" << "0" << "13";
        QTest::newRow("2000") << "2000" << "0" << "5,75";
        QTest::newRow("500") << "500" << "0" << "25,14";
        // An empty radius leaves the 7 already in the field.
        QTest::newRow("no radius keeps the field") << "" << "0" << "7";
        // clang-format on
    }
    void readingForRadius()
    {
        QFETCH(QString, radius);
        QFETCH(QString, deduction);
        QFETCH(QString, reading);
        // No prepareJob here: material, bridge, deduction and the tool label are enough for
        // messwert.
        f.set("txtmat", "40");
        f.set("txtbruecke", "300");
        f.set("txtabzug", deduction);
        f.mainLabel("lbbruecke")->show();
        f.set("txtar", radius);
        f.set("txtmw", "7");
        f.set("txtzuko", "1,4");
        QVERIFY(f.click(Window::Eingang, "messwert"));
        QCOMPARE(mainText("txtmw"), reading);
        QVERIFY(f.mainLabel("LBMW")->isVisible());
        QVERIFY(f.main("txtmw")->isVisible());
        // Showing the reading hides the radius reached and its label, while the radius text itself
        // stays.
        QVERIFY(f.mainLabel("LBAR")->isHidden());
        QVERIFY(f.main("txtar")->isHidden());
        QCOMPARE(mainText("txtar"), radius);
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        QCOMPARE(f.notice(), QString());
    }

    void roundTrip_data()
    {
        // clang-format off
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("radius");
        QTest::newRow("10,5") << "10,5" << "0" << "1116,68";
        QTest::newRow("11 less 0,5") << "11" << "0,5" << "1116,68";
        QTest::newRow("13") << "13" << "0" << "911,88";
        QTest::newRow("11,79") << "11,79" << "0" << "1000,09";
        // clang-format on
    }
    void roundTrip()
    {
        QFETCH(QString, reading);
        QFETCH(QString, deduction);
        QFETCH(QString, radius);
        QVERIFY(f.prepareJob(deduction));
        QVERIFY(f.typeOver(f.main("txtmw"), reading));
        // Evaluate, ask for the reading of the radius reached, then evaluate again: the gross
        // reading comes back as typed and the radius is unchanged.
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtar"), radius);
        QVERIFY(f.click(Window::Eingang, "messwert"));
        QCOMPARE(mainText("txtmw"), reading);
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtar"), radius);
    }

    void radiusComesBackClose()
    {
        QVERIFY(f.prepareJob("0"));
        QVERIFY(f.typeOver(f.main("txtar"), "1000"));
        // 1000 becomes reading 11,79, which comes back as 1000,09: the two-place reading moves the
        // radius by 0,09.
        QVERIFY(f.click(Window::Eingang, "messwert"));
        QCOMPARE(mainText("txtmw"), QString("11,79"));
        QVERIFY(evaluate());
        QCOMPARE(mainText("txtar"), QString("1000,09"));
    }

    void guardLeavesEverythingAlone_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::newRow("radius") << "radius";
        QTest::newRow("messwert") << "messwert";
        // clang-format on
    }
    void guardLeavesEverythingAlone()
    {
        QFETCH(QString, button);
        f.fillMasterData("40", "400", "80");
        const QStringList fields = {"txtmat", "txtmas", "txtrolle", "txtbruecke", "txtabzug", "txtradius",
                                    "txtdz",  "txts",   "txtar",    "txtmw",      "txtzuko"};
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0,5");
        f.set("txtradius", "1000");
        f.set("txtdz", "13,4");
        f.set("txts", "18,7");
        f.set("txtar", "1116,68");
        f.set("txtmw", "11");
        f.set("txtzuko", "1,4");
        // A hidden lbbruecke means no measuring tool is chosen, so both buttons must refuse.
        f.mainLabel("lbbruecke")->hide();
        QStringList before;
        for (const QString &name : fields)
            before << f.main(name)->text();
        const QColor colour = correctionColour();
        // Hidden as at start: nothing may show them.
        for (const char *name : {"LBAR", "LBMW", "lbzuko"})
            f.mainLabel(name)->hide();
        f.main("txtar")->hide();
        f.main("txtmw")->hide();

        QVERIFY(f.click(Window::Eingang, button));
        QCOMPARE(f.notice(), messages::kNoMeasuringTool);
        QStringList after;
        for (const QString &name : fields)
            after << f.main(name)->text();
        // No field text changes when the guard refuses.
        QCOMPARE(after, before);
        QCOMPARE(correctionColour(), colour);
        for (const char *name : {"LBAR", "LBMW", "lbzuko"})
            QVERIFY2(f.mainLabel(name)->isHidden(), name);
        QVERIFY(f.main("txtar")->isHidden());
        QVERIFY(f.main("txtmw")->isHidden());
    }

    void guardAsksForTheToolAgainAfterNeu()
    {
        QVERIFY(f.prepareJob("0"));
        // "NEU" hides lbbruecke with the other labels, so the tool counts as not chosen again.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        QCOMPARE(f.notice(), messages::kNoMeasuringTool);
    }

    void guardReadsTheLabelNotTheWindow()
    {
        // The tool counts as chosen once its label was shown, whether or not
        // the main window is on screen at that moment.
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        f.set("txtdz", "13,4");
        f.set("txtmw", "10,5");
        f.eingang().hide();
        // show() on a label of a hidden window leaves isVisible false but clears isHidden, and the
        // guard goes by the latter.
        f.mainLabel("lbbruecke")->show();
        // radiusClick runs the evaluation directly while the main window is hidden.
        f.eingang().radiusClick();
        QCOMPARE(f.notice(), QString());
        QCOMPARE(mainText("txtar"), QString("1116,68"));
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
    }
};

KALMERO_TEST_MAIN(TestMeasurement)
#include "tst_measurement.moc"
