#include "calc/springback.h"
#include "journal/auftragsbuch.h"
#include "journal/jobentries.h"
#include "journal/journal.h"
#include "journal/journalmodel.h"
#include "journal/sectiontext.h"
#include "print/frmdruck.h"
#include "sketch/sketchpanel.h"
#include "springback/frmrueck.h"
#include "tests/journal/journaltestsupport.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"

#include <QFileDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSysInfo>
#include <QTableView>
#include <QTimer>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <random>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// A section as a column of a data table.
Q_DECLARE_METATYPE(calc::Section)

using namespace journaltest;

// The job journal as the operator fills it: an entry for each evaluated
// measurement and each printed sheet, none for anything else, and a journal
// that cannot be written never in the calculator's way.
class TestJournal : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    std::unique_ptr<QTemporaryDir> m_out;
    bool m_serverStopped = false;

    // The order numbers of the entries in the outbox, oldest first, as an
    // independent reader sees them.
    static QStringList waitingOrders()
    {
        QStringList orders;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outbox-reader");
            db.setDatabaseName(journal::JournalStore::outboxName());
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            if (db.open()) {
                QSqlQuery q(db);
                if (q.exec("SELECT auftrag FROM auftragsbuch ORDER BY id"))
                    while (q.next())
                        orders << q.value(0).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase("outbox-reader");
        return orders;
    }
    static QStringList storedOrders()
    {
        QStringList orders;
        for (const QVariantMap &row : readEntries())
            orders << row["auftrag"].toString();
        return orders;
    }
    void record(journal::Journal &journal, const QString &order, const QString &key = {})
    {
        journal::Entry e
            = entry("2026-12-14T08:00:00+01:00", journal::Kind::Druck, order, {{journal::Quantity::Material, "40"}});
        e.key = key;
        journal.record(e, {",", "."});
        journal.waitForIdle();
    }

    QString mainText(const char *name) { return f.main(name)->text(); }

    // The springback window opened on the job: the first grade of the
    // material table (S235JR), a round tube with a wall of 2,6, the batch.
    [[nodiscard]] bool openSpringback(const QString &batch)
    {
        if (!f.open(Window::Eingang, "rueckfederung", Window::frmrueck)
            || !f.open(Window::frmrueck, "werkstoff", Window::frmwst) || !f.settled())
            return false;
        auto *grid = f.control<QTableView>(Window::frmwst, "DataGrid1");
        if (!grid || grid->model()->rowCount() == 0)
            return false;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center());
        return f.click(Window::frmwst, "Command1") && !f.window(Window::frmwst)
            && f.typeOver(Window::frmrueck, "txtwand", "2,6")
            && (batch.isEmpty() || f.typeOver(Window::frmrueck, "txtcharge", batch));
    }
    static QString german(double value, int decimals)
    {
        return QString::fromStdString(calc::FormatReal(calc::RoundHalfEven(value, decimals), {",", "."}));
    }
    static QString loginName()
    {
        const passwd *pw = getpwuid(geteuid());
        return pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
    }
    journal::Journal &theJournal() { return f.program().journal(); }

    // Whether the open notice shows its whole text without scrolling.
    [[nodiscard]] bool noticeFits()
    {
        QWidget *notice = f.window(Window::hinweis);
        auto *box = notice ? notice->findChild<QPlainTextEdit *>("hinweis") : nullptr;
        if (!box)
            return false;
        QCoreApplication::processEvents();
        return box->verticalScrollBar()->maximum() == 0 && box->horizontalScrollBar()->maximum() == 0;
    }

    // Saves the open job sheet as a PDF through its button and the file
    // dialog; whether the sheet says it saved it.
    [[nodiscard]] bool savePdf(const QString &path)
    {
        auto *sheet = qobject_cast<kalmero::FrmDruck *>(f.window(Window::frmdruck));
        if (!sheet)
            return false;
        QSignalSpy saved(sheet, &kalmero::FrmDruck::pdfSaved);
        QTimer::singleShot(0, this, [path] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *edit = dialog->findChild<QLineEdit *>("fileNameEdit");
            edit->setText(path);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        QTest::mouseClick(f.button(Window::frmdruck, "pdf"), Qt::LeftButton);
        return saved.wait(20000) && QFile::exists(path);
    }
    static QString pdfText(const QString &file)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", file, "-"});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()).simplified();
    }

    [[nodiscard]] bool measure(const QString &reading)
    {
        return f.typeOver(f.main("txtmw"), reading) && f.click(Window::Eingang, "radius");
    }
    kalmero::FrmDruck *openSheet()
    {
        return f.click(Window::Eingang, "Command2") ? f.forms().find<kalmero::FrmDruck>() : nullptr;
    }
    // Prints the open sheet into a PDF file, as the print test does.
    void print(kalmero::FrmDruck *sheet, const QString &file)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file.isEmpty() ? QString() : m_out->filePath(file));
        sheet->printAndUnload(printer);
    }

private slots:
    void init()
    {
        m_out = std::make_unique<QTemporaryDir>();
        QVERIFY(f.start());
    }
    void cleanup()
    {
        if (m_serverStopped)
            QVERIFY(tablefiles::controlServer("start"));
        m_serverStopped = false;
        QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        f.stop();
        m_out.reset();
        tablefiles::leaveBackend();
    }

    // The same evaluation of the same inputs is one entry; a reading typed
    // again (the next part), a changed value or a new job makes another. Each
    // carries the order typed on the main window.
    void oneEvaluationOneEntry_data()
    {
        QTest::addColumn<Backend>("backend");
        for (const Backend b : kBackends)
            newRow(b, "twice the same");
    }
    void oneEvaluationOneEntry()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(f.prepareJob());
        QVERIFY(f.typeOver(Window::Eingang, "txtauftrag", "4711"));
        QVERIFY(measure("11"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        theJournal().waitForIdle();
        QCOMPARE(readEntries().size(), 1);
        QCOMPARE(readEntries().first()["auftrag"].toString(), QString("4711"));
        // The next part reads the same: typed again, it is a new measurement.
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        QCOMPARE(readEntries().size(), 2);
        // Another deduction is another evaluation.
        QVERIFY(f.typeOver(Window::Eingang, "txtabzug", "0,5"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        QVERIFY(f.click(Window::Eingang, "radius"));
        theJournal().waitForIdle();
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 3);
        for (const QVariantMap &row : rows)
            QCOMPARE(row["auftrag"].toString(), QString("4711"));
    }

    // Each evaluation that writes a correction is one entry of the fields as
    // shown, the reading as taken before the deduction.
    void measurementEntry_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("deduction");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("net");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "11 less 0,5") << "11" << "0,5" << "1116,68" << "1,4" << "10,5";
            newRow(b, "13 gives a negative correction") << "13" << "0" << "911,88" << "-1,2" << "13";
            newRow(b, "11,8 needs no correction, still an evaluation") << "11,8" << "0" << "999,29" << "0" << "11,8";
            newRow(b, "no deduction typed") << "12" << "" << "983,5" << "-0,2" << "12";
        }
        // clang-format on
    }
    void measurementEntry()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, reading);
        QFETCH(QString, deduction);
        QFETCH(QString, radius);
        QFETCH(QString, correction);
        QFETCH(QString, net);
        QVERIFY(f.prepareJob(deduction));
        QVERIFY(measure(reading));
        QCOMPARE(mainText("txtzuko"), correction);
        theJournal().waitForIdle();

        QCOMPARE(theJournal().fault(), QString());
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 1);
        const QVariantMap &e = rows.first();
        QCOMPARE(e["art"].toString(), QString("Messung"));
        QCOMPARE(e["auftrag"].toString(), QString());
        const QDateTime time = QDateTime::fromString(e["zeit"].toString(), Qt::ISODate);
        QVERIFY(time.isValid());
        QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 60);
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d[+-]\\d\\d:\\d\\d$")
                    .match(e["zeit"].toString())
                    .hasMatch());
        // Each value as shown, and as a number where it is one.
        const QList<QPair<QString, QString>> shownValues{
            {"material", "40"},      {"abstand", "400"},          {"rolle", "80"},
            {"bruecke", "300"},      {"abzug", deduction},        {"radius", "1000"},
            {"zustellung", "13,4"},  {"schrittweise", "18,7"},    {"messwert", reading},
            {"messwert_netto", net}, {"radius_erreicht", radius}, {"korrektur", correction},
            {"wendelradius", ""},
        };
        const QLocale german(QLocale::German);
        for (const auto &[column, shown] : shownValues) {
            QCOMPARE(column + "=" + e[column + "_text"].toString(), column + "=" + shown);
            bool isNumber = false;
            const double value = german.toDouble(shown, &isNumber);
            QVERIFY2(e[column].isNull() == !isNumber, qPrintable(column));
            if (isNumber)
                QCOMPARE(e[column].toDouble(), value);
        }
        // Nothing beside the program's own files when the journal is on the server.
        QCOMPARE(QFile::exists(kFile), backend == Backend::Files);
    }

    // Nothing else the operator does leaves an entry.
    void nothingWritten_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("measuring-tool guard") << "guard";
        QTest::newRow("no correction without an infeed") << "no correction";
        QTest::newRow("infeed refused") << "refusal";
        QTest::newRow("NEU") << "NEU";
        QTest::newRow("Messwert ausgeben") << "messwert";
        QTest::newRow("sheet cancelled with abbrechen") << "abbrechen";
        QTest::newRow("printer dialog cancelled") << "printer dialog cancelled";
        QTest::newRow("print failed") << "print failed";
    }
    void nothingWritten()
    {
        QFETCH(QString, step);
        if (step == "guard") {
            f.fillMasterData("40", "400", "80");
            QVERIFY(f.runInfeed("1000"));
            QVERIFY(measure("11"));
            QCOMPARE(f.notice(), messages::kNoMeasuringTool);
        } else if (step == "no correction") {
            f.fillMasterData("40", "400", "80");
            f.set("txtbruecke", "300");
            f.mainLabel("lbbruecke")->show();
            f.main("txtmw")->show();
            QVERIFY(measure("11"));
            QCOMPARE(f.notice(), messages::kNoCorrection);
        } else if (step == "refusal") {
            f.fillMasterData("40", "200", "25");
            QVERIFY(f.runInfeed("60"));
            QCOMPARE(f.notice(), messages::kRadiusTooSmall);
        } else if (step == "NEU") {
            QVERIFY(f.prepareJob());
            QVERIFY(f.click(Window::Eingang, "Command1"));
        } else if (step == "messwert") {
            QVERIFY(f.prepareJob());
            QVERIFY(f.click(Window::Eingang, "messwert"));
        } else if (step == "abbrechen") {
            QVERIFY(f.prepareJob());
            QVERIFY(openSheet());
            QVERIFY(f.click(Window::frmdruck, "Command1"));
        } else if (step == "printer dialog cancelled") {
            QVERIFY(f.prepareJob());
            kalmero::FrmDruck *sheet = openSheet();
            QVERIFY(sheet);
            bool sawDialog = false;
            QVERIFY(f.activate(sheet));
            QTimer::singleShot(0, this, [&] {
                if (auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget())) {
                    sawDialog = true;
                    dialog->reject();
                }
            });
            QTest::mouseClick(f.button(Window::frmdruck, "Command2"), Qt::LeftButton);
            QVERIFY(sawDialog);
        } else if (step == "print failed") {
            QVERIFY(f.prepareJob());
            kalmero::FrmDruck *sheet = openSheet();
            QVERIFY(sheet);
            print(sheet, "missing/sheet.pdf");
            QCOMPARE(f.notice(),
                     messages::kNotPrinted + " Die Datei kann nicht geschrieben werden (der Ordner „"
                         + m_out->filePath("missing") + "“ ist nicht vorhanden).");
        }
        theJournal().waitForIdle();
        QVERIFY(!f.forms().find(Window::frmdruck));
        QVERIFY(!QFile::exists(kFile));
        QCOMPARE(theJournal().fault(), QString());
    }

    // The whole job: a reading, a printed sheet with an edited row, both in
    // the journal; the window shows them, and the next like job gets the
    // experience line.
    void fullJob_data() { tablefiles::backendRows(); }
    void fullJob()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(f.prepareJob("0,5"));
        QVERIFY(measure("11"));
        kalmero::FrmDruck *sheet = openSheet();
        QVERIFY(sheet);
        // The test's key clicks know no umlauts; the ä goes in as typed text.
        QLineEdit *order = f.field(Window::frmdruck, "auftrag");
        QTest::keyClicks(order, "A-4711; Gel");
        order->insert("ä");
        QTest::keyClicks(order, "nder");
        QLineEdit *swzust = f.field(Window::frmdruck, "swzust");
        QTest::mouseClick(swzust, Qt::LeftButton);
        swzust->selectAll();
        QTest::keyClicks(swzust, "2 x 9,35");
        print(sheet, "sheet.pdf");
        QVERIFY(QFile::exists(m_out->filePath("sheet.pdf")));
        theJournal().waitForIdle();

        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        const QVariantMap &printed = rows.at(1);
        QCOMPARE(printed["art"].toString(), QString("Druck"));
        QCOMPARE(printed["auftrag"].toString(), QString("A-4711; Geländer"));
        QCOMPARE(printed["schrittweise_text"].toString(), QString("2 x 9,35"));
        QVERIFY(printed["schrittweise"].isNull());
        // The sheet shows the net reading the evaluation left; the reading
        // column keeps the reading as taken, as a measurement's does.
        QCOMPARE(printed["messwert_text"].toString(), QString("11"));
        QCOMPARE(printed["messwert"].toDouble(), 11.0);
        QCOMPARE(printed["messwert_netto_text"].toString(), QString("10,5"));
        QCOMPARE(printed["messwert_netto"].toDouble(), 10.5);
        QCOMPARE(rows.at(0)["messwert_text"].toString(), QString("11"));
        QCOMPARE(rows.at(0)["messwert_netto_text"].toString(), QString("10,5"));
        QCOMPARE(printed["zustellung"].toDouble(), 13.4);
        QCOMPARE(printed["korrektur_text"].toString(), QString());

        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QTRY_COMPARE(window->ui.eintraege->model()->rowCount(), 2);
        QCOMPARE(window->ui.anzahl->text(), QString("2 Einträge"));
        // Newest first.
        QTRY_COMPARE(window->ui.eintraege->model()->index(0, 1).data().toString(), QString("Druck"));
        QCOMPARE(window->ui.eintraege->model()->index(1, 1).data().toString(), QString("Messung"));

        // The next job on the same machine: "NEU" leaves the journal open.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QVERIFY(f.window(Window::Auftragsbuch));
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(line);
        QVERIFY(!line->isVisible());
        f.fillMasterData("41", "400", "80");
        QVERIFY(f.runInfeed("1050"));
        const QString today = QDate::currentDate().toString("dd.MM.yyyy");
        const QString experience
            = "Erfahrung: 1 Messung, Korrektur im Mittel +1,4 mm (zuletzt +1,4 mm am " + today + ")";
        QTRY_COMPARE(line->text(), experience);
        // The test screen leaves the sketch no room: the line stands below the laid-out window.
        auto *sketch = f.eingang().findChild<kalmero::SketchPanel *>("Skizze");
        QVERIFY(sketch);
        QVERIFY(!sketch->isVisible());
        QVERIFY(line->isVisible());
        QVERIFY(line->geometry().top() >= kalmero::px(8130));
        // Information only: the job's fields are what the infeed made them.
        QCOMPARE(mainText("txtradius"), QString("1050"));

        // On a large screen it is the sketch's footnote instead.
        f.eingang().setGeometry(QRect(0, 0, 1920, 1080));
        QCoreApplication::processEvents();
        QVERIFY(sketch->isVisible());
        QCOMPARE(sketch->footnote(), experience);
        QVERIFY(!line->isVisible());
        // And "NEU" takes it away.
        QVERIFY(f.click(Window::Eingang, "Command1"));
        QCOMPARE(sketch->footnote(), QString());
    }

    // A measurement with the springback window open is one entry that keeps
    // the window's section, grade, batch, infeed set and effective yield;
    // without the window those stay empty. Every entry, printed sheets too,
    // keeps the PC and the user that wrote it.
    void springbackValuesStored_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("windowOpen");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "springback window open") << true;
            newRow(b, "without the springback window") << false;
        }
        // clang-format on
    }
    void springbackValuesStored()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(bool, windowOpen);
        QVERIFY(f.prepareJob());
        if (windowOpen)
            QVERIFY(openSpringback("4711"));
        const QString set = windowOpen ? f.text(Window::frmrueck, "txteingestellt") : QString();
        QVERIFY(measure("11"));
        record(theJournal(), "A-1");
        QCOMPARE(theJournal().fault(), QString());

        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        for (const QVariantMap &e : rows) {
            QCOMPARE(e["pc_text"].toString(), QSysInfo::machineHostName());
            QCOMPARE(e["benutzer_text"].toString(), loginName());
        }
        QVERIFY(!loginName().isEmpty());
        const QVariantMap &e = rows.first();
        QCOMPARE(e["art"].toString(), QString("Messung"));
        if (!windowOpen) {
            for (const char *column :
                 {"querschnitt", "werkstoff", "charge", "zustellung_eingestellt", "streckgrenze_wirksam",
                  "querschnitt_form", "querschnitt_hoehe", "querschnitt_wand", "zustellung_naechstes_teil"}) {
                QCOMPARE(e[QString(column) + "_text"].toString(), QString());
                QVERIFY(e[column].isNull());
            }
            return;
        }
        QCOMPARE(e["querschnitt_text"].toString(), QString("Rundrohr 40 × 2,6 mm"));
        // The section as numbers too, which the experience compares.
        QCOMPARE(e["querschnitt_form_text"].toString(), QString("Rundrohr"));
        QCOMPARE(e["querschnitt_hoehe"].toDouble(), 40.0);
        QCOMPARE(e["querschnitt_wand"].toDouble(), 2.6);
        QCOMPARE(e["querschnitt_wand_text"].toString(), QString("2,6"));
        QVERIFY(e["querschnitt_breite"].isNull());
        QCOMPARE(e["werkstoff_text"].toString(), QString("S235JR"));
        QCOMPARE(e["charge_text"].toString(), QString("4711"));
        QVERIFY(!set.isEmpty());
        QCOMPARE(e["zustellung_eingestellt_text"].toString(), set);
        const double infeed = *calc::ParseReal(set.toStdString(), {",", "."});
        QCOMPARE(e["zustellung_eingestellt"].toDouble(), infeed);
        // The yield the radius reached gives for the infeed set, as the window
        // shows it.
        const double reached = *calc::ParseReal(mainText("txtar").toStdString(), {",", "."});
        // S235JR's hardening as the material table gives it.
        const std::optional<double> yield = calc::EffectiveYield(calc::Section::roundTube(40, 2.6), 210000, 2100,
                                                                 *calc::OuterRadiusForInfeed(80, 400, infeed), reached);
        QVERIFY(yield);
        QCOMPARE(e["streckgrenze_wirksam_text"].toString(), german(*yield, 1));
        QVERIFY(qAbs(e["streckgrenze_wirksam"].toDouble() - *yield) <= 0.05);
        QCOMPARE(f.text(Window::frmrueck, "txtwirksam"), german(*yield, 0));
    }

    // A reading the job cannot give (1,17 typed for 11,7 gives 9655,97 mm,
    // an effective yield far above twice S235JR's minimum), or one that
    // gives no radius at all, makes no entry and tells the springback window
    // nothing; taken deliberately, a reading with a radius is stored marked.
    void doubtfulReadingNotStored_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<bool>("confirmable");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "1,17 typed for 11,7") << true << "1,17" << true;
            newRow(b, "1,17 without the springback window") << false << "1,17" << true;
            newRow(b, "0") << true << "0" << false;
            newRow(b, "abc") << true << "abc" << false;
            newRow(b, "abc without the springback window") << false << "abc" << false;
            newRow(b, "-1") << true << "-1" << false;
        }
        // clang-format on
    }
    void doubtfulReadingNotStored()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(bool, windowOpen);
        QFETCH(QString, reading);
        QFETCH(bool, confirmable);
        QVERIFY(f.prepareJob());
        if (windowOpen)
            QVERIFY(openSpringback("4711"));
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        QCOMPARE(readEntries().size(), 1);
        const auto springback = [this](const char *field) {
            return f.window(Window::frmrueck) ? f.text(Window::frmrueck, field) : QString();
        };
        const QString measured = springback("txtgemessen"), yield = springback("txtwirksam");
        QCOMPARE(yield.isEmpty(), !windowOpen);

        QVERIFY(measure(reading));
        theJournal().waitForIdle();
        QCOMPARE(readEntries().size(), 1);
        QCOMPARE(springback("txtgemessen"), measured);
        QCOMPARE(springback("txtwirksam"), yield);
        QCOMPARE(f.button(Window::Eingang, "uebernehmen")->isVisible(), confirmable);
        if (!confirmable)
            return;

        QVERIFY(f.click(Window::Eingang, "uebernehmen"));
        theJournal().waitForIdle();
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.first()["messwert_bestaetigt"].isNull());
        QCOMPARE(rows.last()["messwert_text"].toString(), reading);
        QCOMPARE(rows.last()["radius_erreicht_text"].toString(), QString("9655,97"));
        QCOMPARE(rows.last()["messwert_bestaetigt"].toDouble(), 1.0);
        if (windowOpen)
            QCOMPARE(springback("txtgemessen"), QString("9655,97"));
    }

    // The springback experience of grade and section, from entries with known
    // effective yields: the batch's where it was measured, else the grade's;
    // marked entries and other grades and sections do not count. A batch whose
    // first measurement lies outside mean ± 2 standard deviations of at least
    // three earlier ones of the grade is named. Each entry is
    // "[grade/][~]batch:yield[!|?]": "~" another section, "!" marked "ungültig",
    // "?" confirmed against doubt. Readings confirmed against doubt and
    // effective yields below 0,7 or above 2 times the grade's minimum do not
    // count either.
    void springbackExperience_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("mean");
        QTest::addColumn<QString>("rest");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "the batch, three measurements") << "4711:280 4711:290 4711:291" << "4711" << "Charge 4711, " << 287.0 << "aus 3 Messungen";
            newRow(b, "marked, other grade, other section left out") << "4711:280 4711:500! 4711:290 S355J2/4711:400 ~4711:100 4711:291" << "4711" << "Charge 4711, " << 287.0 << "aus 3 Messungen";
            newRow(b, "no batch typed: the grade over every batch") << "4711:280 4712:290 4713:291" << "" << "" << 287.0 << "aus 3 Messungen";
            newRow(b, "batch not yet measured: the grade's") << "4711:280 4712:294" << "9999" << "" << 287.0 << "aus 2 Messungen";
            newRow(b, "one measurement") << "4711:300" << "4711" << "Charge 4711, " << 300.0 << "aus 1 Messung";
            newRow(b, "batch springs back more") << "A:280 B:285 C:290 4711:320 4711:330" << "4711" << "Charge 4711, " << 325.0 << "aus 2 Messungen; diese Charge federt stärker zurück als bisher";
            newRow(b, "batch springs back less") << "A:280 B:285 C:290 4711:250" << "4711" << "Charge 4711, " << 250.0 << "aus 1 Messung; diese Charge federt schwächer zurück als bisher";
            newRow(b, "just outside two deviations") << "A:280 B:285 C:290 4711:296" << "4711" << "Charge 4711, " << 296.0 << "aus 1 Messung; diese Charge federt stärker zurück als bisher";
            newRow(b, "inside the scatter") << "A:280 B:285 C:290 4711:294" << "4711" << "Charge 4711, " << 294.0 << "aus 1 Messung";
            newRow(b, "two earlier ones give no scatter") << "A:280 B:290 4711:350" << "4711" << "Charge 4711, " << 350.0 << "aus 1 Messung";
            newRow(b, "a marked earlier one widens no scatter") << "A:280 B:285 X:400! C:290 4711:320" << "4711" << "Charge 4711, " << 320.0 << "aus 1 Messung; diese Charge federt stärker zurück als bisher";
            newRow(b, "later ones of other batches are no scatter") << "4711:320 A:280 B:285 C:290" << "4711" << "Charge 4711, " << 320.0 << "aus 1 Messung";
            newRow(b, "implausible yields and a confirmed reading left out") << "4711:280 4711:5999 4711:290 4711:300? 4711:291 4711:100" << "4711" << "Charge 4711, " << 287.0 << "aus 3 Messungen";
        }
        // clang-format on
    }
    void springbackExperience()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, entries);
        QFETCH(QString, batch);
        QFETCH(QString, label);
        QFETCH(double, mean);
        QFETCH(QString, rest);
        {
            journal::JournalStore store;
            for (QString token : entries.split(' ')) {
                using Q = journal::Quantity;
                QString grade = "S235JR", section = "Rundrohr 40 × 2,6 mm";
                if (token.contains('/')) {
                    grade = token.section('/', 0, 0);
                    token = token.section('/', 1);
                }
                if (token.startsWith('~')) {
                    section = "Rundrohr 40 × 3 mm";
                    token.remove(0, 1);
                }
                const bool marked = token.endsWith('!');
                if (marked)
                    token.chop(1);
                // "?": a reading the operator confirmed against doubt.
                const bool doubted = token.endsWith('?');
                if (doubted)
                    token.chop(1);
                qint64 id = 0;
                QVERIFY2(store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "",
                                            {{Q::Grade, grade},
                                             {Q::Section, section},
                                             {Q::Batch, token.section(':', 0, 0)},
                                             {Q::EffectiveYield, token.section(':', 1)},
                                             {Q::ReadingConfirmed, doubted ? "ja" : ""}}),
                                      {",", "."}, &id),
                         qPrintable(store.problem()));
                if (marked)
                    QVERIFY(store.markInvalid(id, "Messwert vertippt", QDateTime::currentDateTime()));
            }
        }
        QVERIFY(f.prepareJob());
        QVERIFY(openSpringback(batch));
        // The line comes with the next infeed computed.
        QVERIFY(f.runInfeed("1000"));
        const calc::BendJob job{calc::Section::roundTube(40, 2.6), {235, 210000, 2100}, 80, 400, 1000};
        const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, calc::PassPlanSettings{}, mean);
        QVERIFY(part && part->kind == calc::PassAdviceKind::Bend);
        QStringList restParts = rest.split("; ");
        QString expected = "Erfahrung: " + label + "wirksame Streckgrenze " + german(mean, 0) + " N/mm² "
            + restParts.takeFirst() + " → Zustellung " + german(part->infeed, 1);
        if (!restParts.isEmpty())
            expected += "; " + restParts.join("; ");
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(line);
        QTRY_COMPARE(line->text(), expected);
    }

    // The springback line of a batch with measurements shows the batch's next
    // part as its one owner gives it: the value the window stored with the
    // batch's last measurement where the job is still the same, else what
    // calc::AdviseBatch makes of the batch's passes on this machine; never a
    // mean of the stored yields of its own.
    void springbackLineShowsTheBatchsNextPart_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("stored");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "the same job: as the window stored it") << "1000" << true;
            newRow(b, "another radius: the batch's passes") << "1100" << false;
        }
        // clang-format on
    }
    void springbackLineShowsTheBatchsNextPart()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, radius);
        QFETCH(bool, stored);
        const calc::BendJob job{calc::Section::roundTube(40, 2.6), {235, 210000, 2100}, 80, 400, 1000};
        std::vector<calc::MeasuredPass> passes;
        {
            journal::JournalStore store;
            using Q = journal::Quantity;
            for (const double infeed : {13.0, 13.2}) {
                const std::optional<calc::RadiusRange> range = calc::PlausibleOuterRadii(job, {}, infeed);
                QVERIFY(range);
                const double reached = std::round(range->tightest * 1.05 * 100) / 100;
                passes.push_back({infeed, reached, 1});
                QVERIFY2(store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "",
                                            {{Q::ShaftDistance, "400"},
                                             {Q::RollRadius, "80"},
                                             {Q::Material, "40"},
                                             {Q::DesiredRadius, radius},
                                             {Q::RadiusReached, german(reached, 2)},
                                             {Q::Grade, "S235JR"},
                                             {Q::Batch, "4711"},
                                             {Q::Section, "Rundrohr 40 × 2,6 mm"},
                                             {Q::SectionShape, "Rundrohr"},
                                             {Q::SectionHeight, "40"},
                                             {Q::SectionWall, "2,6"},
                                             {Q::InfeedSet, german(infeed, 2)},
                                             {Q::EffectiveYield, "300"},
                                             {Q::NextPartInfeed, "12,9"}}),
                                      {",", "."}),
                         qPrintable(store.problem()));
            }
        }
        QString expected = "Erfahrung: Charge 4711, ";
        if (stored) {
            expected += "wirksame Streckgrenze 300 N/mm² aus 2 Messungen → Zustellung 12,9";
        } else {
            const calc::BatchAdvice advice = calc::AdviseBatch(job, calc::PassPlanSettings{}, passes);
            if (advice.effectiveYield)
                expected += "wirksame Streckgrenze " + german(*advice.effectiveYield, 0) + " N/mm² aus ";
            expected += "2 Messungen";
            if (advice.nextPart && advice.nextPart->kind == calc::PassAdviceKind::Bend)
                expected += " → Zustellung " + german(advice.nextPart->infeed, 1);
        }
        QVERIFY(f.prepareJob());
        QVERIFY(openSpringback("4711"));
        QVERIFY(f.runInfeed("1000"));
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(line);
        QTRY_COMPARE(line->text(), expected);
    }

    // The job sheet's experience is the screen's: a reading that gave a
    // correction of thousands of mm stays out of the sheet's "Korrektur im
    // Mittel" as it stays out of the line.
    void sheetLeavesOutDoubtfulReadings_data() { tablefiles::backendRows(); }
    void sheetLeavesOutDoubtfulReadings()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        {
            journal::JournalStore store;
            using Q = journal::Quantity;
            const auto like = [](const QString &day, const QString &reached, const QString &correction) {
                return entry("2026-12-" + day + "T08:00:00+01:00", journal::Kind::Messung, "",
                             {{Q::Material, "40"},
                              {Q::ShaftDistance, "400"},
                              {Q::RollRadius, "80"},
                              {Q::DesiredRadius, "1000"},
                              {Q::DirectInfeed, "13,4"},
                              {Q::Reading, "11"},
                              {Q::RadiusReached, reached},
                              {Q::Correction, correction}});
            };
            for (const journal::Entry &e :
                 {like("01", "1010", "0,2"), like("02", "500000048,05", "9999,9"), like("03", "1020", "0,4")})
                QVERIFY2(store.append(e, {",", "."}), qPrintable(store.problem()));
        }
        // A screen with room for the sketch: the line is its footnote.
        f.eingang().setGeometry(QRect(0, 0, 1920, 1080));
        QCoreApplication::processEvents();
        auto *sketch = f.eingang().findChild<kalmero::SketchPanel *>("Skizze");
        QVERIFY(sketch && sketch->isVisible());
        QVERIFY(f.prepareJob());
        theJournal().waitForIdle();
        QTRY_COMPARE(sketch->footnote(),
                     QString("Erfahrung: 2 Messungen, Korrektur im Mittel +0,3 mm (zuletzt +0,4 mm am 03.12.2026)"));
        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        const QString pdf = m_out->filePath("zettel.pdf");
        QVERIFY(savePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Korrektur im Mittel +0,3 mm"), qPrintable(text));
        QVERIFY2(!text.contains("9999") && !text.contains("+3333"), qPrintable(text));
    }

    // The line through a day's work: the like jobs' line while the grade has
    // no springback measurement, the springback line as soon as a
    // measurement with the window open has taught it one.
    void springbackLineReplacesLikeJobs_data() { tablefiles::backendRows(); }
    void springbackLineReplacesLikeJobs()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        QVERIFY(openSpringback("4711"));
        QVERIFY(f.runInfeed("1000"));
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(line);
        const QString today = QDate::currentDate().toString("dd.MM.yyyy");
        QTRY_COMPARE(line->text(),
                     "Erfahrung: 1 Messung, Korrektur im Mittel +0,9 mm (zuletzt +0,9 mm am " + today + ")");

        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows.first()["streckgrenze_wirksam"].isNull());
        QVERIFY(!rows.last()["streckgrenze_wirksam"].isNull());
        const double yield = rows.last()["streckgrenze_wirksam"].toDouble();
        const calc::BendJob job{calc::Section::roundTube(40, 2.6), {235, 210000, 2100}, 80, 400, 1000};
        const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, calc::PassPlanSettings{}, yield);
        QVERIFY(part && part->kind == calc::PassAdviceKind::Bend);
        QTRY_COMPARE(line->text(),
                     "Erfahrung: Charge 4711, wirksame Streckgrenze " + german(yield, 0)
                         + " N/mm² aus 1 Messung → Zustellung " + german(part->infeed, 1));
    }

    // The experience line belongs to the job it was asked for: the machine
    // changed in its dialog after the line came, the line goes from the
    // screen, from the sketch and from the PDF sheet, and a late answer for
    // the old job does not bring it back.
    void experienceLineFollowsTheJob()
    {
        QVERIFY(tablefiles::run("maschine.mdb",
                                {"CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT",
                                 "INSERT INTO \"maschine\" VALUES (400)", "INSERT INTO \"maschine\" VALUES (450)"}));
        // A screen with room for the sketch: the line is its footnote.
        f.eingang().setGeometry(QRect(0, 0, 1920, 1080));
        QCoreApplication::processEvents();
        auto *sketch = f.eingang().findChild<kalmero::SketchPanel *>("Skizze");
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(sketch && line);
        QVERIFY(sketch->isVisible());
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        QVERIFY(f.runInfeed("1000"));
        QTRY_VERIFY2(sketch->footnote().startsWith("Erfahrung: 1 Messung"), qPrintable(sketch->footnote()));
        QVERIFY(!sketch->toolTip().isEmpty());

        QVERIFY(f.open(Window::Eingang, "maschine", Window::frmmas));
        auto *grid = f.control<QTableView>(Window::frmmas, "DataGrid1");
        QVERIFY(grid);
        QTRY_COMPARE(grid->model()->rowCount(), 2);
        const QModelIndex row450 = grid->model()->index(1, 0);
        QTRY_COMPARE(row450.data().toString(), QString("450"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(row450).center());
        QVERIFY(f.click(Window::frmmas, "Command1"));
        QCOMPARE(mainText("txtmas"), QString("450"));
        QCOMPARE(sketch->footnote(), QString());
        QCOMPARE(line->text(), QString());
        QCOMPARE(sketch->toolTip(), QString());
        // An answer still on its way for the old job counts no more.
        theJournal().waitForIdle();
        QCOMPARE(sketch->footnote(), QString());

        QVERIFY(f.open(Window::Eingang, "Command2", Window::frmdruck));
        const QString pdf = m_out->filePath("zettel.pdf");
        QVERIFY(savePdf(pdf));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains("Abstand der Wellen 450 mm"), qPrintable(text));
        QVERIFY2(!text.contains("Erfahrung"), qPrintable(text));
    }

    // A journal that cannot be written: the click is not held up, the
    // calculator goes on, the entry is dropped, the journal window says what
    // happened and since when, and no file changes.
    void faults_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("needsNonRoot");
        // A server out of reach keeps the entries waiting (see entriesWaitForTheServer).
        // The rest concern the file only.
        newRow(Backend::Files, "a folder in the journal's place") << "folder"
                                                                  << "ist ein Ordner" << false;
        newRow(Backend::Files, "a text file under the journal's name") << "text"
                                                                       << "keine Tabellendatei" << false;
        newRow(Backend::Files, "an SQLite file of another program") << "foreign"
                                                                    << "enthält keine Tabelle" << false;
        newRow(Backend::Files, "a journal without its marks") << "no marks"
                                                              << "kein Auftragsbuch" << false;
        newRow(Backend::Files, "a damaged journal") << "corrupt"
                                                    << "beschädigt" << false;
        newRow(Backend::Files, "locked by another program") << "locked"
                                                            << "gesperrt" << false;
        newRow(Backend::Files, "a journal of a newer format")
            << "newer"
            << "auftragsbuch.sqlite ist in einem neueren Format gespeichert, das dieses Programm nur lesen kann; die "
               "Datei bleibt unverändert."
            << false;
        newRow(Backend::Files, "a write-protected journal") << "read-only file"
                                                            << "schreibgeschützt" << true;
        newRow(Backend::Files, "a write-protected folder") << "read-only folder"
                                                           << "kann nicht angelegt werden" << true;
        // Taken up, another user's log would change what the journal holds.
        newRow(Backend::Files, "a log of another user beside the journal")
            << "foreign log"
            << "wird nicht geöffnet (die Datei „auftragsbuch.sqlite-wal“ daneben gehört einem anderen Benutzer)"
            << false;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, needsNonRoot);
        QFETCH(Backend, backend);
        if (needsNonRoot)
            KALMERO_ROW_AS_ORDINARY_USER();
        if (fault == "foreign log" && ::geteuid() != 0)
            QSKIP("Only the administrator can give a file to another user; CI runs the tests as root.");
        if (backend == Backend::Server)
            qputenv("KALMERO_SERVER", "host=127.0.0.1 port=1 dbname=kalmero user=kalmero");

        const auto makeJournal = [] {
            journal::JournalStore store;
            return store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "alt",
                                      {{journal::Quantity::Material, "40"}}),
                                {",", "."});
        };
        QSqlDatabase locker;
        if (fault == "folder") {
            QVERIFY(QDir().mkdir(kFile));
            QFile inside(kFile + "/inhalt.txt");
            QVERIFY(inside.open(QIODevice::WriteOnly));
            inside.write("bleibt");
        } else if (fault == "text") {
            QFile file(kFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Auftrag;Material\n4711;40\n");
        } else if (fault == "foreign" || fault == "no marks") {
            if (fault == "no marks")
                QVERIFY(makeJournal());
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "foreign");
                db.setDatabaseName(kFile);
                QVERIFY(db.open());
                QSqlQuery q(db);
                if (fault == "foreign") {
                    QVERIFY(q.exec("CREATE TABLE kunden (name TEXT)"));
                } else {
                    QVERIFY(q.exec("DROP TABLE ungueltig"));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase("foreign");
        } else if (fault == "corrupt") {
            QVERIFY(makeJournal());
            QFile file(kFile);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() >= 3 * 4096);
            // The pages after the schema: the tables' own pages.
            file.seek(4096);
            file.write(QByteArray(2 * 4096, '\x5a'));
        } else if (fault == "locked") {
            QVERIFY(makeJournal());
        } else if (fault == "newer") {
            QVERIFY(makeJournal());
            // The version of SQLite that may write it, in the file's header.
            QVERIFY(tablefiles::patch(kFile, 18, QByteArray(1, 3)));
        } else if (fault == "read-only file") {
            QVERIFY(makeJournal());
            QVERIFY(QFile::setPermissions(kFile, QFile::ReadOwner | QFile::ReadGroup));
        } else if (fault == "foreign log") {
            QVERIFY(makeJournal());
            const QString log = kFile + "-wal";
            QVERIFY(tablefiles::writeFile(log, QByteArray(4096, 'w')));
            const passwd *nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(::chown(QFile::encodeName(log).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        } else if (fault == "read-only folder") {
            QVERIFY(QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QMap<QString, QByteArray> before = snapshot(f.workingDirectory());
        if (fault == "locked") {
            // Another program holds the journal for its own write, longer than the program waits.
            locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
            locker.setDatabaseName(kFile);
            QVERIFY(locker.open());
            QVERIFY2(QSqlQuery(locker).exec("BEGIN EXCLUSIVE"), qPrintable(locker.lastError().text()));
        }

        QVERIFY(f.prepareJob());
        QVERIFY(measure("10,5"));
        // The calculator has done its work, whatever becomes of the entry;
        // the writer is still waiting for the lock when the click is over.
        QCOMPARE(mainText("txtzuko"), QString("1,4"));
        if (fault == "locked")
            QCOMPARE(theJournal().fault(), QString());
        theJournal().waitForIdle();
        const QString line = theJournal().fault();
        QVERIFY2(line.startsWith("Seit " + QDate::currentDate().toString("dd.MM.yyyy")), qPrintable(line));
        QVERIFY2(line.contains(reason), qPrintable(line));
        QVERIFY2(line.contains("1 Eintrag ging verloren"), qPrintable(line));
        QCOMPARE(f.notice(), QString());

        // The next step of the job goes on.
        QVERIFY(measure("13"));
        QCOMPARE(mainText("txtzuko"), QString("-1,2"));
        theJournal().waitForIdle();
        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QVERIFY(window->ui.lbmeldung->isVisible());
        QCOMPARE(window->ui.lbmeldung->text(), theJournal().fault());
        QVERIFY(theJournal().fault().contains("2 Einträge gingen verloren"));

        if (locker.isValid()) {
            QSqlQuery(locker).exec("ROLLBACK");
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase("locker");
        }
        // The files as the program leaves them, once the window has let go of the journal.
        QVERIFY(f.click(Window::Auftragsbuch, "schliessen"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // SQLite makes the log's file (or a rollback journal's), empty, for every reader of a journal
        // kept with a write-ahead log; a reader that may not write it (a
        // journal in the newer format), or that is not the last to let go
        // while the writer's and the window's threads close at once, leaves
        // it behind. An empty log holds nothing: the journal is what counts.
        const auto filesLeft = [&] {
            QMap<QString, QByteArray> after = snapshot(f.workingDirectory());
            const QByteArray empty = QCryptographicHash::hash({}, QCryptographicHash::Sha256);
            for (const QString &companion : {kFile + "-wal", kFile + "-journal"})
                if (!before.contains(companion) && after.value(companion) == empty)
                    after.remove(companion);
            return after;
        };
        // The window's reader and the writer let go on threads of their
        // own; under the sanitizers on a busy machine that takes seconds.
        QMap<QString, QByteArray> left = filesLeft();
        for (QDeadlineTimer deadline(20000); left != before && !deadline.hasExpired(); left = filesLeft())
            QTest::qWait(50);
        QCOMPARE(left, before);
        // A write-protected journal is read as it stands: no log and no index
        // appear beside it, empty or not, that would keep it unwritable once
        // it is allowed again.
        if (fault == "read-only file")
            for (const QString &companion : {kFile + "-wal", kFile + "-shm"})
                QVERIFY2(!QFileInfo::exists(companion), qPrintable(companion));
    }

    // The journal and an export get what the user's umask leaves of read
    // and write for everybody, as any file the user makes.
    void filesFollowTheUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 077: the owner alone") << 077 << 0600;
        QTest::newRow("umask 022: everybody reads") << 022 << 0644;
    }
    void filesFollowTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        KALMERO_ROW_IN_CHILD((testsupport::ChildRow{false, umask}));
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        QCOMPARE(theJournal().fault(), QString());
        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QSignalSpy exported(window, &kalmero::Auftragsbuch::exportEnded);
        QVERIFY(window->exportTo("export.csv"));
        QVERIFY(exported.wait(60000) && exported.first().first().toBool());
        for (const char *file : {"auftragsbuch.sqlite", "export.csv"}) {
            struct stat status = {};
            QCOMPARE(::stat(file, &status), 0);
            QCOMPARE(int(status.st_mode & 07777), mode);
        }
    }

    // The journal is made in a file of its own first, in several statements;
    // a creation killed halfway leaves that file with some of them done. It
    // goes before the first entry makes the journal, and only then: a file
    // of its name with anything else in it, and the operator's copies, stay.
    void leftoversOfAnInterruptedCreation_data()
    {
        const QStringList schema = journal::JournalStore::layout().schema;
        const QString ours = ".auftragsbuch.sqlite.kalmero-neu.a1B2c3";
        const QString entry = "INSERT INTO auftragsbuch (zeit, art) VALUES ('2026-12-01T08:00:00+01:00', 'Messung')";
        // The journal's schema with one of its triggers doing something else.
        QStringList otherTrigger = schema;
        for (QString &statement : otherTrigger)
            if (statement.contains("TRIGGER ungueltig_vollstaendig"))
                statement = "CREATE TRIGGER ungueltig_vollstaendig BEFORE DELETE ON ungueltig BEGIN SELECT 1; END";
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("removed");
        // clang-format off
        QTest::newRow("the first three statements done") << ours << schema.mid(0, 3) << true;
        QTest::newRow("all statements done") << ours << schema << true;
        QTest::newRow("leftover's name, an entry in it") << ours << schema + QStringList{entry} << false;
        QTest::newRow("leftover's name, a trigger of another text") << ours << otherTrigger << false;
        QTest::newRow("leftover's name, a table more") << ours << schema + QStringList{"CREATE TABLE notizen (text TEXT)"} << false;
        QTest::newRow("copy .backup, all statements done") << "auftragsbuch.sqlite.backup" << schema << false;
        // clang-format on
    }
    void leftoversOfAnInterruptedCreation()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, statements);
        QFETCH(bool, removed);
        QVERIFY(tablefiles::run(name, statements));
        QVERIFY(tablefiles::makeOld(name, 60));
        const QByteArray before = tablefiles::digest(name);
        {
            journal::JournalStore store;
            QVERIFY(store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "neu", {}), {",", "."}));
        }
        QStringList left{kFile};
        if (!removed)
            left << name;
        left.sort();
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
        if (!removed)
            QCOMPARE(tablefiles::digest(name), before);
        QCOMPARE(readEntries().size(), 1);
    }

    // A creation of the journal killed halfway (the file still open, its
    // log and index beside it) while a journal is there already, made by a
    // second copy or an earlier start: the journal is not created again, and
    // the leftover goes with its log and index the next time the journal is
    // opened for writing, and only when it holds nothing but the empty
    // journal.
    void leftoverOfAKilledCreationBesideTheJournal_data()
    {
        QTest::addColumn<int>("statements");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("removed");
        const int all = int(journal::JournalStore::layout().schema.size());
        // clang-format off
        QTest::newRow("killed after setting up the log") << 1 << QString() << true;
        QTest::newRow("killed after the tables") << 3 << QString() << true;
        QTest::newRow("killed after every statement") << all << QString() << true;
        QTest::newRow("an entry in it") << all << QString("INSERT INTO auftragsbuch (zeit, art) VALUES ('2026-12-01T08:00:00+01:00', 'Messung')") << false;
        // clang-format on
    }
    void leftoverOfAKilledCreationBesideTheJournal()
    {
        QFETCH(int, statements);
        QFETCH(QString, extra);
        QFETCH(bool, removed);
        const auto write = [](const QString &order) {
            journal::JournalStore store;
            return store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, order, {}), {",", "."});
        };
        QVERIFY(write("alt"));
        const QString name = ".auftragsbuch.sqlite.kalmero-neu.a1B2c3";
        QProcess child;
        child.setWorkingDirectory(f.workingDirectory());
        QStringList arguments{"leftover", name, QString::number(statements)};
        if (!extra.isEmpty())
            arguments << extra;
        child.start(KALMERO_JOURNAL_CHILD, arguments);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Once a statement has made a table, the log and its index stand beside it.
        QStringList leftover{name};
        for (const QString &companion : {name + "-shm", name + "-wal"})
            if (QFileInfo::exists(companion))
                leftover << companion;
        if (statements > 1)
            QCOMPARE(leftover.size(), 3);
        for (const QString &file : std::as_const(leftover))
            QVERIFY(tablefiles::makeOld(file, 60));
        const QByteArray before = tablefiles::digest(name) + tablefiles::digest(name + "-wal");
        QVERIFY(write("neu"));
        QStringList left{kFile};
        if (!removed)
            left << leftover;
        left.sort();
        QCOMPARE(QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
        if (!removed)
            QCOMPARE(tablefiles::digest(name) + tablefiles::digest(name + "-wal"), before);
        QCOMPARE(readEntries().size(), 2);
    }

    // Once the journal can be written again, the line says from when to when
    // entries were lost, and the next entry is written.
    void faultEnds()
    {
        QVERIFY(QDir().mkdir(kFile));
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        QVERIFY(measure("13"));
        theJournal().waitForIdle();
        QVERIFY(theJournal().fault().contains("2 Einträge gingen verloren"));
        QVERIFY(QDir().rmdir(kFile));
        QVERIFY(measure("12"));
        theJournal().waitForIdle();
        QVERIFY2(theJournal().fault().startsWith("Vom "), qPrintable(theJournal().fault()));
        QCOMPARE(readEntries().size(), 1);
    }

    // A server restarted since the last entry (here: the writer's connection
    // cut by the server): the connection is taken up again, and the entry is
    // written once.
    void lostConnectionTakenUpAgain()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        journal::JournalStore store;
        const journal::Entry e
            = entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, "4711", {{journal::Quantity::Material, "40"}});
        QVERIFY2(store.append(e, {",", "."}), qPrintable(store.problem()));
        QSqlQuery pid(store.database());
        QVERIFY(pid.exec("SELECT pg_backend_pid()") && pid.next());
        QVERIFY(tablefiles::runOnServer({"SELECT pg_terminate_backend(?)"}, {{pid.value(0)}}));
        pid.finish();
        qint64 id = 0;
        QVERIFY2(store.append(e, {",", "."}, &id), qPrintable(store.problem()));
        QCOMPARE(store.problem(), QString());
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last()["id"].toLongLong(), id);
    }

    // Two PCs writing at once, the first of them making the tables: every
    // entry is stored once, each under a key of its own.
    void twoWritersAtOnce()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        constexpr int kEach = 100;
        std::atomic<int> written = 0;
        const auto write = [&](const QString &who) {
            journal::JournalStore store;
            for (int i = 0; i < kEach; ++i)
                if (store.append(entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, who + QString::number(i),
                                       {{journal::Quantity::Material, "40"}}),
                                 {",", "."}))
                    ++written;
        };
        std::unique_ptr<QThread> first(QThread::create(write, QString("A-")));
        std::unique_ptr<QThread> second(QThread::create(write, QString("B-")));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QCOMPARE(written.load(), 2 * kEach);
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2 * kEach);
        QSet<QString> orders;
        QSet<qint64> ids;
        for (const QVariantMap &row : rows) {
            orders << row["auftrag"].toString();
            ids << row["id"].toLongLong();
        }
        QCOMPARE(orders.size(), 2 * kEach);
        QCOMPARE(ids.size(), 2 * kEach);
    }

    // A printed sheet's reading: after an evaluation the sheet prints the net
    // reading, and the entry keeps the reading as taken beside it; a reading
    // no evaluation took is a reading before any deduction.
    void printedReading_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("net");
        // clang-format off
        QTest::newRow("after an evaluation") << "evaluate" << "11" << "10,5";
        QTest::newRow("typed, not evaluated") << "type" << "11" << "";
        QTest::newRow("evaluated, then typed over") << "evaluate, type" << "11" << "";
        QTest::newRow("expected reading of Messwert ausgeben") << "expected" << "as shown" << "";
        // clang-format on
    }
    void printedReading()
    {
        QFETCH(QString, steps);
        QFETCH(QString, reading);
        QFETCH(QString, net);
        QVERIFY(f.prepareJob("0,5"));
        if (steps.startsWith("evaluate"))
            QVERIFY(measure("11"));
        if (steps.endsWith("type"))
            QVERIFY(f.typeOver(f.main("txtmw"), "11"));
        if (steps == "expected") {
            QVERIFY(f.click(Window::Eingang, "messwert"));
            reading = mainText("txtmw");
            QVERIFY(!reading.isEmpty());
        }
        kalmero::FrmDruck *sheet = openSheet();
        QVERIFY(sheet);
        print(sheet, "sheet.pdf");
        theJournal().waitForIdle();
        const QList<QVariantMap> rows = readEntries();
        QVERIFY(!rows.isEmpty());
        const QVariantMap &printed = rows.last();
        QCOMPARE(printed["art"].toString(), QString("Druck"));
        QCOMPARE(printed["messwert_text"].toString(), reading);
        QCOMPARE(printed["messwert_netto_text"].toString(), net);
        QCOMPARE(printed["messwert_netto"].isNull(), net.isEmpty());
    }

    // The record holds against statements run past the program: an entry or
    // a mark is never replaced, and a mark needs its entry. An unmarked entry
    // can still be marked, and an entry added.
    void recordHoldsAgainstStatements_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("taken");
        // clang-format off
        newRow(Backend::Files, "entry replaced") << "INSERT OR REPLACE INTO auftragsbuch (id, zeit, art) VALUES (1, 'x', 'Messung')" << false;
        newRow(Backend::Files, "entry replaced by REPLACE") << "REPLACE INTO auftragsbuch (id, zeit, art, auftrag) VALUES (2, 'x', 'Druck', 'neu')" << false;
        newRow(Backend::Files, "entry replaced by an upsert") << "INSERT INTO auftragsbuch (id, zeit, art) VALUES (1, 'x', 'Messung') ON CONFLICT (id) DO UPDATE SET auftrag = 'neu'" << false;
        newRow(Backend::Files, "entry put below the first") << "INSERT INTO auftragsbuch (id, zeit, art) VALUES (-1, 'x', 'Messung')" << false;
        newRow(Backend::Files, "mark replaced") << "INSERT OR REPLACE INTO ungueltig (eintrag, zeit, grund) VALUES (1, 'x', 'anders')" << false;
        newRow(Backend::Files, "mark without its entry") << "INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (99, 'x', 'ohne')" << false;
        newRow(Backend::Files, "unmarked entry marked") << "INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (2, 'x', 'vertippt')" << true;
        newRow(Backend::Files, "entry added") << "INSERT INTO auftragsbuch (zeit, art) VALUES ('x', 'Messung')" << true;
        newRow(Backend::Server, "entry replaced by an upsert") << "INSERT INTO auftragsbuch (id, zeit, art) VALUES (1, 'x', 'Messung') ON CONFLICT (id) DO UPDATE SET auftrag = 'neu'" << false;
        newRow(Backend::Server, "mark replaced by an upsert") << "INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (1, 'x', 'anders') ON CONFLICT (eintrag) DO UPDATE SET grund = 'anders'" << false;
        newRow(Backend::Server, "mark without its entry") << "INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (99, 'x', 'ohne')" << false;
        newRow(Backend::Server, "unmarked entry marked") << "INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (2, 'x', 'vertippt')" << true;
        newRow(Backend::Server, "entry added") << "INSERT INTO auftragsbuch (zeit, art) VALUES ('x', 'Messung')" << true;
        // clang-format on
    }
    void recordHoldsAgainstStatements()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, statement);
        QFETCH(bool, taken);
        {
            journal::JournalStore store;
            for (const char *order : {"4711", "4712"})
                QVERIFY2(store.append(entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, order,
                                            {{journal::Quantity::Material, "40"}}),
                                      {",", "."}),
                         qPrintable(store.problem()));
            QVERIFY(store.markInvalid(1, "Messwert vertippt", QDateTime::currentDateTime()));
        }
        const QList<QVariantMap> before = readEntries();
        QCOMPARE(before.size(), 2);
        QCOMPARE(tamper(statement), taken);
        const QList<QVariantMap> after = readEntries();
        if (taken) {
            QCOMPARE(after.first(), before.first());
            QCOMPARE(after.at(1)["auftrag"], before.at(1)["auftrag"]);
        } else {
            QCOMPARE(after, before);
        }
    }

    // A journal of the previous version, without the guards against replacing
    // and without the net reading: the window reads it as it is, and the
    // writer completes it without touching its rows.
    // A journal of an earlier version kept the section only as text, written
    // with the number settings of the PC: opened for writing, its texts are
    // turned into numbers once, in either style, the entries' other values
    // stay as they were, and the journal is a record again afterwards. A text
    // of another form keeps no numbers.
    void sectionTextsTurnedIntoNumbers_data() { tablefiles::backendRows(); }
    void sectionTextsTurnedIntoNumbers()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        struct Case
        {
            const char *text, *shape;
            double height, width, wall;
            const char *heightText, *widthText, *wallText;
        };
        // clang-format off
        const QList<Case> cases{
            {"Rundrohr 48,3 × 2,6 mm", "Rundrohr", 48.3, 0, 2.6, "48,3", "", "2,6"},
            {"Rundrohr 48.3 × 2.6 mm", "Rundrohr", 48.3, 0, 2.6, "48.3", "", "2.6"},
            {"Rechteckrohr 60 × 40 × 3,25 mm", "Rechteckrohr", 60, 40, 3.25, "60", "40", "3,25"},
            {"Rechteckrohr 1200.5 × 40 × 3.25 mm", "Rechteckrohr", 1200.5, 40, 3.25, "1200.5", "40", "3.25"},
            {"Rundmaterial 20.5 mm", "Rundmaterial", 20.5, 0, 0, "20.5", "", ""},
            {"Flachmaterial 50,5 × 8 mm", "Flachmaterial", 50.5, 8, 0, "50,5", "8", ""},
            {"Rundrohr 48,3 mm", "", 0, 0, 0, "", "", ""},
            {"Rohr 48,3 × 2,6 mm", "", 0, 0, 0, "", "", ""},
            {"", "", 0, 0, 0, "", "", ""},
        };
        // clang-format on
        {
            journal::JournalStore store;
            for (const Case &c : cases)
                QVERIFY2(store.append(entry("2026-11-01T08:00:00+01:00", journal::Kind::Messung, "",
                                            {{journal::Quantity::Section, c.text},
                                             {journal::Quantity::Grade, "S235JR"},
                                             {journal::Quantity::EffectiveYield, "287,5"}}),
                                      {",", "."}),
                         qPrintable(store.problem()));
        }
        QStringList older{"DROP INDEX IF EXISTS auftragsbuch_querschnitt"};
        for (const char *column : {"querschnitt_form", "querschnitt_hoehe", "querschnitt_breite", "querschnitt_wand"})
            older << QString("ALTER TABLE auftragsbuch DROP COLUMN %1").arg(column)
                  << QString("ALTER TABLE auftragsbuch DROP COLUMN %1_text").arg(column);
        for (const QString &statement : older)
            QVERIFY2(tamper(statement), qPrintable(statement));
        const QList<QVariantMap> before = readEntries();
        QCOMPARE(before.size(), cases.size());
        QVERIFY(!before.first().contains("querschnitt_form_text"));

        {
            journal::JournalStore store;
            QVERIFY2(store.isOpen(), qPrintable(store.problem()));
        }
        const QList<QVariantMap> after = readEntries();
        QCOMPARE(after.size(), cases.size());
        for (int i = 0; i < cases.size(); ++i) {
            const Case &c = cases.at(i);
            const QVariantMap &row = after.at(i);
            for (auto value = before.at(i).cbegin(); value != before.at(i).cend(); ++value)
                QCOMPARE(row[value.key()], value.value());
            QCOMPARE(row["querschnitt_form_text"].toString(), QString(c.shape));
            QCOMPARE(row["querschnitt_hoehe_text"].toString(), QString(c.heightText));
            QCOMPARE(row["querschnitt_breite_text"].toString(), QString(c.widthText));
            QCOMPARE(row["querschnitt_wand_text"].toString(), QString(c.wallText));
            const auto number = [&row](const char *column, double expected) {
                return expected == 0 ? row[column].isNull() : qAbs(row[column].toDouble() - expected) < 1e-12;
            };
            QVERIFY2(number("querschnitt_hoehe", c.height), c.text);
            QVERIFY2(number("querschnitt_breite", c.width), c.text);
            QVERIFY2(number("querschnitt_wand", c.wall), c.text);
        }
        // The journal is a record again, and a second opening changes nothing.
        QVERIFY(!tamper("UPDATE auftragsbuch SET querschnitt_hoehe = 1"));
        {
            journal::JournalStore store;
            QVERIFY(store.isOpen());
        }
        QCOMPARE(readEntries(), after);
    }

    // The springback experience is shared between PCs with different number
    // settings: an entry made on a German PC ("Rundrohr 40 × 2,6 mm") and one
    // on an English PC ("Rundrohr 40 × 2.6 mm") are one experience, whether
    // they keep the section as numbers or, written by an earlier version,
    // only as text.
    void sharedBetweenGermanAndEnglishPcs_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("numbers");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "section as numbers") << true;
            newRow(b, "section as text only") << false;
        }
        // clang-format on
    }
    void sharedBetweenGermanAndEnglishPcs()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(bool, numbers);
        {
            journal::JournalStore store;
            using Q = journal::Quantity;
            const auto written = [numbers](const QString &wall, const QString &yield) {
                QList<QPair<Q, QString>> values{{Q::Grade, "S235JR"},
                                                {Q::Batch, "4711"},
                                                {Q::Section, "Rundrohr 40 × " + wall + " mm"},
                                                {Q::EffectiveYield, yield}};
                if (numbers)
                    values << QPair<Q, QString>{Q::SectionShape, "Rundrohr"}
                           << QPair<Q, QString>{Q::SectionHeight, "40"} << QPair<Q, QString>{Q::SectionWall, wall};
                return entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "", values);
            };
            QVERIFY2(store.append(written("2,6", "280"), calc::Separators::german()), qPrintable(store.problem()));
            QVERIFY2(store.append(written("2.6", "290"), calc::Separators::english()), qPrintable(store.problem()));
        }
        QVERIFY(f.prepareJob());
        QVERIFY(openSpringback("4711"));
        QVERIFY(f.runInfeed("1000"));
        const calc::BendJob job{calc::Section::roundTube(40, 2.6), {235, 210000, 2100}, 80, 400, 1000};
        const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, calc::PassPlanSettings{}, 285);
        QVERIFY(part && part->kind == calc::PassAdviceKind::Bend);
        QLabel *line = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(line);
        QTRY_COMPARE(line->text(),
                     "Erfahrung: Charge 4711, wirksame Streckgrenze 285 N/mm² aus 2 Messungen → Zustellung "
                         + german(part->infeed, 1));
    }

    // A measurement's entry keeps the section as numbers in the main window's
    // number format, only those the shape has, and the next part's infeed the
    // batch's passes advise.
    void measurementEntryKeepsSectionAndNextPart_data()
    {
        using S = calc::Section;
        QTest::addColumn<calc::Section>("section");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("nextPart");
        // clang-format off
        QTest::newRow("round tube") << S::roundTube(48.3, 2.6) << QStringList{"Rundrohr", "48,3", "", "2,6", "13,55"} << 13.55;
        QTest::newRow("rectangular tube") << S::rectangularTube(60, 40, 3.25) << QStringList{"Rechteckrohr", "60", "40", "3,25", "12,9"} << 12.9;
        QTest::newRow("flat bar, no next part") << S::rectangle(50.5, 8) << QStringList{"Flachmaterial", "50,5", "8", "", ""} << 0.0;
        QTest::newRow("solid round") << S::solidRound(20) << QStringList{"Rundmaterial", "20", "", "", "14"} << 14.0;
        // clang-format on
    }
    void measurementEntryKeepsSectionAndNextPart()
    {
        QFETCH(calc::Section, section);
        QFETCH(QStringList, texts);
        QFETCH(double, nextPart);
        QVERIFY(f.prepareJob());
        kalmero::SpringbackMeasurement m;
        m.section = section;
        m.grade = "S235JR";
        m.infeedSet = 13.4;
        m.reachedOuterRadius = 1010;
        if (nextPart > 0)
            m.nextPartInfeed = nextPart;
        const journal::Entry e = journal::measurementEntry(f.eingang().job(), QString(), m);
        using Q = journal::Quantity;
        QCOMPARE((QStringList{e.text(Q::SectionShape), e.text(Q::SectionHeight), e.text(Q::SectionWidth),
                              e.text(Q::SectionWall), e.text(Q::NextPartInfeed)}),
                 texts);
    }

    // The journal names a section's shape as the springback window's pick
    // list does, which is what the entries keep.
    void shapeNamesAsTheWindowSpellsThem()
    {
        for (const calc::SectionShape shape : {calc::SectionShape::RoundTube, calc::SectionShape::SolidRound,
                                               calc::SectionShape::Rectangle, calc::SectionShape::RectangularTube}) {
            QCOMPARE(journal::sectionShapeName(shape), kalmero::FrmRueck::shapeName(shape));
            QCOMPARE(journal::sectionShapeOf(kalmero::FrmRueck::shapeName(shape)), std::optional(shape));
        }
    }

    // The machine's past bends: the plausible springback measurements made
    // on the machine with the shaft distance asked for, of the grades the
    // window knows, oldest first; a batch's parts counted by the rule that a
    // pass on the same part goes deeper. Entries are
    // "machine/grade/batch:infeed>radius[!|?|x]": "!" marked "ungültig", "?"
    // confirmed against doubt, "x" a radius the infeed cannot give; the
    // expected bends are "grade/batch:part.pass".
    void pastBendsOfOneMachine_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("entries");
        QTest::addColumn<double>("machine");
        QTest::addColumn<QString>("bends");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "passes and parts of one batch") << "400/S235JR/4711:13 400/S235JR/4711:13,4 400/S235JR/4711:13 400/S235JR/4711:13,3" << 400.0 << "S235JR/4711:1.1 S235JR/4711:1.2 S235JR/4711:2.1 S235JR/4711:2.2";
            newRow(b, "batches kept apart by grade") << "400/S235JR/4711:13 400/S355J2/4711:13,2 400/S235JR/4711:13,4" << 400.0 << "S235JR/4711:1.1 S355J2/4711:1.1 S235JR/4711:1.2";
            newRow(b, "another machine's bends left out") << "400/S235JR/4711:13 500/S235JR/4711:13,4 400/S235JR/4711:13,4" << 400.0 << "S235JR/4711:1.1 S235JR/4711:1.2";
            newRow(b, "only the other machine's") << "400/S235JR/4711:13 500/S235JR/4711:13,4" << 500.0 << "S235JR/4711:1.1";
            newRow(b, "a machine with none") << "400/S235JR/4711:13 500/S235JR/4711:13,4" << 450.0 << "";
            newRow(b, "marked, confirmed and implausible left out") << "400/S235JR/4711:13 400/S235JR/4711:13,2! 400/S235JR/4711:13,3? 400/S235JR/4711:13,3x 400/S235JR/4711:13,4" << 400.0 << "S235JR/4711:1.1 S235JR/4711:1.2";
            newRow(b, "grade the window does not know left out") << "400/C45/4711:13 400/S235JR/4711:13" << 400.0 << "S235JR/4711:1.1";
        }
        // clang-format on
    }
    void pastBendsOfOneMachine()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, entries);
        QFETCH(double, machine);
        QFETCH(QString, bends);
        const calc::Material s235{235, 210000, 2100}, s355{355, 210000, 2100};
        const calc::Section tube = calc::Section::roundTube(40, 2.6);
        QStringList written;
        {
            journal::JournalStore store;
            using Q = journal::Quantity;
            for (QString token : entries.split(' ')) {
                const QChar mark = token.back();
                if (!mark.isDigit())
                    token.chop(1);
                const QStringList parts = token.section(':', 0, 0).split('/');
                const double distance = parts.at(0).toDouble();
                const double infeed = *calc::ParseReal(token.section(':', 1).toStdString(), {",", "."});
                // A radius within what the infeed plausibly gives, or one far
                // tighter than the part can come out.
                const calc::BendJob job{tube, parts.at(1) == "S355J2" ? s355 : s235, 80, distance, 1000};
                const std::optional<calc::RadiusRange> range = calc::PlausibleOuterRadii(job, {}, infeed);
                QVERIFY(range);
                const double reached = mark == 'x' ? range->tightest * 0.5 : range->tightest * 1.02;
                written << german(reached, 2);
                qint64 id = 0;
                QVERIFY2(store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "",
                                            {{Q::ShaftDistance, parts.at(0)},
                                             {Q::RollRadius, "80"},
                                             {Q::Material, "40"},
                                             {Q::DesiredRadius, "1000"},
                                             {Q::RadiusReached, german(reached, 2)},
                                             {Q::Grade, parts.at(1)},
                                             {Q::Batch, parts.at(2)},
                                             {Q::Section, "Rundrohr 40 × 2,6 mm"},
                                             {Q::SectionShape, "Rundrohr"},
                                             {Q::SectionHeight, "40"},
                                             {Q::SectionWall, "2,6"},
                                             {Q::InfeedSet, token.section(':', 1)},
                                             {Q::EffectiveYield, "300"},
                                             {Q::ReadingConfirmed, mark == '?' ? "ja" : ""}}),
                                      {",", "."}, &id),
                         qPrintable(store.problem()));
                if (mark == '!')
                    QVERIFY(store.markInvalid(id, "Messwert vertippt", QDateTime::currentDateTime()));
            }
        }
        journal::MachineQuery query;
        query.shaftDistance = machine;
        query.grades = {{"S235JR", s235}, {"S355J2", s355}};
        std::vector<calc::PastBend> found;
        {
            journal::JournalStore store(kalmero::OpenFor::Reading);
            found = store.pastBends(query);
        }
        QStringList shown;
        for (const calc::PastBend &b : found) {
            const QString batch = QString::fromStdString(b.batch);
            shown << batch.section(QChar(0x1f), 0, 0) + "/" + batch.section(QChar(0x1f), 1) + ":"
                    + QString::number(b.part) + "." + QString::number(b.pass);
            QCOMPARE(b.shaftDistance, machine);
            QCOMPARE(b.rollRadius, 80.0);
            QCOMPARE(b.section.shape, calc::SectionShape::RoundTube);
            QCOMPARE(b.section.height, 40.0);
            QCOMPARE(b.section.wall, 2.6);
            QCOMPARE(b.modulus, 210000.0);
            QVERIFY(b.minimumYield == 235 || b.minimumYield == 355);
            QVERIFY(written.contains(german(b.measuredOuterRadius, 2)));
        }
        QCOMPARE(shown.join(' '), bends);
    }

    // The springback window learns its machine from the journal: asked when
    // the window opens and after each measurement, answered for the machine's
    // shaft distance, off the screen's thread.
    void machineAskedForTheSpringbackWindow()
    {
        QSignalSpy learned(&theJournal(), &journal::Journal::machineLearned);
        QVERIFY(f.prepareJob());
        QVERIFY(openSpringback("4711"));
        QTRY_VERIFY(!learned.isEmpty());
        QCOMPARE(learned.last().first().toDouble(), 400.0);
        learned.clear();
        QVERIFY(measure("11"));
        QTRY_VERIFY(!learned.isEmpty());
        QCOMPARE(learned.last().first().toDouble(), 400.0);
    }

    void earlierJournalCompleted_data() { tablefiles::backendRows(); }
    void earlierJournalCompleted()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        {
            journal::JournalStore store;
            QVERIFY2(store.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "alt",
                                        {{journal::Quantity::Reading, "11"}}),
                                  {",", "."}),
                     qPrintable(store.problem()));
        }
        QStringList older{"ALTER TABLE auftragsbuch DROP COLUMN messwert_netto",
                          "ALTER TABLE auftragsbuch DROP COLUMN messwert_netto_text",
                          "ALTER TABLE auftragsbuch DROP COLUMN schluessel"};
        // The springback window's values and the writer's PC and user came later still.
        const QStringList later{"querschnitt",          "werkstoff", "charge",  "zustellung_eingestellt",
                                "streckgrenze_wirksam", "pc",        "benutzer"};
        older << "DROP INDEX IF EXISTS auftragsbuch_werkstoff"
              << "DROP INDEX IF EXISTS auftragsbuch_querschnitt"
              << "DROP INDEX IF EXISTS auftragsbuch_erfahrung_zustellung";
        for (const QString &column : later)
            older << "ALTER TABLE auftragsbuch DROP COLUMN " + column
                  << "ALTER TABLE auftragsbuch DROP COLUMN " + column + "_text";
        if (backend == Backend::Files)
            older << "DROP TRIGGER auftragsbuch_einmalig"
                  << "DROP TRIGGER auftragsbuch_nummer"
                  << "DROP TRIGGER ungueltig_einmalig"
                  << "DROP TRIGGER ungueltig_mit_eintrag";
        for (const QString &statement : older)
            QVERIFY2(tamper(statement), qPrintable(statement));
        const QList<QVariantMap> before = readEntries();
        QCOMPARE(before.size(), 1);
        QVERIFY(!before.first().contains("messwert_netto"));
        QVERIFY(!before.first().contains("schluessel"));

        // The journal itself; SQLite may remove an empty log when the reader leaves.
        const QByteArray file = snapshot(f.workingDirectory()).value(kFile);
        {
            // The model reads on the journal's thread: its count and its page come later.
            journal::JournalModel model;
            QTRY_COMPARE(model.rowCount(), 1);
            QCOMPARE(model.problem(), QString());
            const int reading = journal::JournalModel::FirstValueColumn + int(journal::Quantity::Reading);
            const int net = journal::JournalModel::FirstValueColumn + int(journal::Quantity::NetReading);
            model.index(0, reading).data();
            QTRY_COMPARE(model.index(0, reading).data().toString(), QString("11"));
            QCOMPARE(model.index(0, net).data().toString(), QString());
            // The title whole in its tip, on two lines in the table's header.
            QCOMPARE(model.headerData(net, Qt::Horizontal, Qt::ToolTipRole).toString(),
                     QString("Messwert nach Abzug mm"));
            QCOMPARE(model.headerData(net, Qt::Horizontal).toString(), QString("Messwert nach\nAbzug mm"));
            // clang-format off
            const QList<QPair<journal::Quantity, QString>> titles{
                {journal::Quantity::Section, "Querschnitt"}, {journal::Quantity::Grade, "Werkstoff"},
                {journal::Quantity::Batch, "Charge"}, {journal::Quantity::InfeedSet, "eingestellte Zustellung mm"},
                {journal::Quantity::EffectiveYield, "wirksame Streckgrenze N/mm²"},
                {journal::Quantity::Host, "PC"}, {journal::Quantity::User, "Benutzer"}};
            // clang-format on
            for (const auto &[quantity, title] : titles) {
                const int column = journal::JournalModel::FirstValueColumn + int(quantity);
                QCOMPARE(model.headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString(), title);
                QCOMPARE(model.index(0, column).data().toString(), QString());
            }
        }
        QCOMPARE(snapshot(f.workingDirectory()).value(kFile), file);

        {
            journal::JournalStore store;
            QVERIFY2(store.append(entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, "neu",
                                        {{journal::Quantity::Reading, "11"},
                                         {journal::Quantity::NetReading, "10,5"},
                                         {journal::Quantity::Grade, "S235JR"},
                                         {journal::Quantity::EffectiveYield, "287,5"},
                                         {journal::Quantity::Host, "werkstatt-2"},
                                         {journal::Quantity::User, "meister"}}),
                                  {",", "."}),
                     qPrintable(store.problem()));
        }
        const QList<QVariantMap> after = readEntries();
        QCOMPARE(after.size(), 2);
        for (auto value = before.first().cbegin(); value != before.first().cend(); ++value)
            QCOMPARE(after.first()[value.key()], value.value());
        QVERIFY(after.first()["messwert_netto"].isNull());
        QCOMPARE(after.first()["messwert_netto_text"].toString(), QString());
        QCOMPARE(after.last()["messwert_netto_text"].toString(), QString("10,5"));
        QVERIFY(after.first()["schluessel"].isNull());
        for (const QString &column : later) {
            QVERIFY(after.first()[column].isNull());
            QCOMPARE(after.first()[column + "_text"].toString(), QString());
        }
        QCOMPARE(after.last()["werkstoff_text"].toString(), QString("S235JR"));
        QCOMPARE(after.last()["streckgrenze_wirksam"].toDouble(), 287.5);
        QCOMPARE(after.last()["pc_text"].toString(), QString("werkstatt-2"));
        QCOMPARE(after.last()["benutzer_text"].toString(), QString("meister"));
        if (backend == Backend::Files) {
            QVERIFY(!tamper("INSERT OR REPLACE INTO auftragsbuch (id, zeit, art) VALUES (1, 'x', 'Messung')"));
            QCOMPARE(readEntries(), after);
        }
        // The completed journal has the index the springback experience looks
        // in, on its columns (SQLite would take a name of a column not yet
        // there for a text and index that).
        if (backend == Backend::Files) {
            QStringList indexed;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "index-reader");
                db.setDatabaseName(kFile);
                QSqlQuery q(db);
                if (db.open() && q.exec("SELECT name FROM pragma_index_info('auftragsbuch_werkstoff') ORDER BY seqno"))
                    while (q.next())
                        indexed << q.value(0).toString();
                db.close();
            }
            QSqlDatabase::removeDatabase("index-reader");
            QCOMPARE(indexed, QStringList({"werkstoff_text", "querschnitt_text"}));
        }
        QVERIFY(tamper("DROP INDEX auftragsbuch_werkstoff"));
    }

    // The journal's file deleted, or an older copy renamed over it, while the
    // program runs: the next entry is in the file under the journal's name.
    void fileReplacedWhileRunning_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("orders");
        QTest::newRow("deleted") << "deleted" << QStringList{"3"};
        QTest::newRow("older copy renamed over it") << "copy" << QStringList{"1", "3"};
    }
    void fileReplacedWhileRunning()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, orders);
        const auto record = [this](const QString &order) {
            theJournal().record(
                entry("2026-12-14T08:00:00+01:00", journal::Kind::Druck, order, {{journal::Quantity::Material, "40"}}),
                {",", "."});
            theJournal().waitForIdle();
        };
        record("1");
        if (change == "copy")
            QVERIFY(tamper("VACUUM INTO 'kopie.sqlite'"));
        record("2");
        if (change == "deleted")
            QVERIFY(QFile::remove(kFile));
        else
            QCOMPARE(::rename("kopie.sqlite", qPrintable(kFile)), 0);
        record("3");
        QCOMPARE(theJournal().fault(), QString());
        QStringList stored;
        for (const QVariantMap &row : readEntries())
            stored << row["auftrag"].toString();
        QCOMPARE(stored, orders);
    }

    // While entries are being lost, "Auftragsbuch" shows a red mark whose tip
    // is the journal's line; "Ende" tells how many entries were not written,
    // and again after a newer loss; the "Ende" after that ends.
    void lossesShownOnTheMainWindow()
    {
        auto *mark = f.eingang().findChild<QLabel *>("auftragsbuchgestoert");
        QVERIFY(mark);
        QVERIFY(mark->isHidden());
        QVERIFY(f.prepareJob());
        QVERIFY(QDir().mkdir(kFile));
        QVERIFY(measure("11"));
        QVERIFY(measure("13"));
        theJournal().waitForIdle();
        QVERIFY(mark->isVisible());
        // Red as drawn, in the corner of the button.
        QCOMPARE(mark->grab().toImage().pixelColor(1, 1), kalmero::look::red);
        QVERIFY(f.button(Window::Eingang, "auftragsbuch")->rect().contains(mark->geometry()));
        QCOMPARE(mark->toolTip(), theJournal().fault());
        QCOMPARE(f.button(Window::Eingang, "auftragsbuch")->toolTip(), theJournal().fault());
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(f.window(Window::Eingang));
        QCOMPARE(f.notice(), journal::lostEntriesNotice(2));
        QCOMPARE(f.notice(), QString("2 Einträge fehlen im Auftragsbuch.\nZum Beenden erneut „Ende“."));
        // The whole notice in its box, without scrolling.
        QVERIFY(noticeFits());

        QVERIFY(measure("12"));
        theJournal().waitForIdle();
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(f.window(Window::Eingang));
        QCOMPARE(f.notice(), journal::lostEntriesNotice(3));
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!f.window(Window::Eingang));
    }

    // The notices of "Ende" fit the notice's box whole, without scrolling,
    // for any count of entries the operator will meet.
    void endNoticesFit_data()
    {
        QTest::addColumn<QString>("notice");
        for (const int count : {1, 2, 12, 123}) {
            QTest::addRow("%d lost", count) << journal::lostEntriesNotice(count);
            QTest::addRow("%d waiting", count) << journal::waitingEntriesNotice(count);
        }
    }
    void endNoticesFit()
    {
        QFETCH(QString, notice);
        f.eingang().notice(notice);
        QCOMPARE(f.notice(), notice);
        QVERIFY(noticeFits());
    }

    // Entries waiting for a server out of reach: the main window says how
    // many beside "Auftragsbuch", the journal window says that they wait and
    // why, and "Ende" tells once that they wait in the outbox for the next
    // start, in a notice that fits its box; the "Ende" after that ends.
    void waitingShownAndToldAtEnde()
    {
        qputenv("KALMERO_SERVER", "host=127.0.0.1 port=1 dbname=kalmero user=kalmero");
        QLabel *waiting = f.eingang().findChild<QLabel *>("auftragsbuchwartet");
        QVERIFY(waiting);
        QVERIFY(waiting->isHidden());
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        QVERIFY(waiting->isVisible());
        QCOMPARE(waiting->text(), QString("1 Eintrag wartet auf den Server"));
        QVERIFY(measure("13"));
        theJournal().waitForIdle();
        QCOMPARE(waiting->text(), QString("2 Einträge warten auf den Server"));
        QVERIFY2(waiting->toolTip().startsWith("2 Einträge warten auf den Server: Der Server „"),
                 qPrintable(waiting->toolTip()));
        // Beside "Auftragsbuch", within the laid-out window, over no other control.
        QVERIFY(QRect(0, 0, kalmero::px(11880), kalmero::px(8130)).contains(waiting->geometry()));
        for (const QWidget *other : f.eingang().findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (other != waiting && other->isVisible() && other->objectName() != "Skizze")
                QVERIFY2(!other->geometry().intersects(waiting->geometry()), qPrintable(other->objectName()));
        QCOMPARE(theJournal().lostCount(), 0);

        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QTRY_VERIFY(window->ui.lbmeldung->isVisible());
        QVERIFY2(window->ui.lbmeldung->text().startsWith("2 Einträge warten auf den Server: "),
                 qPrintable(window->ui.lbmeldung->text()));
        QVERIFY(f.click(Window::Auftragsbuch, "schliessen"));

        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(f.window(Window::Eingang));
        QCOMPARE(f.notice(), journal::waitingEntriesNotice(2));
        QCOMPARE(f.notice(),
                 QString("2 Einträge warten auf den Server bis zum nächsten Start.\nZum Beenden erneut „Ende“."));
        QVERIFY(noticeFits());
        QVERIFY(f.click(Window::hinweis, "Command1"));
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!f.window(Window::Eingang));
        QCOMPARE(waitingOrders().size(), 2);
    }

    // Two faults one after the other: the second counts its lost entries
    // from 1 again, the mark shows during each and not between them, and
    // "Ende" tells the entries of both.
    void twoFaultEpisodes()
    {
        auto *mark = f.eingang().findChild<QLabel *>("auftragsbuchgestoert");
        QVERIFY(mark);
        QVERIFY(f.prepareJob());
        QVERIFY(QDir().mkdir(kFile));
        QVERIFY(measure("11"));
        QVERIFY(measure("13"));
        theJournal().waitForIdle();
        QVERIFY2(theJournal().fault().contains("2 Einträge gingen verloren"), qPrintable(theJournal().fault()));
        QVERIFY(mark->isVisible());

        QVERIFY(QDir().rmdir(kFile));
        QVERIFY(measure("12"));
        theJournal().waitForIdle();
        QVERIFY2(theJournal().fault().startsWith("Vom "), qPrintable(theJournal().fault()));
        QVERIFY(mark->isHidden());

        // The journal taken away again: its file moved aside, a folder in its place.
        QVERIFY(QFile::rename(kFile, "beiseite.sqlite"));
        QVERIFY(QDir().mkdir(kFile));
        QVERIFY(measure("11"));
        theJournal().waitForIdle();
        const QString line = theJournal().fault();
        QVERIFY2(line.startsWith("Seit "), qPrintable(line));
        QVERIFY2(line.contains(", 1 Eintrag ging verloren: "), qPrintable(line));
        QVERIFY(mark->isVisible());
        QVERIFY(f.click(Window::Eingang, "ende"));
        QCOMPARE(f.notice(), journal::lostEntriesNotice(3));
    }

    // A server out of reach loses no entry: each waits in the outbox, in
    // its order, and the journal's line says how many; once the server is
    // back, the next entry sends them, in their order, each once, and the
    // outbox is empty.
    void entriesWaitForTheServer()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        record(theJournal(), "1");
        QCOMPARE(theJournal().fault(), QString());
        m_serverStopped = tablefiles::controlServer("stop");
        QVERIFY(m_serverStopped);
        record(theJournal(), "2");
        record(theJournal(), "3");
        const QString line = theJournal().fault();
        QVERIFY2(line.startsWith("2 Einträge warten auf den Server: Der Server „"), qPrintable(line));
        QVERIFY2(line.contains("ist nicht erreichbar"), qPrintable(line));
        QCOMPARE(theJournal().lostCount(), 0);
        QVERIFY(f.eingang().findChild<QLabel *>("auftragsbuchgestoert")->isHidden());
        // Kept on the disk, where a kill cannot take them.
        QCOMPARE(waitingOrders(), (QStringList{"2", "3"}));

        QVERIFY(tablefiles::controlServer("start"));
        m_serverStopped = false;
        record(theJournal(), "4");
        QCOMPARE(theJournal().fault(), QString());
        QCOMPARE(storedOrders(), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(waitingOrders(), QStringList());
    }

    // What waits in the outbox from a run that was killed is sent when the
    // journal starts; an entry whose send reached the server but whose
    // answer was lost is not stored a second time.
    void waitingEntriesSentOnceAtStart()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        const auto made = [](const QString &order, const QString &key) {
            journal::Entry e = entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, order,
                                     {{journal::Quantity::Material, "40"}});
            e.key = key;
            return journal::JournalStore::values(e, {",", "."});
        };
        {
            journal::JournalStore server;
            QVERIFY2(server.append(made("1", "schluessel-1")), qPrintable(server.problem()));
            journal::JournalStore outbox(journal::JournalStore::Place::Outbox, kalmero::OpenFor::Writing);
            QVERIFY2(outbox.append(made("1", "schluessel-1")), qPrintable(outbox.problem()));
            QVERIFY(outbox.append(made("2", "schluessel-2")));
            QVERIFY(outbox.append(made("3", "schluessel-3")));
        }
        QCOMPARE(waitingOrders(), (QStringList{"1", "2", "3"}));
        {
            journal::Journal started;
            started.waitForIdle();
            QCOMPARE(started.fault(), QString());
        }
        QCOMPARE(storedOrders(), (QStringList{"1", "2", "3"}));
        QCOMPARE(waitingOrders(), QStringList());
    }

    // A writer killed at random moments (kill -9), its server now out of
    // reach, now back: every entry it announced as written or waiting
    // reaches the server, each once, in the order they were made, once the
    // next start has sent what waits.
    void keptEntriesSurviveKills()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        record(theJournal(), "0");
        QCOMPARE(theJournal().fault(), QString());
        const QString unreachable = "host=127.0.0.1 port=1 dbname=kalmero user=kalmero";
        std::mt19937 random(19);
        QList<int> announced;
        for (int round = 0; round < 12; ++round) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("KALMERO_SERVER", round % 2 == 0 ? unreachable : tablefiles::serverSetting());
            child.setProcessEnvironment(environment);
            child.setWorkingDirectory(f.workingDirectory());
            // Each round numbers its entries from a million of its own on.
            child.start(KALMERO_JOURNAL_CHILD, {QString::number(1000000 * (round + 1))});
            QVERIFY(child.waitForStarted());
            // Killed at a random moment once it has announced its first
            // entry, however busy the machine is.
            QVERIFY(child.waitForReadyRead(60000));
            QThread::msleep(std::uniform_int_distribution<int>(0, 350)(random));
            QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
            QVERIFY(child.waitForFinished());
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
                if (!line.isEmpty())
                    announced << line.toInt();
        }
        QVERIFY2(announced.size() >= 12, qPrintable(QString::number(announced.size())));
        {
            journal::Journal started;
            started.waitForIdle();
            QCOMPARE(started.fault(), QString());
        }
        QCOMPARE(waitingOrders(), QStringList());
        QList<int> stored;
        for (const QString &order : storedOrders())
            stored << order.toInt();
        // In order, each once.
        for (int i = 1; i < stored.size(); ++i)
            QVERIFY2(stored.at(i - 1) < stored.at(i),
                     qPrintable(QString("%1 before %2").arg(stored.at(i - 1)).arg(stored.at(i))));
        for (const int n : std::as_const(announced))
            QVERIFY2(stored.contains(n), qPrintable(QString::number(n)));
    }

    // Entries handed over while the journal sends a backlog to the server
    // go onto the disk at once, not into memory behind the backlog: a writer
    // killed (kill -9) in the middle of that send has lost none it handed
    // over a second before (the backlog's send takes many seconds), and
    // after the next start every entry is on the server, once.
    void entriesOnDiskWhileABacklogIsSent()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        record(theJournal(), "0");
        QCOMPARE(theJournal().fault(), QString());
        constexpr int kBacklog = 8000;
        {
            journal::JournalStore outbox(journal::JournalStore::Place::Outbox, kalmero::OpenFor::Writing);
            QVERIFY2(outbox.isOpen(), qPrintable(outbox.problem()));
            for (int i = 1; i <= kBacklog; ++i) {
                journal::Entry e = entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung,
                                         QString("rueckstand-%1").arg(i), {{journal::Quantity::Material, "40"}});
                e.key = e.order;
                QVERIFY2(outbox.append(e, {",", "."}), qPrintable(outbox.problem()));
            }
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("KALMERO_SERVER", tablefiles::serverSetting());
        child.setProcessEnvironment(environment);
        child.setWorkingDirectory(f.workingDirectory());
        child.start(KALMERO_JOURNAL_CHILD, {"paced", "1", "20"});
        QVERIFY(child.waitForStarted());
        QThread::msleep(2000);
        const qint64 killedAt = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        // Killed while the backlog was still being sent.
        const QStringList left = waitingOrders().filter("rueckstand-");
        QVERIFY2(!left.isEmpty(), "the backlog was sent before the kill");
        QStringList handedOver;
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts.at(1).toLongLong() <= killedAt - 1000)
                handedOver << QString::fromLatin1(parts.at(0));
        }
        QVERIFY2(handedOver.size() >= 10, qPrintable(QString::number(handedOver.size())));

        {
            journal::Journal started;
            started.waitForIdle();
            QCOMPARE(started.fault(), QString());
        }
        QCOMPARE(waitingOrders(), QStringList());
        const QStringList stored = storedOrders();
        const QSet<QString> once(stored.cbegin(), stored.cend());
        QCOMPARE(once.size(), stored.size());
        for (int i = 1; i <= kBacklog; ++i)
            QVERIFY2(once.contains(QString("rueckstand-%1").arg(i)), qPrintable(QString::number(i)));
        for (const QString &order : std::as_const(handedOver))
            QVERIFY2(once.contains(order), qPrintable(order + " was lost"));
    }

    // A server that accepts and never answers holds the journal's sender for
    // as long as a connection may take (15 s): "Ende" still tells within two
    // seconds that the entry waits, the next "Ende" ends, and so does the end
    // of the journal; the entry waits in the outbox for the next start.
    void endDoesNotWaitForASilentServer()
    {
        // A listening socket nobody accepts from: the system takes the
        // connection, and no answer ever comes.
        const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        QVERIFY(silent >= 0);
        const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(silent, 16) == 0);
        QVERIFY(::getsockname(silent, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        qputenv("KALMERO_SERVER",
                QString("host=127.0.0.1 port=%1 dbname=kalmero user=kalmero").arg(ntohs(address.sin_port)).toUtf8());
        QVERIFY(f.prepareJob());
        QVERIFY(measure("11"));
        QElapsedTimer clock;
        clock.start();
        // The entry waits in the outbox: "Ende" says so once, and the next ends.
        QVERIFY(f.click(Window::Eingang, "ende"));
        QCOMPARE(f.notice(), journal::waitingEntriesNotice(1));
        QVERIFY(f.click(Window::hinweis, "Command1"));
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!f.window(Window::Eingang));
        QVERIFY2(clock.elapsed() < 3 * journal::Journal::kEndWaitMs, qPrintable(QString::number(clock.elapsed())));

        auto held = std::make_unique<journal::Journal>();
        held->record(
            entry("2026-12-14T08:00:00+01:00", journal::Kind::Druck, "gehalten", {{journal::Quantity::Material, "40"}}),
            {",", "."});
        clock.restart();
        QVERIFY(!held->settle(QDeadlineTimer(journal::Journal::kEndWaitMs)));
        held.reset();
        QVERIFY2(clock.elapsed() < 3 * journal::Journal::kEndWaitMs, qPrintable(QString::number(clock.elapsed())));
        // The program's entry waits there too, from the moment it was made.
        QCOMPARE(waitingOrders(), (QStringList{QString(), "gehalten"}));
    }

    // Two PCs making the journal's tables at once: the second waits for the
    // first to finish them. The barrier: a lock of the test's own holds the
    // first inside its creation (at the function its triggers call) while
    // the second starts; the second must then wait for the creation's lock,
    // and neither find half-made tables nor make them a second time.
    void creatingTablesTakesTurns()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useJournalBackend(Backend::Server));
        QVERIFY(tablefiles::runOnServer({"DROP FUNCTION IF EXISTS auftragsbuch_bleibt()"}));
        const kalmero::ServerSetting setting = kalmero::parseServerSetting(tablefiles::serverSetting());
        kalmero::ServerConnection holder(setting), watcher(setting);
        QVERIFY(holder.isOpen() && watcher.isOpen());
        QSqlQuery hold(holder.database());
        QVERIFY(hold.exec("BEGIN"));
        QVERIFY2(hold.exec("CREATE FUNCTION auftragsbuch_bleibt() RETURNS trigger LANGUAGE plpgsql "
                           "AS $$ BEGIN RETURN NULL; END $$"),
                 qPrintable(hold.lastError().text()));
        // Whether the statement finds a row within 10 s.
        const auto waitFor = [&watcher](const QString &statement) {
            QSqlQuery q(watcher.database());
            QDeadlineTimer deadline(10000);
            while (!deadline.hasExpired()) {
                if (q.exec(statement) && q.next())
                    return true;
                QThread::msleep(20);
            }
            return false;
        };
        std::atomic<int> written = 0;
        const auto write = [&](const QString &who) {
            journal::JournalStore store;
            if (store.append(entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, who,
                                   {{journal::Quantity::Material, "40"}}),
                             {",", "."}))
                ++written;
            else
                qWarning("%s: %s", qPrintable(who), qPrintable(store.problem()));
        };
        std::unique_ptr<QThread> first(QThread::create(write, QString("A")));
        std::unique_ptr<QThread> second(QThread::create(write, QString("B")));
        first->start();
        const bool firstHeld = waitFor("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                                       "AND query LIKE 'CREATE OR REPLACE FUNCTION%'");
        second->start();
        const bool secondWaited
            = firstHeld && waitFor("SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
        QVERIFY(hold.exec("ROLLBACK"));
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QVERIFY(firstHeld);
        QVERIFY(secondWaited);
        QCOMPARE(written.load(), 2);
        QCOMPARE(readEntries().size(), 2);
        // Made whole: the guards are there.
        QVERIFY(!tamper("UPDATE auftragsbuch SET auftrag = 'x'"));
    }
};

KALMERO_TEST_MAIN(TestJournal)
#include "tst_journal.moc"
