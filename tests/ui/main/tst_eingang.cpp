/*
 * Drives the program's main input window through the ProgramFixture: init starts the program
 * before each test function and each data row, and cleanup stops it afterwards, so every test
 * begins from the state that startState pins down. Each test reaches widgets by object name
 * through the fixture, sets or types texts and clicks buttons. It then checks field texts, which
 * widgets are visible, the notice text and which windows are loaded. Each _data method fills QTest
 * rows whose columns the matching test fetches in the same order and type. Covered are the
 * master-data guards and their notice, the infeed dialog and its results, the job handed on by
 * jobChanged, "NEU", and how "Ende" and close requests unload the windows.
 */
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/main/frmradius.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace look = kalmero::look;

// The main window, its guards and notice, the infeed dialog, "NEU" and "Ende",
// driven through the real windows.
class TestEingang : public QObject
{
    Q_OBJECT

    ProgramFixture f;

private slots:
    // QVERIFY makes a failed start fail the test before its body runs, so no test works on a
    // half-started program.
    void init() { QVERIFY(f.start()); }
    void cleanup() { f.stop(); }

    // The start state every other test builds on: empty fields, hidden labels, the fields that
    // stay hidden until used, which fields are read-only, and neither notice nor infeed dialog
    // loaded.
    void startState()
    {
        kalmero::Eingang &w = f.eingang();
        QCOMPARE(w.windowTitle(), QString("Kalmero"));
        QVERIFY(w.isVisible());
        QVERIFY(w.windowState() & Qt::WindowMaximized);
        QCOMPARE(w.palette().color(QPalette::Window), look::mainBlue);
        // Each name is checked for existence before its text is read, and QVERIFY2 reports the
        // name that failed.
        for (const char *name : {"txtmat", "txtmas", "txtrolle", "txtbruecke", "txtabzug", "txtradius", "txtdz", "txts",
                                 "txtar", "txtmw", "txtzuko", "KWG", "kwl", "rl"})
            QVERIFY2(f.main(name) && f.main(name)->text().isEmpty(), name);
        for (const char *name : {"lbmat", "lbmas", "lbrolle", "lbbruecke", "lbabzug", "lbradius", "lbdz", "lbs", "LBAR",
                                 "LBMW", "lbzuko", "lbkwg", "lbkwl", "lbrl"})
            QVERIFY2(f.mainLabel(name) && f.mainLabel(name)->isHidden(), name);
        // Of the fourteen fields checked above, these five also start hidden, not just empty.
        for (const char *name : {"txtar", "txtmw", "KWG", "kwl", "rl"})
            QVERIFY2(f.main(name)->isHidden(), name);
        // The material field is read-only while the deduction and direct infeed can be typed into.
        QVERIFY(f.main("txtmat")->isReadOnly());
        QVERIFY(!f.main("txtabzug")->isReadOnly());
        QVERIFY(!f.main("txtdz")->isReadOnly());
        QCOMPARE(f.mainLabel("Label1")->text(), QString("STAMMDATEN"));
        QCOMPARE(f.mainLabel("Label2")->text(), QString("ERGEBNISSE"));
        QCOMPARE(f.button(Window::Eingang, "zustellung")->text(), QString("berechnen"));
        QCOMPARE(f.button(Window::Eingang, "ende")->text(), QString("Ende"));
        QCOMPARE(f.button(Window::Eingang, "Command1")->text(), QString("NEU"));
        // f.window gives null for a window that is not loaded; the tests use this throughout to
        // check that a window was closed or never opened.
        QVERIFY(!f.window(Window::hinweis));
        QVERIFY(!f.window(Window::frmradius));
    }

    // The order the job belongs to: typed on the main window, emptied by
    // "NEU", the job sheet's order number when the sheet opens.
    void orderField()
    {
        QLineEdit *order = f.main("txtauftrag");
        QVERIFY(order && order->text().isEmpty() && !order->isReadOnly() && order->isVisible());
        QCOMPARE(f.mainLabel("lbauftrag")->text(), QString("Auftrag:"));
        // As long as the sheet's order number.
        QCOMPARE(order->maxLength(), 20);
        // A text of 19 characters, within the limit of 20, so the sheet must show it whole.
        QVERIFY(f.typeOver(Window::Eingang, "txtauftrag", "4711-Gelaender Sued"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), order->text());
        // The sheet is unloaded before "NEU", so the second open shows the order as it stands
        // after "NEU".
        f.forms().unload(Window::frmdruck);
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QCOMPARE(order->text(), QString());
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        QCOMPARE(f.text(Window::frmdruck, "auftrag"), QString());
    }

    // Whoever hangs on "infeed computed" finds the infeed written, however
    // its slot was connected to the dialog.
    void infeedComputedComesAfterTheWrites()
    {
        // Material 40, machine 400, roll 80 with radius 1000 give stepwise 18,7 and direct 13,4,
        // the same pair as the infeedTable row "1000".
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        auto *dialog = qobject_cast<kalmero::FrmRadius *>(f.window(Window::frmradius));
        QVERIFY(dialog);
        QStringList seen;
        // The lambda reads the main window's fields at the moment the signal fires, so the list
        // holds the results only if they were written before the emission. It is connected last,
        // so it runs after any slot connected to the dialog earlier.
        connect(dialog, &kalmero::FrmRadius::infeedComputed, this,
                [&] { seen << f.main("txtradius")->text() << f.main("txts")->text() << f.main("txtdz")->text(); });
        QVERIFY(f.typeOver(Window::frmradius, "radius", "1000"));
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QCOMPARE(seen, (QStringList{"1000", "18,7", "13,4"}));
    }

    // The job the main window hands on: a change of a field is told once,
    // with every field's text and what it reads as by the German number rules.
    void jobIsHandedOn_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("part");
        QTest::addColumn<QString>("typed");
        // NaN marks rows whose text reads as no number.
        QTest::addColumn<double>("value"); // NaN: no number
        using J = kalmero::JobField;
        // NaN never compares equal to itself, so the test compares has_value against qIsNaN
        // instead of comparing values.
        const double none = qQNaN();
        // clang-format off
        QTest::newRow("material with a decimal comma") << "txtmat" << int(J::Material) << "48,3" << 48.3;
        // Under the German rules a dot groups thousands, so "1.250" reads as 1250 and not as 1,25.
        QTest::newRow("machine with a grouping dot") << "txtmas" << int(J::ShaftDistance) << "1.250" << 1250.0;
        QTest::newRow("roll") << "txtrolle" << int(J::RollRadius) << "80" << 80.0;
        QTest::newRow("bridge") << "txtbruecke" << int(J::BridgeWidth) << "300" << 300.0;
        // A leading minus and a decimal comma together read as -0,5.
        QTest::newRow("negative deduction") << "txtabzug" << int(J::Deduction) << "-0,5" << -0.5;
        QTest::newRow("radius that is no number") << "txtradius" << int(J::DesiredRadius) << "abc" << none;
        QTest::newRow("stepwise infeed") << "txts" << int(J::StepwiseInfeed) << "18,7" << 18.7;
        QTest::newRow("radius reached") << "txtar" << int(J::RadiusReached) << "1012,3" << 1012.3;
        QTest::newRow("correction") << "txtzuko" << int(J::Correction) << "-0,12" << -0.12;
        QTest::newRow("twist") << "KWG" << int(J::Twist) << "12,5" << 12.5;
        QTest::newRow("twist on length") << "kwl" << int(J::TwistOnLength) << "3" << 3.0;
        // Grouping dot and decimal comma together: "2.400,5" reads as 2400,5.
        QTest::newRow("tube length") << "rl" << int(J::TubeLength) << "2.400,5" << 2400.5;
        // The order's text reads as no number, even though it starts with digits.
        QTest::newRow("order") << "txtauftrag" << int(J::Order) << "4711-A" << none;
        // clang-format on
    }
    void jobIsHandedOn()
    {
        QFETCH(QString, field);
        QFETCH(int, part);
        QFETCH(QString, typed);
        QFETCH(double, value);
        QList<kalmero::Job> told;
        // Every emitted job is appended to told; a size of exactly 1 after one f.set shows the
        // change is told once and not repeated.
        connect(&f.eingang(), &kalmero::Eingang::jobChanged, this, [&told](const kalmero::Job &job) { told << job; });
        f.set(field, typed);
        QCOMPARE(told.size(), 1);
        const kalmero::Job &job = told.first();
        // The field's text is handed on exactly as typed, whether or not it reads as a number.
        QCOMPARE(job.text(kalmero::JobField(part)), typed);
        const std::optional<double> read = job.value(kalmero::JobField(part));
        QCOMPARE(read.has_value(), !qIsNaN(value));
        // Only compared when a number was read; whether one should be read was checked just above.
        if (read)
            QCOMPARE(*read, value);
        // Every other field as the window shows it.
        for (int i = 0; i < kalmero::kJobFieldCount; ++i)
            QCOMPARE(job.text(kalmero::JobField(i)), f.eingang().job().text(kalmero::JobField(i)));
    }

    // The job says which results are outdated, and a reading typed again or
    // "NEU" makes a new reading of a job whose texts are the same.
    void jobTellsOutdatedResultsAndNewReadings()
    {
        f.fillMasterData("40", "400", "80");
        // After a full infeed run the direct infeed is current.
        QVERIFY(f.runInfeed("1000"));
        QVERIFY(!f.eingang().job().isOutdated(kalmero::JobField::DirectInfeed));
        QList<kalmero::Job> told;
        connect(&f.eingang(), &kalmero::Eingang::jobChanged, this, [&told](const kalmero::Job &job) { told << job; });
        // Changing the shaft distance marks the direct infeed outdated. Its note names the changed
        // field, while the material, which does not depend on it, stays current.
        f.set("txtmas", "300");
        QVERIFY(!told.isEmpty());
        QVERIFY(told.last().isOutdated(kalmero::JobField::DirectInfeed));
        QVERIFY(told.last().outdatedNote(kalmero::JobField::DirectInfeed).contains("Abstand Wellen"));
        QVERIFY(!told.last().isOutdated(kalmero::JobField::Material));

        // The reading number tells readings apart when their texts are equal.
        const int before = f.eingang().job().readingNumber();
        f.set("txtmw", "5");
        // f.set writes "5" without counting as a new reading.
        QCOMPARE(f.eingang().job().readingNumber(), before);
        QVERIFY(f.typeOver(Window::Eingang, "txtmw", "5"));
        // Typing the same "5" over the field counts as a new reading.
        QCOMPARE(f.eingang().job().readingNumber(), before + 1);
        QVERIFY(f.click(Window::Eingang, "Command1"));
        // "NEU" counts as one more.
        QCOMPARE(f.eingang().job().readingNumber(), before + 2);
    }

    void guards_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("message");
        // The expected notices are the program's own message constants, so the test does not
        // depend on their wording.
        const QString noMaterial = messages::kNoMaterial;
        const QString noMachine = messages::kNoMachine;
        const QString noRoll = messages::kNoRoll;
        // Both buttons share the same guard, so each row is added once per button, with the button
        // name leading the row tag.
        for (const char *button : {"zustellung", "wendel"}) {
            const QString b = QString::fromLatin1(button);
            // Material is checked first: with all three empty the notice names the material.
            QTest::addRow("%s: all empty", button) << b << "" << "" << "" << noMaterial;
            // Zero, negative and non-numeric material all count as no material.
            QTest::addRow("%s: material zero", button) << b << "0" << "300" << "50" << noMaterial;
            QTest::addRow("%s: material negative", button) << b << "-5" << "300" << "50" << noMaterial;
            QTest::addRow("%s: material text", button) << b << "abc" << "300" << "50" << noMaterial;
            // Machine is checked before roll: with both missing the notice names the machine.
            QTest::addRow("%s: machine missing", button) << b << "30" << "" << "50" << noMachine;
            QTest::addRow("%s: machine and roll missing", button) << b << "30" << "" << "" << noMachine;
            QTest::addRow("%s: roll missing", button) << b << "30" << "300" << "" << noRoll;
            // "0,0" reads as zero under the decimal comma and fails like a missing roll.
            QTest::addRow("%s: roll zero", button) << b << "30" << "300" << "0,0" << noRoll;
        }
        // clang-format on
    }
    void guards()
    {
        QFETCH(QString, button);
        QFETCH(QString, material);
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, message);
        // fillMasterData takes material, machine and roll in the order of the columns.
        f.fillMasterData(material, machine, roll);
        QVERIFY(f.click(Window::Eingang, button));
        QCOMPARE(f.notice(), message);
        QWidget *hinweis = f.window(Window::hinweis);
        // The notice is identified by its title and its red window colour.
        QCOMPARE(hinweis->windowTitle(), QString("HINWEIS"));
        QCOMPARE(hinweis->palette().color(QPalette::Window), look::noticeRed);
        // When a guard fails, neither the infeed dialog nor the FRMWENDEL window is opened.
        QVERIFY(!f.window(Window::frmradius));
        QVERIFY(!f.window(Window::FRMWENDEL));
    }

    void secondNoticeReplacesTheFirst()
    {
        // With every field empty, the first click shows the material notice.
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QWidget *first = f.window(Window::hinweis);
        QVERIFY(first);
        // Material is now given, so the second button's guard names the missing machine.
        f.fillMasterData("30", "", "");
        QVERIFY(f.click(Window::Eingang, "wendel"));
        // The notice already open is reused with the new text rather than a second one being
        // opened.
        QCOMPARE(f.window(Window::hinweis), first);
        QCOMPARE(f.notice(), messages::kNoMachine);
        int notices = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            notices += w->objectName() == windowName(Window::hinweis) && w->isVisible();
        QCOMPARE(notices, 1);
        // The notice's own button is the way it is closed.
        QVERIFY(f.click(Window::hinweis, "Command1"));
        QVERIFY(!f.window(Window::hinweis));
    }

    void noticeIgnoresEnterEscapeAndClose()
    {
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QWidget *hinweis = f.window(Window::hinweis);
        // The notice must be the active window for the key clicks to reach it.
        QVERIFY(f.activate(hinweis));
        QTest::keyClick(hinweis, Qt::Key_Return);
        QTest::keyClick(hinweis, Qt::Key_Escape);
        // Neither Return, Escape nor a close request dismisses the notice; it stays open and is
        // still the loaded notice.
        hinweis->close();
        QVERIFY(hinweis->isVisible());
        QCOMPARE(f.window(Window::hinweis), hinweis);
    }

    // The infeed path end to end: the guard passes, the dialog opens on the main window's radius,
    // and OK writes the results back and closes the dialog.
    void fullInfeedJob()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QWidget *dialog = f.window(Window::frmradius);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Biegeradius"));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString()); // the empty radius of the main window
        QVERIFY(f.field(Window::frmradius, "radius")->hasFocus());
        // For this job the dialog keeps its wr field and labelw label hidden.
        QVERIFY(f.control(Window::frmradius, "wr")->isHidden());
        QVERIFY(f.control(Window::frmradius, "labelw")->isHidden());
        // The field starts empty and focused, so typed keys go straight into it.
        QTest::keyClicks(f.field(Window::frmradius, "radius"), "1000");
        QVERIFY(f.click(Window::frmradius, "Command1"));

        // OK closes the dialog and writes the radius, both infeeds, the predicted reading 11,79
        // and a radius reached equal to the desired 1000, and shows the labels of those results.
        QVERIFY(!f.window(Window::frmradius));
        QCOMPARE(f.main("txtradius")->text(), QString("1000"));
        QCOMPARE(f.main("txts")->text(), QString("18,7"));
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
        QCOMPARE(f.main("txtmw")->text(), QString("11,79"));
        QCOMPARE(f.main("txtar")->text(), QString("1000"));
        for (const char *name : {"lbradius", "lbdz", "lbs", "LBMW", "LBAR"})
            QVERIFY2(f.mainLabel(name)->isVisible(), name);
        QVERIFY(f.main("txtmw")->isVisible());
        QVERIFY(f.main("txtar")->isVisible());
        QVERIFY(!f.window(Window::hinweis));

        // The next opening shows the radius last written.
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1000"));
        // The radius is preselected, so typing a new one replaces it.
        QCOMPARE(f.field(Window::frmradius, "radius")->selectedText(), QString("1000"));
    }

    void infeedTable_data()
    {
        // clang-format off
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("stepwise");
        QTest::addColumn<QString>("direct");
        QTest::newRow("500") << "50" << "300" << "500" << "20,8" << "15,6";
        QTest::newRow("1000") << "80" << "400" << "1000" << "18,7" << "13,4";
        QTest::newRow("250") << "40" << "250" << "250" << "28,3" << "21,4";
        // A direct infeed of whole millimetres is shown without a decimal part, "16".
        QTest::newRow("whole result") << "30" << "350" << "800" << "18,7" << "16";
        // Radius 500,5 gives the same one-place infeeds as 500.
        QTest::newRow("decimal radius") << "50" << "300" << "500,5" << "20,8" << "15,6";
        QTest::newRow("boundary 4c2 = a2") << "50" << "300" << "100" << "150" << "112,5";
        // clang-format on
    }
    void infeedTable()
    {
        QFETCH(QString, roll);
        QFETCH(QString, machine);
        QFETCH(QString, radius);
        QFETCH(QString, stepwise);
        QFETCH(QString, direct);
        // Material stays at 30 in every row; only roll, machine and radius vary.
        f.fillMasterData("30", machine, roll);
        QVERIFY(f.runInfeed(radius));
        QCOMPARE(f.main("txtradius")->text(), radius);
        QCOMPARE(f.main("txts")->text(), stepwise);
        QCOMPARE(f.main("txtdz")->text(), direct);
        QVERIFY(!f.window(Window::hinweis));
    }

    void infeedRefused_data()
    {
        // clang-format off
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty radius") << "50" << "300" << "" << messages::kNoRadius;
        QTest::newRow("radius text") << "50" << "300" << "abc" << messages::kNoRadius;
        QTest::newRow("radius zero") << "50" << "300" << "0" << messages::kNoRadius;
        QTest::newRow("radius negative") << "50" << "300" << "-500" << messages::kNoRadius;
        // Radius 60 with roll 25 and machine 200 is positive, yet refused as too small with a
        // notice of its own.
        QTest::newRow("radius too small") << "25" << "200" << "60" << messages::kRadiusTooSmall;
        // clang-format on
    }
    void infeedRefused()
    {
        QFETCH(QString, roll);
        QFETCH(QString, machine);
        QFETCH(QString, radius);
        QFETCH(QString, message);
        f.fillMasterData("30", machine, roll);
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        // A first run with radius 500 fills the results, so the test can see that a refusal
        // empties them.
        QVERIFY(f.runInfeed("500"));
        QVERIFY(!f.main("txtdz")->text().isEmpty());
        QVERIFY(!f.main("txtmw")->text().isEmpty());
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QLineEdit *field = f.field(Window::frmradius, "radius");
        // Selecting all first makes the typed radius replace the 500 shown; for the empty row,
        // Delete clears the field instead.
        field->selectAll();
        if (radius.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, radius);
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        // The radius typed is kept even when refused, while both infeeds are emptied and their
        // labels stay shown.
        QCOMPARE(f.main("txtradius")->text(), radius);
        QCOMPARE(f.main("txts")->text(), QString());
        QCOMPARE(f.main("txtdz")->text(), QString());
        QVERIFY(f.mainLabel("lbdz")->isVisible());
        QVERIFY(f.mainLabel("lbs")->isVisible());
        // No reading is predicted for a bend that is not made, nor is the
        // earlier radius's left standing.
        QCOMPARE(f.main("txtmw")->text(), QString());
        // The notice tells why the infeed was refused.
        QCOMPARE(f.notice(), message);
    }

    // A value that passes the guards of "berechnen" is a number for "OK" too:
    // the infeed is worked from it, or refused only for what it really is.
    void smallPositiveValues_data()
    {
        // clang-format off
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("stepwise");
        QTest::addColumn<QString>("direct");
        QTest::addColumn<QString>("message"); // empty: no notice
        // A shaft distance of 0,00004 passes the greater-than-zero guard, so "OK" must still work
        // with it as a number: stepwise 50, direct 0, no notice.
        QTest::newRow("shaft distance 0,00004") << "50" << "0,00004" << "500" << "50" << "0" << "";
        // A roll radius of 0,00004 is worked too.
        QTest::newRow("roll radius 0,00004") << "0,00004" << "300" << "500" << "23" << "23" << "";
        // The same tiny radius is worked with roll 200 but refused as too small with roll 50, as
        // in the next row.
        QTest::newRow("radius 0,00004 with a wide roll") << "200" << "300" << "0,00004" << "67,7" << "29" << "";
        QTest::newRow("radius 0,00004 too small") << "50" << "300" << "0,00004" << "" << "" << messages::kRadiusTooSmall;
        // clang-format on
    }
    void smallPositiveValues()
    {
        QFETCH(QString, roll);
        QFETCH(QString, machine);
        QFETCH(QString, radius);
        QFETCH(QString, stepwise);
        QFETCH(QString, direct);
        QFETCH(QString, message);
        f.fillMasterData("30", machine, roll);
        QVERIFY(f.runInfeed(radius));
        QVERIFY(!f.window(Window::frmradius));
        // f.notice() is empty when no notice is shown, which the rows with an empty message rely
        // on.
        QCOMPARE(f.notice(), message);
        QCOMPARE(f.main("txtradius")->text(), radius);
        QCOMPARE(f.main("txts")->text(), stepwise);
        QCOMPARE(f.main("txtdz")->text(), direct);
    }

    void neuWhileInfeedDialogIsOpen()
    {
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QTest::keyClicks(f.field(Window::frmradius, "radius"), "1000");
        // "NEU" on the main window leaves the open dialog and its typed radius alone.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(f.window(Window::frmradius));
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("1000"));
        // OK then writes the radius but, with the master data emptied by "NEU", refuses the infeed
        // with the machine notice.
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QCOMPARE(f.main("txtradius")->text(), QString("1000"));
        QCOMPARE(f.main("txtdz")->text(), QString());
        QCOMPARE(f.notice(), messages::kNoMachine);

        // With the master data back, the same dialog computes again.
        f.fillMasterData("40", "400", "");
        // The notice is closed before the roll is set, then the infeed is run again.
        QVERIFY(f.click(Window::hinweis, "Command1"));
        f.set("txtrolle", "80");
        QVERIFY(f.runInfeed("1000"));
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
    }

    void neuAfterFullJob()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        // The labels are shown by hand, as if the operator had used the fields, so "NEU" has
        // something to hide.
        for (const char *name : {"lbmat", "lbmas", "lbrolle", "lbbruecke", "lbabzug"})
            f.mainLabel(name)->show();
        QVERIFY(f.runInfeed("1000"));
        f.set("txtzuko", "1,4");
        f.mainLabel("lbzuko")->show();
        f.set("KWG", "10");
        f.set("kwl", "350,8");
        f.set("rl", "4495,2");
        for (const char *name : {"lbkwg", "lbkwl", "lbrl"})
            f.mainLabel(name)->show();
        // Results whose fields start hidden are shown by hand for the same reason.
        f.main("KWG")->show();
        f.main("kwl")->show();
        f.main("rl")->show();

        // "NEU" empties all fourteen fields and hides every label. Of the result fields, txtar,
        // txtmw, KWG and kwl must be hidden again.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        for (const char *name : {"txtmat", "txtmas", "txtrolle", "txtbruecke", "txtabzug", "txtradius", "txtdz", "txts",
                                 "txtar", "txtmw", "txtzuko", "KWG", "kwl", "rl"})
            QVERIFY2(f.main(name)->text().isEmpty(), name);
        for (const char *name : {"lbmat", "lbmas", "lbrolle", "lbbruecke", "lbabzug", "lbradius", "lbdz", "lbs", "LBAR",
                                 "LBMW", "lbzuko", "lbkwg", "lbkwl", "lbrl"})
            QVERIFY2(f.mainLabel(name)->isHidden(), name);
        for (const char *name : {"txtar", "txtmw", "KWG", "kwl"})
            QVERIFY2(f.main(name)->isHidden(), name);

        // With the material emptied, the guard names it again.
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QCOMPARE(f.notice(), messages::kNoMaterial);
    }

    void editingTheDirectInfeedShowsTheReadingAgain()
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", "0");
        QVERIFY(f.runInfeed("1000"));
        // Values an evaluation would leave are set by hand: a radius reached, a reading and a
        // correction.
        f.set("txtar", "1116,68");
        f.set("txtmw", "10,5");
        f.set("txtzuko", "1,4");
        QLineEdit *dz = f.main("txtdz");
        dz->setFocus();
        dz->end(false);
        // One digit typed at the end of 13,4 makes 13,45. This rewrites the radius reached to the
        // desired 1000 and the reading to 11,79, while the correction is kept.
        QTest::keyClick(dz, Qt::Key_5);
        QCOMPARE(dz->text(), QString("13,45"));
        QCOMPARE(f.main("txtar")->text(), QString("1000"));
        QCOMPARE(f.main("txtmw")->text(), QString("11,79"));
        QCOMPARE(f.main("txtzuko")->text(), QString("1,4"));
    }

    void selectAllOnFocus()
    {
        // Values are set and the fields shown by hand, since both start hidden.
        f.set("txtar", "1000");
        f.set("txtmw", "11,79");
        f.main("txtar")->show();
        f.main("txtmw")->show();
        // A mouse click into the radius reached selects its whole text, and Tab on into the
        // reading does the same there.
        QTest::mouseClick(f.main("txtar"), Qt::LeftButton);
        QCOMPARE(f.main("txtar")->selectedText(), QString("1000"));
        QTest::keyClick(f.main("txtar"), Qt::Key_Tab);
        QVERIFY(f.main("txtmw")->hasFocus());
        QCOMPARE(f.main("txtmw")->selectedText(), QString("11,79"));
    }

    // Tab and Backtab bring the focus as a shortcut does: only the radius
    // reached and the reading select their whole text, the other fields keep
    // the caret where it was.
    void tabIntoAField_data()
    {
        // clang-format off
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("selectsAll");
        // Qt::Key values are stored as int, the column's type, and cast back to Qt::Key in
        // tabIntoAField.
        const int tab = Qt::Key_Tab, backtab = Qt::Key_Backtab;
        QTest::newRow("Tab into the deduction") << "txtbruecke" << tab << "txtabzug" << false;
        QTest::newRow("Backtab into the deduction") << "txtradius" << backtab << "txtabzug" << false;
        QTest::newRow("Tab into the direct infeed") << "txtradius" << tab << "txtdz" << false;
        QTest::newRow("Backtab into the direct infeed") << "txts" << backtab << "txtdz" << false;
        QTest::newRow("Tab into the stepwise infeed") << "txtdz" << tab << "txts" << false;
        QTest::newRow("Backtab into the stepwise infeed") << "txtar" << backtab << "txts" << false;
        QTest::newRow("Tab into the radius reached") << "txts" << tab << "txtar" << true;
        QTest::newRow("Tab into the reading") << "txtar" << tab << "txtmw" << true;
        // Backtab into the reading selects all as Tab does.
        QTest::newRow("Backtab into the reading") << "txtzuko" << backtab << "txtmw" << true;
        // clang-format on
    }
    void tabIntoAField()
    {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        QFETCH(bool, selectsAll);
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        // With deduction "0,5" and the infeed results, every target text is longer than two
        // characters, so a caret left at 1 can be told from a selection of the whole text.
        f.set("txtabzug", "0,5");
        QVERIFY(f.runInfeed("1000"));
        f.set("txtzuko", "1,4");
        QLineEdit *target = f.main(to);
        QVERIFY(target->text().size() > 2);
        // The caret is placed before the focus moves; fields without select-all must keep it
        // there.
        target->setCursorPosition(1);
        QVERIFY(f.activate(&f.eingang()));
        // OtherFocusReason puts the focus on the starting field without the select-all that a Tab
        // or mouse focus gives the two fields that have it.
        f.main(from)->setFocus(Qt::OtherFocusReason);
        QVERIFY(f.main(from)->hasFocus());
        QTest::keyClick(f.main(from), Qt::Key(key));
        // The key must move focus to exactly the target.
        QCOMPARE(QApplication::focusWidget(), target);
        if (selectsAll) {
            QCOMPARE(target->selectedText(), target->text());
        } else {
            QCOMPARE(target->selectedText(), QString());
            QCOMPARE(target->cursorPosition(), 1);
        }
    }

    void tabIntoAPrintSheetField()
    {
        // The print sheet's fields have no select-all either.
        f.set("txts", "18,7");
        QVERIFY(f.click(Window::Eingang, "Command2"));
        QLineEdit *stepwise = f.field(Window::frmdruck, "swzust");
        QVERIFY(stepwise);
        QCOMPARE(stepwise->text(), QString("18,7"));
        stepwise->setCursorPosition(1);
        // Tab from spiralrd lands on swzust in the sheet's focus order.
        QLineEdit *spiral = f.field(Window::frmdruck, "spiralrd");
        QVERIFY(f.activate(spiral->window()));
        spiral->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(spiral, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), stepwise);
        QCOMPARE(stepwise->selectedText(), QString());
        QCOMPARE(stepwise->cursorPosition(), 1);
    }

    void endeClosesEveryWindow()
    {
        QVERIFY(f.click(Window::Eingang, "zustellung")); // the notice
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung")); // the infeed dialog
        // A QPointer turns null once its widget is deleted, which the last check relies on.
        QPointer<QWidget> hinweis = f.window(Window::hinweis);
        QPointer<QWidget> radius = f.window(Window::frmradius);
        QPointer<QWidget> main = &f.eingang();
        QVERIFY(hinweis && radius);
        // The spy counts every unload the forms report during "Ende".
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Eingang, "ende"));
        // Three unloads, for the notice, the infeed dialog and the main window, with the main
        // window last.
        QCOMPARE(unloaded.count(), 3);
        QCOMPARE(windowName(unloaded.last().first().value<Window>()), QString("Eingang"));
        QVERIFY(!f.window(Window::hinweis) && !f.window(Window::frmradius) && !f.window(Window::Eingang));
        // The widgets are deleted only when deferred-delete events are processed; sending them
        // here runs the deletions, so the QPointers can be checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hinweis.isNull() && radius.isNull() && main.isNull());
    }

    void closeRequestOnTheMainWindowEnds()
    {
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QVERIFY(f.window(Window::hinweis));
        // A close request on the main window ends the program as "Ende" does, unloading the notice
        // too.
        f.eingang().close();
        QVERIFY(!f.window(Window::hinweis));
        QVERIFY(!f.window(Window::Eingang));
    }

    // Every window is asked at every "Ende", before anything is unloaded; one
    // with something to tell keeps the program running, and the next "Ende"
    // ends when it has nothing newer to tell.
    void endeAsksTheWindowsFirst_data()
    {
        // clang-format off
        QTest::addColumn<bool>("closeRequest");
        QTest::newRow("Ende") << false;
        QTest::newRow("close request of the main window") << true;
        // clang-format on
    }
    void endeAsksTheWindowsFirst()
    {
        QFETCH(bool, closeRequest);
        f.fillMasterData("40", "400", "80");
        // The "material" button opens frmm, so two other windows are loaded when the program ends.
        QVERIFY(f.click(Window::Eingang, "material"));
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QPointer<QWidget> material = f.window(Window::frmm);
        QPointer<QWidget> radius = f.window(Window::frmradius);
        QVERIFY(material && radius);
        QStringList asked;
        // The frmm query records whether frmradius is still loaded when frmm is asked, which shows
        // that every query runs before any window is unloaded.
        f.forms().setEndQuery(material, [&] {
            asked << (f.window(Window::frmradius) ? "frmm, frmradius still open" : "frmm");
            return true;
        });
        // Something to tell at the first "Ende" only.
        int untold = 1;
        f.forms().setEndQuery(radius, [&] {
            asked << "frmradius";
            // Post-decrement: the first call sees 1 and refuses, and every later call sees 0 or
            // less and allows.
            return untold-- <= 0;
        });
        // One helper ends the program either way, so both rows run the same steps.
        const auto end = [&] {
            if (closeRequest)
                f.eingang().close();
            else
                QVERIFY(f.click(Window::Eingang, "ende"));
        };

        end();
        // Both windows are asked, frmm first, even though frmradius refuses; nothing is unloaded
        // and the main window stays visible.
        QCOMPARE(asked, (QStringList{"frmm, frmradius still open", "frmradius"}));
        QVERIFY(f.window(Window::Eingang) && f.window(Window::frmm) && f.window(Window::frmradius));
        QVERIFY(f.eingang().isVisible());

        asked.clear();
        end();
        // The second end asks both again and, with no refusal, unloads all three.
        QCOMPARE(asked, (QStringList{"frmm, frmradius still open", "frmradius"}));
        QVERIFY(!f.window(Window::Eingang) && !f.window(Window::frmm) && !f.window(Window::frmradius));
    }

    void unloadingAWindowIsNeverRefused()
    {
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        bool asked = false;
        // A query that always refuses, set on the dialog. OK unloads the dialog without asking it,
        // and its query is then not asked at "Ende" either.
        f.forms().setEndQuery(f.window(Window::frmradius), [&] {
            asked = true;
            return false;
        });
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!asked);
        QVERIFY(!f.window(Window::Eingang));
    }

    void dialogsIgnoreCloseRequests()
    {
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QWidget *dialog = f.window(Window::frmradius);
        // A close request leaves the infeed dialog open and loaded, like the notice.
        dialog->close();
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.window(Window::frmradius), dialog);
    }

    void showBringsAnOpenDialogForwardUnchanged()
    {
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QWidget *dialog = f.window(Window::frmradius);
        // Radius 750 is typed into the dialog, then 900 is written into the main window.
        QTest::keyClicks(f.field(Window::frmradius, "radius"), "750");
        f.set("txtradius", "900");
        // The second click brings forward the same dialog object, but with the main window's 900
        // over the 750 typed into it.
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        QCOMPARE(f.window(Window::frmradius), dialog);
        QCOMPARE(f.text(Window::frmradius, "radius"), QString("900"));
    }

    void neverThrowsOnOddInput_data()
    {
        // clang-format off
        QTest::addColumn<QString>("value");
        // 1E308 is near the largest double, and 1E309 goes past it.
        QTest::newRow("huge exponent") << "1E308";
        QTest::newRow("beyond range") << "1E309";
        QTest::newRow("separators only") << ",.,";
        QTest::newRow("minus zero") << "-0";
        // Ten thousand nines, far beyond any double's precision.
        QTest::newRow("long") << QString(10000, '9');
        QTest::newRow("control characters") << QString("12\t\x01");
        // A right-to-left mark placed before the digits.
        QTest::newRow("right-to-left mark") << QString::fromUtf8("\u200f500");
        // clang-format on
    }
    void neverThrowsOnOddInput()
    {
        QFETCH(QString, value);
        // The odd text goes in as machine, roll, bridge and deduction through the guard, then
        // valid data opens the dialog, then the odd text goes into every master field and the
        // radius before OK.
        f.fillMasterData("40", value, value);
        f.set("txtbruecke", value);
        f.set("txtabzug", value);
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.click(Window::Eingang, "zustellung"));
        f.fillMasterData(value, value, value);
        QLineEdit *field = f.field(Window::frmradius, "radius");
        QVERIFY(field);
        field->setText(value);
        QVERIFY(f.click(Window::frmradius, "Command1"));
        QVERIFY(!f.window(Window::frmradius));
        // Whatever the input, the dialog closes and its radius text lands unchanged in the main
        // window.
        QCOMPARE(f.main("txtradius")->text(), value);
    }
};

KALMERO_TEST_MAIN(TestEingang)
#include "tst_eingang.moc"
