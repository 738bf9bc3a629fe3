#include "journal/auftragsbuch.h"
#include "journal/journal.h"
#include "print/frmdruck.h"
#include "sketch/sketchpanel.h"
#include "tests/journal/journaltestsupport.h"
#include "tests/programfixture.h"
#include "ui/kit/twips.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>
#include <QTimer>

#include <QThread>

#include <atomic>

#include <unistd.h>

using namespace journaltest;

// The job journal as the operator fills it: an entry for each evaluated
// measurement and each printed sheet, none for anything else, and a journal
// that cannot be written never in the calculator's way.
class TestJournal : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    std::unique_ptr<QTemporaryDir> m_out;

    QString mainText(const char *name) { return f.main(name)->text(); }
    journal::Journal &theJournal() { return f.program().journal(); }

    // Tube 40, shafts 400 apart, rolls of radius 80, bridge 300, bent for the
    // radius 1000 (direct infeed 13,4); false when a step fails.
    [[nodiscard]] bool prepareJob(const QString &deduction = "0")
    {
        f.fillMasterData("40", "400", "80");
        f.set("txtbruecke", "300");
        f.set("txtabzug", deduction);
        f.mainLabel("lbbruecke")->show();
        f.mainLabel("lbabzug")->show();
        return f.runInfeed("1000") && !f.window(Window::frmradius) && mainText("txtdz") == "13,4";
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
        QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        f.stop();
        m_out.reset();
        tablefiles::leaveBackend();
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
        for (const Backend b : kBackends) {
            newRow(b, "11 less 0,5") << "11"
                                     << "0,5"
                                     << "1116,68"
                                     << "1,4";
            newRow(b, "13 gives a negative correction") << "13"
                                                        << "0"
                                                        << "911,88"
                                                        << "-1,2";
            newRow(b, "11,8 needs no correction, still an evaluation") << "11,8"
                                                                       << "0"
                                                                       << "999,29"
                                                                       << "0";
            newRow(b, "no deduction typed") << "12"
                                            << ""
                                            << "983,5"
                                            << "-0,2";
        }
    }
    void measurementEntry()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QFETCH(QString, reading);
        QFETCH(QString, deduction);
        QFETCH(QString, radius);
        QFETCH(QString, correction);
        QVERIFY(prepareJob(deduction));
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
        const QLocale german(QLocale::German);
        const auto expect = [&](const char *column, const QString &shown) {
            QCOMPARE(e[QString(column) + "_text"].toString(), shown);
            bool isNumber = false;
            const double value = german.toDouble(shown, &isNumber);
            QCOMPARE(e[column].isNull(), !isNumber);
            if (isNumber)
                QCOMPARE(e[column].toDouble(), value);
        };
        expect("material", "40");
        expect("abstand", "400");
        expect("rolle", "80");
        expect("bruecke", "300");
        expect("abzug", deduction);
        expect("radius", "1000");
        expect("zustellung", "13,4");
        expect("schrittweise", "18,7");
        expect("messwert", reading);
        expect("radius_erreicht", radius);
        expect("korrektur", correction);
        expect("wendelradius", "");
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
            QVERIFY(prepareJob());
            QVERIFY(f.click(Window::Eingang, "Command1"));
        } else if (step == "messwert") {
            QVERIFY(prepareJob());
            QVERIFY(f.click(Window::Eingang, "messwert"));
        } else if (step == "abbrechen") {
            QVERIFY(prepareJob());
            QVERIFY(openSheet());
            QVERIFY(f.click(Window::frmdruck, "Command1"));
        } else if (step == "printer dialog cancelled") {
            QVERIFY(prepareJob());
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
            QVERIFY(prepareJob());
            kalmero::FrmDruck *sheet = openSheet();
            QVERIFY(sheet);
            print(sheet, "missing/sheet.pdf");
            QCOMPARE(f.notice(), messages::kNotPrinted);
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
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(prepareJob("0,5"));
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
        // The sheet shows the net reading the evaluation left.
        QCOMPARE(printed["messwert_text"].toString(), QString("10,5"));
        QCOMPARE(printed["messwert"].toDouble(), 10.5);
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

    // A journal that cannot be written: the click is not held up, the
    // calculator goes on, the entry is dropped, the journal window says what
    // happened and since when, and no file changes.
    void faults_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("needsNonRoot");
        // No server answers on port 1; the test server is not needed.
        newRow(Backend::Server, "an unreachable server")
            << "unreachable"
            << "Der Server „127.0.0.1:1“ ist nicht erreichbar (dort läuft kein Server" << false;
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
        newRow(Backend::Files, "a write-protected journal") << "read-only file"
                                                            << "schreibgeschützt" << true;
        newRow(Backend::Files, "a write-protected folder") << "read-only folder"
                                                           << "kann nicht angelegt werden" << true;
    }
    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, needsNonRoot);
        QFETCH(Backend, backend);
        if (needsNonRoot && ::geteuid() == 0)
            QSKIP("Write protection does not hold for root.");
        if (backend == Backend::Server)
            qputenv("KALMERO_SERVER", "host=127.0.0.1 port=1 dbname=kalmero user=kalmero");

        const auto makeJournal = [] {
            journal::JournalFile file;
            return file.append(entry("2026-12-01T08:00:00+01:00", journal::Kind::Messung, "alt",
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
        } else if (fault == "read-only file") {
            QVERIFY(makeJournal());
            QVERIFY(QFile::setPermissions(kFile, QFile::ReadOwner | QFile::ReadGroup));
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

        QVERIFY(prepareJob());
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
        QTRY_COMPARE(snapshot(f.workingDirectory()), before);
    }

    // Once the journal can be written again, the line says from when to when
    // entries were lost, and the next entry is written.
    void faultEnds()
    {
        QVERIFY(QDir().mkdir(kFile));
        QVERIFY(prepareJob());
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
        if (tablefiles::testServer().isEmpty())
            QSKIP("No test server: KALMERO_TEST_SERVER is not set (tools/test.sh starts one with tools/testserver.sh)");
        QVERIFY(useJournalBackend(Backend::Server));
        journal::JournalFile file;
        const journal::Entry e
            = entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, "4711", {{journal::Quantity::Material, "40"}});
        QVERIFY2(file.append(e, {",", "."}), qPrintable(file.problem()));
        QSqlQuery pid(file.database());
        QVERIFY(pid.exec("SELECT pg_backend_pid()") && pid.next());
        QVERIFY(tablefiles::runOnServer({"SELECT pg_terminate_backend(?)"}, {{pid.value(0)}}));
        pid.finish();
        qint64 id = 0;
        QVERIFY2(file.append(e, {",", "."}, &id), qPrintable(file.problem()));
        QCOMPARE(file.problem(), QString());
        const QList<QVariantMap> rows = readEntries();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.last()["id"].toLongLong(), id);
    }

    // Two PCs writing at once, the first of them making the tables: every
    // entry is stored once, each under a key of its own.
    void twoWritersAtOnce()
    {
        if (tablefiles::testServer().isEmpty())
            QSKIP("No test server: KALMERO_TEST_SERVER is not set (tools/test.sh starts one with tools/testserver.sh)");
        QVERIFY(useJournalBackend(Backend::Server));
        constexpr int kEach = 100;
        std::atomic<int> written = 0;
        const auto write = [&](const QString &who) {
            journal::JournalFile file;
            for (int i = 0; i < kEach; ++i)
                if (file.append(entry("2026-12-14T08:00:00+01:00", journal::Kind::Messung, who + QString::number(i),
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
};

KALMERO_TEST_MAIN(TestJournal)
#include "tst_journal.moc"
