/*
 * Tests the journal window "Auftragsbuch" end to end. Each test writes its entries through a
 * JournalStore, opens the window from the main window's button through the ProgramFixture, and
 * works it with simulated clicks and keys. What the window shows is checked against the journal as
 * readEntries sees it; exports are checked against the file as Python's csv module parses it. init
 * starts the fixture before every test, and cleanup stops it, drops the remembered window settings
 * and leaves the back end. Data-driven tests with a "backend" column run once on the files and
 * once on the server, the back end set up through useJournalBackend. Modal questions and file
 * dialogs are answered from a polling timer, since the click that opens them returns only once
 * they close.
 */
#include "journal/auftragsbuch.h"
#include "journal/journal.h"
#include "journal/journalmodel.h"
#include "tests/journal/journaltestsupport.h"
#include "tests/programfixture.h"
#include "ui/kit/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QWindow>

#include <csignal>
#include <sys/resource.h>

using namespace journaltest;
using Q = journal::Quantity;
using journal::Kind;

// The window "Auftragsbuch" on a journal of known entries: its filters and
// count, an entry shown whole and marked "ungültig", the export read back by
// an independent reader, and the experience line of the main window.
class TestAuftragsbuch : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    // The parent of the last question before a mark, and the window the
    // window system keeps it in front of.
    QPointer<QWidget> m_questionParent;
    // Both are QPointer, so either reads as null rather than dangling if the widget or window it
    // names is deleted before the test compares it.
    QPointer<QWindow> m_questionTransient;

    // Six entries on two machines; the last measurement on machine 400 is
    // the newest.
    [[nodiscard]] bool writeFixture()
    {
        // On machine 400 with roll 80 the measurements have materials 40, 42 and 38, radii 1000,
        // 1080 and 950, and corrections 1, 1,2 and 1,4. A job at material 40 and radius 1000
        // counts all three (materials 38 to 42, radii 900 to 1100). It averages a correction of
        // 1,2 over a direct infeed of (13,4 + 13,2 + 14) / 3 = 13,53. The 10.12 print carries the
        // radius "abc" and an order with a semicolon, quotes and a line break: texts the filters
        // and the export must carry unchanged.
        const QList<journal::Entry> entries{
            entry("2026-11-02T07:15:00+01:00", Kind::Messung, "",
                  {{Q::Material, "40"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1000"},
                   {Q::DirectInfeed, "13,4"},
                   {Q::Reading, "11"},
                   {Q::RadiusReached, "1116,68"},
                   {Q::Correction, "1"}}),
            entry("2026-11-20T13:40:00+01:00", Kind::Druck, "K-17 Treppe",
                  {{Q::Material, "40"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1000"},
                   {Q::StepwiseInfeed, "2 x 9,35"}}),
            entry("2026-12-01T09:00:00+01:00", Kind::Messung, "",
                  {{Q::Material, "42"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1080"},
                   {Q::DirectInfeed, "13,2"},
                   {Q::Reading, "12,5"},
                   {Q::RadiusReached, "1180"},
                   {Q::Correction, "1,2"}}),
            entry("2026-12-05T10:30:00+01:00", Kind::Messung, "",
                  {{Q::Material, "60,3"},
                   {Q::ShaftDistance, "600"},
                   {Q::RollRadius, "100"},
                   {Q::DesiredRadius, "1000"},
                   {Q::DirectInfeed, "20,5"},
                   {Q::Reading, "9"},
                   {Q::RadiusReached, "1050"},
                   {Q::Correction, "-0,8"}}),
            entry(
                "2026-12-10T16:05:00+01:00", Kind::Druck, "A-4711; \"Geländer\"\nzweite Zeile",
                {{Q::Material, "60,3"}, {Q::ShaftDistance, "600"}, {Q::RollRadius, "100"}, {Q::DesiredRadius, "abc"}}),
            entry("2026-12-12T11:20:00+01:00", Kind::Messung, "",
                  {{Q::Material, "38"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "950"},
                   {Q::DirectInfeed, "14"},
                   {Q::Reading, "10,5"},
                   {Q::RadiusReached, "1040"},
                   {Q::Correction, "1,4"}}),
        };
        // The store opens on the back end chosen for the test and closes as this function returns;
        // entries go in oldest first, so the window, newest first, shows them in reverse and
        // exportGuardsTexts' added entry becomes the seventh.
        journal::JournalStore store;
        // Stops at the first append that fails, so the caller's QVERIFY reports the fixture and
        // not a later comparison built on a partial journal.
        for (const journal::Entry &e : entries)
            if (!store.append(e, {",", "."}))
                return false;
        return true;
    }

    // Clicks the button "auftragsbuch" on the main window Eingang through the fixture and takes
    // the window that opened; qobject_cast yields null when no window of this class came up, and
    // every caller checks that with QVERIFY.
    kalmero::Auftragsbuch *openWindow()
    {
        return qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
    }
    // The file as Python's csv module reads it: one list of cells per record.
    static QJsonArray readCsv(const QString &csv)
    {
        // The script is the same one exportReadBack runs inline, kept here for the tests that only
        // need the parsed cells.
        QProcess python;
        // With -c, sys.argv[1] is the first argument after the script, here the file's path;
        // "utf-8-sig" drops the export's byte-order mark, and newline='' leaves quoted line breaks
        // to the csv reader, so a cell holding "\r" or "\n" comes back as one cell.
        python.start("python3",
                     {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                      csv});
        // A timeout or a failing script gives an empty array, so a caller's size comparison fails
        // rather than indexing into nothing.
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // A journal file of many entries, "A-1" the oldest.
    [[nodiscard]] static bool writeManyEntries(int entries)
    {
        // The first entry goes through the store so that the journal and its tables exist; the
        // rest are inserted by one statement straight into the table instead of an append each.
        journal::JournalStore store;
        if (!store.append(entry("2026-12-01T08:00:00+01:00", Kind::Messung, "A-1", {}), {",", "."}))
            return false;
        QSqlQuery q(store.database());
        // The recursive query counts i from 2 up to the bound, so with "A-1" the journal holds
        // exactly entries rows. The material is 30 + i % 20; for 120000 entries, 32 belongs to i =
        // 2, 22, … 119982, that is 6000 entries or kEntries / 20, the count
        // largeJournalReachesTheTableInParts expects after filtering.
        if (!q.prepare("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO auftragsbuch (zeit, art, auftrag, material, material_text) "
                       "SELECT '2026-12-01T08:00:00+01:00', 'Messung', 'A-' || i, 30 + i % 20, 'Rohr ' || i FROM n"))
            return false;
        // The single placeholder is the upper bound of the count, the last i inserted.
        q.addBindValue(entries);
        return q.exec();
    }
    // Starts the export and waits for its end: whether the file was written.
    [[nodiscard]] static bool exported(kalmero::Auftragsbuch *w, const QString &csv)
    {
        // The spy exists before the export starts, so an end signalled at once is not missed; the
        // wait runs only while no end has arrived, and the signal's first argument is whether the
        // file was written.
        QSignalSpy ended(w, &kalmero::Auftragsbuch::exportEnded);
        return w->exportTo(csv) && (!ended.isEmpty() || ended.wait(60000)) && ended.first().first().toBool();
    }
    // Files in the folder that the export left behind besides its own.
    QStringList hiddenLeftovers() const
    {
        // QDir::Hidden is needed for names starting with a dot; the tests expect this list to be
        // empty after every export that failed or was cancelled.
        return QDir(f.workingDirectory()).entryList({".*kalmero-*"}, QDir::AllEntries | QDir::Hidden);
    }
    // Answers the modal window that the next click opens (a question, a
    // file dialog) once it shows: answer gets it and may click its buttons.
    // The caller deletes the watch once the click has returned, so that
    // answer is never called after that.
    std::unique_ptr<QTimer> whenModalShows(std::function<void(QWidget *)> answer)
    {
        // The click that opens a modal window returns only after it closes, so the answer cannot
        // follow the click. A timer, whose events still run inside the modal window's own event
        // loop, looks every 20 ms for a visible modal widget instead.
        auto poll = std::make_unique<QTimer>();
        QTimer *p = poll.get();
        connect(p, &QTimer::timeout, p, [p, answer] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // Stopped before answer runs, so each watch answers at most one modal window once,
            // even when answering takes longer than a tick or opens another window.
            p->stop();
            answer(modal);
        });
        p->start(20);
        // The caller's unique_ptr owns the timer; deleting it ends the polling, and since the
        // timer is the connection's context object the lambda goes with it.
        return poll;
    }
    // The entry of the row shown whole after a double click on it.
    QWidget *openEntry(kalmero::Auftragsbuch *w, int row)
    {
        // The cell in the order column is the target; its centre is where both the click and the
        // double click land.
        QTableView *table = w->ui.eintraege;
        const QRect place = table->visualRect(table->model()->index(row, journal::JournalModel::OrderColumn));
        table->scrollTo(table->model()->index(row, journal::JournalModel::OrderColumn));
        // A double click is a press and a release, then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, place.center());
        // The one shown before is closed, and deleted later.
        for (QWidget *view : w->findChildren<QWidget *>("eintrag"))
            if (view->isVisible())
                return view;
        // Null when no entry window became visible, which every caller checks before using the
        // view.
        return nullptr;
    }
    // Clicks "Als ungültig markieren" with a reason and answers the question
    // with the button named; the question's text, or "<none>".
    QString markAnswering(QWidget *view, const QString &reason, const char *button)
    {
        // The reason is typed first because "markieren" stays disabled without one, as markInvalid
        // checks; "<no reason field>" tells that the field was not found.
        if (!f.typeOver(view->findChild<QLineEdit *>("grund"), reason))
            return "<no reason field>";
        QString asked = "<none>";
        // The watch is created before the click and lives until this function returns; asked and
        // button are captured by reference or pointer, which holds only because the watch is
        // deleted before they go out of scope.
        const auto watch = whenModalShows([this, &asked, button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            asked = box->windowTitle() + " | " + box->text();
            // Recorded while the box is still shown, since its window and parent are compared only
            // after it has closed.
            m_questionParent = box->parentWidget();
            m_questionTransient = box->windowHandle() ? box->windowHandle()->transientParent() : nullptr;
            // Buttons are found by object name, such as "ja" or "nein"; without a button of that
            // name the box is rejected, so the click can still return.
            if (QPushButton *b = box->findChild<QPushButton *>(button))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                box->reject();
        });
        // "<no button>" when the fixture could not click the button; asked is returned only after
        // the click, and with it the modal question, has ended.
        if (!f.click(view->findChild<QPushButton *>("markieren")))
            return "<no button>";
        return asked;
    }
    // Reads the display text of every row the model holds now; rows whose page has not arrived may
    // be empty, so callers poll it with QTRY_COMPARE.
    static QStringList shownColumn(kalmero::Auftragsbuch *w, int column)
    {
        QStringList texts;
        QAbstractItemModel *m = w->ui.eintraege->model();
        for (int row = 0; row < m->rowCount(); ++row)
            texts << m->index(row, column).data().toString();
        return texts;
    }

private slots:
    // Every test starts the program anew; a failing start fails the test before its body runs.
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        // The window's remembered place and size live under the settings group "Auftragsbuch";
        // removing it keeps the geometry left by resizableAndRemembered from moving or sizing the
        // window of the next test.
        f.stop();
        QSettings(kalmero::settingsFile(), QSettings::IniFormat).remove("Auftragsbuch");
        tablefiles::leaveBackend();
    }

    // Checks the button on the main window, the window's title, that it is not modal, its columns'
    // titles and read-only table, and that "schliessen" closes and unloads it exactly once.
    void windowAndButton()
    {
        QVERIFY(writeFixture());
        QPushButton *button = f.eingang().findChild<QPushButton *>("auftragsbuch");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Auftragsbuch"));
        QCOMPARE(button->geometry(), kalmero::twipsRect(8400, 4440, 1575, 855));
        QVERIFY(!button->icon().isNull());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Auftragsbuch"));
        QVERIFY(!w->isModal());
        // Polled, since the count appears only after the window has read the journal.
        QTRY_COMPARE(w->ui.anzahl->text(), QString("6 Einträge"));
        QCOMPARE(w->ui.eintraege->model()->headerData(0, Qt::Horizontal).toString(), QString("Zeit"));
        QCOMPARE(w->ui.eintraege->model()
                     ->headerData(kalmero::journal::JournalModel::kInvalidColumn, Qt::Horizontal)
                     .toString(),
                 QString("Ungültig"));
        // Newest first, times and numbers as a German reader writes them.
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        // Newest first the materials run 38 (12.12), 60,3 (10.12 and 05.12), 42 (01.12) and 40
        // (20.11 and 02.11), each written with a decimal comma.
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::FirstValueColumn + int(Q::Material)),
                     QStringList({"38", "60,3", "60,3", "42", "40", "40"}));
        // Row 1 is the 10.12 print, whose radius was written as "abc": a text that is no number is
        // shown as written.
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::FirstValueColumn + int(Q::DesiredRadius)).at(1),
                     QString("abc"));
        QVERIFY(w->ui.eintraege->editTriggers() == QAbstractItemView::NoEditTriggers);
        QVERIFY(!w->ui.lbmeldung->isVisible());

        // The spy is set up before the click, so the one unload of the close is counted and no
        // earlier one.
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Auftragsbuch, "schliessen"));
        QVERIFY(!f.window(Window::Auftragsbuch));
        QCOMPARE(unloaded.count(), 1);
    }

    // "ende" closes the program: the journal window is unloaded second to last and the main window
    // last; the count may be higher, so only the last two signals are checked.
    void endeUnloadsItJustBeforeEingang()
    {
        QVERIFY(writeFixture());
        QVERIFY(openWindow());
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(unloaded.count() >= 2);
        QCOMPARE(unloaded.at(unloaded.count() - 2).first().value<Window>(), Window::Auftragsbuch);
        QCOMPARE(unloaded.last().first().value<Window>(), Window::Eingang);
    }

    // Each row gives the filter texts typed, the kind chosen ("alle" for every kind), the date
    // range and the times expected newest first. "roll 80, measurements" drops the 20.11 print and
    // leaves 12.12, 01.12 and 02.11; the date range 2026-12-01 to 2026-12-10 keeps 10.12 at 16:05,
    // so the last day counts to its end.
    void filters_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("times");
        for (const Backend b : kBackends) {
            newRow(b, "no filter") << ""
                                   << ""
                                   << ""
                                   << "alle"
                                   << ""
                                   << ""
                                   << "" << QStringList{"12.12.2026 11:20", "10.12.2026 16:05", "05.12.2026 10:30",
                                                        "01.12.2026 09:00", "20.11.2026 13:40", "02.11.2026 07:15"};
            newRow(b, "machine 600") << "600"
                                     << ""
                                     << ""
                                     << "alle"
                                     << ""
                                     << ""
                                     << "" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30"};
            newRow(b, "roll 80, measurements")
                << ""
                << "80"
                << ""
                << "Messung"
                << ""
                << ""
                << "" << QStringList{"12.12.2026 11:20", "01.12.2026 09:00", "02.11.2026 07:15"};
            newRow(b, "material with decimal comma") << ""
                                                     << ""
                                                     << "60,3"
                                                     << "alle"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30"};
            newRow(b, "printed sheets") << ""
                                        << ""
                                        << ""
                                        << "Druck"
                                        << ""
                                        << ""
                                        << "" << QStringList{"10.12.2026 16:05", "20.11.2026 13:40"};
            newRow(b, "order text, case ignored") << ""
                                                  << ""
                                                  << ""
                                                  << "alle"
                                                  << "treppe"
                                                  << ""
                                                  << "" << QStringList{"20.11.2026 13:40"};
            newRow(b, "order text with a semicolon") << ""
                                                     << ""
                                                     << ""
                                                     << "alle"
                                                     << "4711;"
                                                     << ""
                                                     << "" << QStringList{"10.12.2026 16:05"};
            // "%" occurs in no order, so the empty result shows the text is matched as written; as
            // a wildcard it would match all six entries.
            newRow(b, "percent sign matches only itself") << ""
                                                          << ""
                                                          << ""
                                                          << "alle"
                                                          << "%"
                                                          << ""
                                                          << "" << QStringList{};
            newRow(b, "date range, both days included")
                << ""
                << ""
                << ""
                << "alle"
                << ""
                << "2026-12-01"
                << "2026-12-10" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30", "01.12.2026 09:00"};
            newRow(b, "machine and date") << "400"
                                          << ""
                                          << ""
                                          << "alle"
                                          << ""
                                          << "2026-11-01"
                                          << "2026-11-30" << QStringList{"20.11.2026 13:40", "02.11.2026 07:15"};
            // "vier" is no number; the machine filter then matches nothing, not all six as an
            // ignored filter would.
            newRow(b, "a machine that is no number") << "vier"
                                                     << ""
                                                     << ""
                                                     << "alle"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{};
        }
    }
    void filters()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        // Written after the back end is chosen, so the fixture lands on the journal this row
        // tests.
        QVERIFY(writeFixture());
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, material);
        QFETCH(QString, kind);
        QFETCH(QString, order);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, times);
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        // Only the non-empty texts are typed, so an empty cell leaves its field as the window
        // opened it.
        for (const auto &[field, text] : {std::pair{w->ui.maschine, machine}, std::pair{w->ui.rolle, roll},
                                          std::pair{w->ui.material, material}, std::pair{w->ui.auftrag, order}})
            if (!text.isEmpty())
                QVERIFY(f.typeOver(field, text));
        // Selects the item with this text: "alle", "Messung" or "Druck".
        w->ui.art->setCurrentText(kind);
        if (!from.isEmpty()) {
            // The click lands 6 px from the left edge, on the box itself; the check makes sure it
            // turned on before the dates are set.
            QTest::mouseClick(w->ui.zeitraum, Qt::LeftButton, {}, QPoint(6, w->ui.zeitraum->height() / 2));
            QVERIFY(w->ui.zeitraum->isChecked());
            w->ui.von->setDate(QDate::fromString(from, Qt::ISODate));
            w->ui.bis->setDate(QDate::fromString(to, Qt::ISODate));
        }
        QTRY_COMPARE(shownColumn(w, 0), times);
        // One entry reads "1 Eintrag", any other count "N Einträge", including zero.
        QTRY_COMPARE(w->ui.anzahl->text(),
                     times.size() == 1 ? QString("1 Eintrag") : QString("%1 Einträge").arg(times.size()));
    }

    // The tip of the like jobs' line: which jobs counted, and the mean
    // correction added to the infeed those jobs were bent with.
    static QString experienceTipOf(const QString &proposal)
    {
        // The tooltip expected both on the label under the main window and on the sketch, for a
        // given proposal line.
        return "Gezählte Aufträge: gleiche Maschine und Rolle, Material ±5 %, Radius ±10 %\n"
               "Mit dieser Korrektur: "
            + proposal
            + "\nDie Korrektur gilt der Zustellung, mit der diese Teile gebogen wurden: der eingestellten, wo das "
              "Auftragsbuch sie kennt, sonst der direkten.";
    }

    void experience_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("proposal");
        // clang-format off
        for (const Backend b : kBackends) {
            newRow(b, "three like measurements") << "40" << "400" << "80" << "1000" << "Erfahrung: 3 Messungen, Korrektur im Mittel +1,2 mm (zuletzt +1,4 mm am 12.12.2026)" << "Direkte Zustellung im Mittel 13,53 + 1,2 = 14,73 mm";
            // 42 and 40 lie within 5 % of each other, 42 and 38 do not, so the 02.11 and 01.12
            // jobs count: corrections 1 and 1,2 give 1,1, direct infeeds 13,4 and 13,2 give 13,3,
            // and 13,3 + 1,1 = 14,4.
            newRow(b, "material 5 % off still counts, 6 % not") << "42" << "400" << "80" << "1000" << "Erfahrung: 2 Messungen, Korrektur im Mittel +1,1 mm (zuletzt +1,2 mm am 01.12.2026)" << "Direkte Zustellung im Mittel 13,3 + 1,1 = 14,4 mm";
            // 1150 is within 10 % of 1080 but 13 % above 1000 and more above 950, so only the
            // 01.12 job counts: correction 1,2 on a direct infeed of 13,2.
            newRow(b, "radius 10 % off: only the job bent for 1080") << "40" << "400" << "80" << "1150" << "Erfahrung: 1 Messung, Korrektur im Mittel +1,2 mm (zuletzt +1,2 mm am 01.12.2026)" << "Direkte Zustellung im Mittel 13,2 + 1,2 = 14,4 mm";
            // Machine 600 with roll 100 has one measurement, 05.12; the 10.12 print there has no
            // correction and does not count.
            newRow(b, "negative correction") << "60,3" << "600" << "100" << "1000" << "Erfahrung: 1 Messung, Korrektur im Mittel -0,8 mm (zuletzt -0,8 mm am 05.12.2026)" << "Direkte Zustellung im Mittel 20,5 - 0,8 = 19,7 mm";
            // No like job: the line is empty, and the label and sketch carry no tooltip.
            newRow(b, "other roll: nothing") << "40" << "400" << "100" << "1000" << "" << "";
            newRow(b, "other machine: nothing") << "40" << "500" << "80" << "1000" << "" << "";
        }
        // clang-format on
    }
    void experience()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(writeFixture());
        QFETCH(QString, material);
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, line);
        QFETCH(QString, proposal);
        QLabel *shown = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(shown);
        auto *sketch = f.eingang().findChild<QWidget *>("Skizze");
        QVERIFY(sketch);
        f.fillMasterData(material, machine, roll);
        // Kept to show that the run wrote a new infeed into "txtdz", so the line compared belongs
        // to this run.
        const QString before = f.main("txtdz")->text();
        QVERIFY(f.runInfeed(radius));
        // The line is read only after waitForIdle, so the journal has done what the infeed run
        // handed it.
        f.program().journal().waitForIdle();
        QCOMPARE(shown->text(), line);
        // Under the main window, or on the sketch where the sketch is shown.
        QCOMPARE(shown->isVisible(), !line.isEmpty() && !sketch->isVisible());
        QVERIFY(f.main("txtdz")->text() != before);
        const QString tip = line.isEmpty() ? QString() : experienceTipOf(proposal);
        QCOMPARE(shown->toolTip(), tip);
        QCOMPARE(sketch->toolTip(), tip);
    }

    // The like jobs' correction belongs to the infeed the parts were bent
    // with: bent at 13,7, 14,4 and 14,5 mm where the program computed 13,4,
    // the correction is added to what was set, not to the 13,4 computed now.
    // Entries that knew no infeed set give their direct infeed.
    void experienceCorrectsTheInfeedSet_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QStringList>("set");
        QTest::addColumn<QString>("proposal");
        // clang-format off
        for (const Backend b : kBackends) {
            // The set infeeds average (13,7 + 14,4 + 14,5) / 3 = 14,2 and the corrections 0,3, 0,1
            // and 0,2 average 0,2, so the proposal is 14,2 + 0,2 = 14,4.
            newRow(b, "parts bent at 13,7, 14,4 and 14,5") << QStringList{"13,7", "14,4", "14,5"} << "eingestellte Zustellung im Mittel 14,2 + 0,2 = 14,4 mm";
            // The third entry has no infeed set, so its direct 13,4 stands in: (13,7 + 14,4 +
            // 13,4) / 3 = 13,83, plus 0,2 gives 14,03, and the words name both kinds.
            newRow(b, "one without the infeed set") << QStringList{"13,7", "14,4", ""} << "eingestellte bzw. direkte Zustellung im Mittel 13,83 + 0,2 = 14,03 mm";
        }
        // clang-format on
    }
    void experienceCorrectsTheInfeedSet()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QStringList, set);
        QFETCH(QString, proposal);
        // One correction per day from 01.12 to 03.12; the last, 0,2 on 03.12, is what the line
        // calls "zuletzt".
        const QStringList corrections{"0,3", "0,1", "0,2"};
        {
            // Closed at the block's end, before the program reads the journal for the experience.
            journal::JournalStore store;
            // "0%1" with i + 1 makes the days 01, 02 and 03.
            for (int i = 0; i < set.size(); ++i)
                QVERIFY2(store.append(entry(QString("2026-12-0%1T08:00:00+01:00").arg(i + 1), Kind::Messung, "",
                                            {{Q::Material, "40"},
                                             {Q::ShaftDistance, "400"},
                                             {Q::RollRadius, "80"},
                                             {Q::DesiredRadius, "1000"},
                                             {Q::DirectInfeed, "13,4"},
                                             {Q::InfeedSet, set.at(i)},
                                             {Q::Reading, "11"},
                                             {Q::RadiusReached, "1010"},
                                             {Q::Correction, corrections.at(i)}}),
                                      {",", "."}),
                         qPrintable(store.problem()));
        }
        QLabel *shown = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(shown);
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.runInfeed("1000"));
        // 13,4 computed now equals every entry's direct infeed, so a proposal of 14,4 can only
        // come from the infeeds set.
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
        f.program().journal().waitForIdle();
        QCOMPARE(shown->text(),
                 QString("Erfahrung: 3 Messungen, Korrektur im Mittel +0,2 mm (zuletzt +0,2 mm am 03.12.2026)"));
        QCOMPARE(shown->toolTip(), experienceTipOf(proposal));
    }

    // Readings that cannot be of the part (no radius, a radius of 0 or
    // below, a correction of thousands of mm) and readings the operator
    // confirmed against doubt stay out of the like jobs' experience: with
    // one of them beside three good ones the line is the good ones'.
    void experienceLeavesOutDoubtfulReadings_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("correction");
        QTest::addColumn<QString>("confirmed");
        // clang-format off
        for (const Backend b : kBackends) {
            // Each row's reading goes in as the 02.12 entry, between three good ones reaching
            // 1010, 1020 and 1005 with corrections 0,2, 0,4 and 0,3.
            newRow(b, "no radius") << "" << "5" << "";
            newRow(b, "radius 0") << "0" << "5" << "";
            newRow(b, "radius below zero") << "-22451,95" << "32084,5" << "";
            newRow(b, "correction of thousands") << "500000048,05" << "-3332,5" << "";
            // Radius and correction alone would pass; only the operator's "ja" confirming against
            // doubt keeps this one out.
            newRow(b, "confirmed against doubt") << "9310" << "-5" << "ja";
        }
        // clang-format on
    }
    void experienceLeavesOutDoubtfulReadings()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(QString, radius);
        QFETCH(QString, correction);
        QFETCH(QString, confirmed);
        {
            journal::JournalStore store;
            // Entries alike but for the day, the radius reached, the correction and the
            // confirmation; all share the infeed set 13,7.
            const auto like = [](const QString &day, const QString &reached, const QString &corr, const QString &sure) {
                return entry("2026-12-" + day + "T08:00:00+01:00", Kind::Messung, "",
                             {{Q::Material, "40"},
                              {Q::ShaftDistance, "400"},
                              {Q::RollRadius, "80"},
                              {Q::DesiredRadius, "1000"},
                              {Q::DirectInfeed, "13,4"},
                              {Q::InfeedSet, "13,7"},
                              {Q::Reading, "11"},
                              {Q::RadiusReached, reached},
                              {Q::Correction, corr},
                              {Q::ReadingConfirmed, sure}});
            };
            // The good ones average (0,2 + 0,4 + 0,3) / 3 = 0,3, and the newest, 04.12, has 0,3;
            // the doubtful one counted would make four measurements.
            for (const journal::Entry &e : {like("01", "1010", "0,2", ""), like("02", radius, correction, confirmed),
                                            like("03", "1020", "0,4", ""), like("04", "1005", "0,3", "")})
                QVERIFY2(store.append(e, {",", "."}), qPrintable(store.problem()));
        }
        QLabel *shown = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(shown);
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.runInfeed("1000"));
        f.program().journal().waitForIdle();
        QCOMPARE(shown->text(),
                 QString("Erfahrung: 3 Messungen, Korrektur im Mittel +0,3 mm (zuletzt +0,3 mm am 04.12.2026)"));
        // 13,7 + 0,3 comes to 14 and is written without decimals.
        QCOMPARE(shown->toolTip(), experienceTipOf("eingestellte Zustellung im Mittel 13,7 + 0,3 = 14 mm"));
    }

    // A mistyped reading: marked, it stays, struck through, is exported with
    // its mark and no longer counts for the experience; its values stay.
    void markInvalid_data() { tablefiles::backendRows(); }
    void markInvalid()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(writeFixture());
        // Read before the window opens, to compare every column of every row after the mark.
        const QList<QVariantMap> before = readEntries();
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTableView *table = w->ui.eintraege;
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        // Row 0 is the newest entry, the 12.12 measurement with the reading 10,5.
        QWidget *view = openEntry(w, 0);
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->findChild<QLabel *>("zeit")->text(), QString("12.12.2026, 11:20 Uhr"));
        QCOMPARE(view->findChild<QLabel *>("messwert")->text(), QString("10,5"));
        QCOMPARE(view->findChild<QLabel *>("ungueltig")->text(), QString("nein"));
        auto *mark = view->findChild<QPushButton *>("markieren");
        // Disabled while no reason is typed; typing one enables it.
        QVERIFY(mark && !mark->isEnabled());
        QVERIFY(f.typeOver(view->findChild<QLineEdit *>("grund"), "Messwert vertippt"));
        QVERIFY(mark->isEnabled());
        // Answered "ja", so the mark is made.
        QCOMPARE(markAnswering(view, "Messwert vertippt", "ja"),
                 QString("Als ungültig markieren | Eintrag vom 12.12.2026, 11:20 Uhr als ungültig markieren? Das lässt "
                         "sich nicht zurücknehmen."));
        // The reason replaces "nein", and the button stays disabled, since an entry is marked only
        // once.
        QTRY_COMPARE(view->findChild<QLabel *>("ungueltig")->text(), QString("Messwert vertippt"));
        QVERIFY(!mark->isEnabled());

        // The marked entry stays in the table: still six rows, the first struck through and the
        // second not.
        QCOMPARE(table->model()->rowCount(), 6);
        QTRY_VERIFY(table->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!table->model()->index(1, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QCOMPARE(table->model()->index(0, journal::JournalModel::kInvalidColumn).data().toString(),
                 QString("Messwert vertippt"));

        // readEntries is oldest first, so the newest entry's mark is on the last row; every other
        // column of every row must be as it was.
        const QList<QVariantMap> after = readEntries();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QVariantMap recorded = after.at(i);
            recorded.remove("grund");
            QVariantMap was = before.at(i);
            was.remove("grund");
            QCOMPARE(recorded, was);
        }
        QCOMPARE(after.last()["grund"].toString(), QString("Messwert vertippt"));

        // The journal itself refuses to change or delete an entry.
        QVERIFY(!tamper("UPDATE auftragsbuch SET korrektur = 0"));
        QVERIFY(!tamper("DELETE FROM auftragsbuch"));
        QVERIFY(!tamper("UPDATE ungueltig SET grund = 'x'"));
        QVERIFY(!tamper("DELETE FROM ungueltig"));
        // TRUNCATE is tried on the server only; SQLite has no TRUNCATE statement.
        if (backend == Backend::Server) {
            QVERIFY(!tamper("TRUNCATE auftragsbuch CASCADE"));
            QVERIFY(!tamper("TRUNCATE ungueltig"));
        }
        // The refused statements changed nothing, the marks included.
        QCOMPARE(readEntries(), after);

        // With the 12.12 reading marked, material 40 at radius 1000 counts only the 02.11 and
        // 01.12 measurements: corrections 1 and 1,2, mean 1,1, latest 1,2.
        f.fillMasterData("40", "400", "80");
        QVERIFY(f.runInfeed("1000"));
        f.program().journal().waitForIdle();
        QCOMPARE(f.eingang().findChild<QLabel *>("erfahrung")->text(),
                 QString("Erfahrung: 2 Messungen, Korrektur im Mittel +1,1 mm (zuletzt +1,2 mm am 01.12.2026)"));
    }

    // A journal of more than two pages of the window's reads: every entry
    // shows once, in its place, whether the window is read from the top
    // down or from the end (Ctrl+End) up, so the pages join without a gap
    // or an entry twice.
    void pagesJoinWithoutAGap_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("fromTheEnd");
        for (const Backend b : kBackends) {
            newRow(b, "read from the top") << false;
            newRow(b, "read from the end") << true;
        }
    }
    void pagesJoinWithoutAGap()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(bool, fromTheEnd);
        // 450 entries span more than two of the window's pages.
        constexpr int kEntries = 450;
        {
            journal::JournalStore store;
            // All entries share one time, so row r showing "A-(450 − r)" rests on the order of
            // writing alone.
            for (int i = 1; i <= kEntries; ++i)
                QVERIFY(store.append(entry("2026-12-01T09:00:00+01:00", Kind::Druck, QString("A-%1").arg(i), {}),
                                     {",", "."}));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries));
        QTableView *table = w->ui.eintraege;
        QAbstractItemModel *m = table->model();
        if (fromTheEnd) {
            table->setFocus();
            // Ctrl+End jumps to the last row; the check waits until that row, the oldest entry
            // "A-1", has its text.
            QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
            QTRY_COMPARE(m->index(kEntries - 1, journal::JournalModel::OrderColumn).data().toString(), QString("A-1"));
        }
        // Newest first: the row r shows the entry written as number
        // kEntries - r.
        for (int step = 0; step < kEntries; ++step) {
            // Read from the end, rows go from 449 down to 0, so the last page is the one loaded
            // first.
            const int r = fromTheEnd ? kEntries - 1 - step : step;
            const QModelIndex at = m->index(r, journal::JournalModel::OrderColumn);
            // An empty text means the row's page has not arrived yet, so each row is waited for
            // before its text is compared.
            QTRY_VERIFY(!at.data().toString().isEmpty());
            QCOMPARE(at.data().toString(), QString("A-%1").arg(kEntries - r));
        }
    }

    // The window's date filter and the experience find their entries through
    // an index, also in a journal made before the indexes were: the journal
    // opened for writing makes them.
    void filtersAreIndexed_data() { tablefiles::backendRows(); }
    void filtersAreIndexed()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(writeFixture());
        // Dropped past the program, leaving a journal as it was before the indexes existed.
        QVERIFY(tamper("DROP INDEX auftragsbuch_zeit"));
        QVERIFY(tamper("DROP INDEX auftragsbuch_erfahrung"));
        {
            // Only opening a store is needed for the indexes to be made again.
            journal::JournalStore store;
            QVERIFY(store.isOpen());
        }
        // Each back end lists its indexes in its own catalogue: pg_indexes on the server,
        // sqlite_master in the file.
        const QString indexes = backend == Backend::Server
            ? "SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'auftragsbuch' ORDER BY indexname"
            : "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'auftragsbuch' ORDER BY name";
        QMap<QString, QString> found;
        // Quotes are removed, so a definition that quotes its column names still contains the
        // plain "(zeit)".
        const auto read = [&](QSqlQuery &q) {
            if (q.exec(indexes))
                while (q.next())
                    found.insert(q.value(0).toString(), q.value(1).toString().remove('"'));
        };
        if (backend == Backend::Server) {
            kalmero::ServerConnection server(kalmero::parseServerSetting(tablefiles::serverSetting()));
            QSqlQuery q(server.database());
            read(q);
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "indexes");
                db.setDatabaseName(kFile);
                QVERIFY(db.open());
                QSqlQuery q(db);
                read(q);
            }
            QSqlDatabase::removeDatabase("indexes");
        }
        // The columns are checked by a contains test, in the order given; the rest of each
        // definition's wording differs by back end.
        QVERIFY2(found.value("auftragsbuch_zeit").contains("(zeit)"), qPrintable(found.value("auftragsbuch_zeit")));
        QVERIFY2(found.value("auftragsbuch_erfahrung").contains("(abstand, rolle, material, radius)"),
                 qPrintable(found.value("auftragsbuch_erfahrung")));
    }

    // The export, read back by Python's csv module: every value as the
    // journal holds it.
    void exportReadBack_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        for (const Backend b : kBackends) {
            newRow(b, "all entries") << "alle" << 6;
            newRow(b, "the entries shown: printed sheets") << "Druck" << 2;
        }
    }
    void exportReadBack()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QVERIFY(writeFixture());
        QFETCH(QString, kind);
        QFETCH(int, rows);
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        {
            journal::JournalStore store;
            // Entry 1 is the oldest, the 02.11 measurement, so the reason column has a value among
            // all entries and none among the prints.
            QVERIFY(store.markInvalid(1, "Brücke verrutscht", QDateTime::currentDateTime()));
        }
        // "Druck" leaves the two prints; the export writes the entries the window shows.
        w->ui.art->setCurrentText(kind);
        const QString csv = QDir(f.workingDirectory()).filePath("export.csv");
        QVERIFY(exported(w, csv));

        QFile raw(csv);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The file starts with the UTF-8 byte-order mark, which the "utf-8-sig" reading skips.
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));

        QProcess python;
        python.start("python3",
                     {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                      csv});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray table = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        // One title row plus one row per entry exported.
        QCOMPARE(table.size(), rows + 1);
        const QJsonArray titles = table.at(0).toArray();
        QCOMPARE(titles.at(0).toString(), QString("Zeit"));
        // After the quantities come the mark and then the ISO time.
        QCOMPARE(titles.at(titles.size() - 2).toString(), QString("Ungültig"));
        QCOMPARE(titles.last().toString(), QString("Zeit ISO"));

        // The journal as an independent reader sees it, newest first.
        QList<QVariantMap> entries = readEntries();
        // readEntries is oldest first and the export newest first, so the list is reversed before
        // rows are compared one by one.
        std::reverse(entries.begin(), entries.end());
        // The same kind filter the window applies, so both lists hold the same entries.
        if (kind != "alle")
            entries.removeIf([&](const QVariantMap &e) { return e["art"].toString() != kind; });
        QCOMPARE(entries.size(), rows);
        const QLocale german(QLocale::German);
        for (int i = 0; i < rows; ++i) {
            const QJsonArray line = table.at(i + 1).toArray();
            const QVariantMap &e = entries.at(i);
            QCOMPARE(line.size(), titles.size());
            // The fixture's times are the local time of the test (Europe/Berlin
            // in winter): the date column is the ISO time's digits rearranged.
            const QString iso = e["zeit"].toString();
            // For "2026-11-02T07:15:00+01:00" the parts give "02" + "." + "11" + "." + "2026" + "
            // " + "07:15:00", that is "02.11.2026 07:15:00".
            QCOMPARE(line.at(0).toString(),
                     iso.mid(8, 2) + "." + iso.mid(5, 2) + "." + iso.left(4) + " " + iso.mid(11, 8));
            QCOMPARE(line.last().toString(), iso);
            QCOMPARE(line.at(1).toString(), e["art"].toString());
            QCOMPARE(line.at(2).toString(), e["auftrag"].toString());
            // Quantity q lies in CSV column 3 + q, after time, kind and order.
            for (int q = 0; q < journal::kQuantityCount; ++q) {
                const QString column = journal::quantityColumn(Q(q)).column;
                const QString cell = line.at(3 + q).toString();
                // A null numeric column means the value was no number, like the radius "abc"; the
                // export then writes the text as it was typed.
                if (e[column].isNull()) {
                    QCOMPARE(cell, e[column + "_text"].toString());
                } else {
                    bool ok = false;
                    // A number must read back as the same value in German notation and contain no
                    // point, so neither an English decimal point nor a thousands separator slips
                    // in.
                    QCOMPARE(german.toDouble(cell, &ok), e[column].toDouble());
                    QVERIFY2(ok && !cell.contains('.'), qPrintable(cell));
                }
            }
            QCOMPARE(line.at(line.size() - 2).toString(), e["grund"].toString());
        }
    }

    // Text cells a spreadsheet would run as a formula are exported as text,
    // numbers the program writes stay numbers, and a lone line break is
    // quoted. The entry holds the value at one place and nothing else.
    void exportGuardsTexts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("readBack");
        // clang-format off
        QTest::newRow("order, a lone line feed")          << "order"      << "Zeile 1\nZeile 2" << "\"Zeile 1\nZeile 2\"" << "Zeile 1\nZeile 2";
        QTest::newRow("order, a lone carriage return")    << "order"      << "Zeile 1\rZeile 2" << "\"Zeile 1\rZeile 2\"" << "Zeile 1\rZeile 2";
        // A formula gets a leading apostrophe, and the field is quoted with its inner quotes
        // doubled; field is the raw text expected in the file, readBack what the csv reader
        // returns.
        QTest::newRow("order, =")                         << "order"      << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\"" << "'=HYPERLINK(\"http://x\")";
        QTest::newRow("order, +")                         << "order"      << "+49 170 1234"     << "\"'+49 170 1234\""     << "'+49 170 1234";
        QTest::newRow("order, -")                         << "order"      << "-2+3"             << "\"'-2+3\""             << "'-2+3";
        QTest::newRow("order, @")                         << "order"      << "@SUMME(1)"        << "\"'@SUMME(1)\""        << "'@SUMME(1)";
        QTest::newRow("order, tab")                       << "order"      << "\t=1"             << "\"'\t=1\""             << "'\t=1";
        QTest::newRow("order, carriage return")           << "order"      << "\r=1"             << "\"'\r=1\""             << "'\r=1";
        // A dash inside the text, not at its start, leaves it unchanged and unquoted.
        QTest::newRow("order, a dash inside")             << "order"      << "K-17=A"           << "K-17=A"                << "K-17=A";
        QTest::newRow("reading typed as text")            << "reading"    << "=1+1"             << "\"'=1+1\""             << "'=1+1";
        // A negative number the program wrote stays a number: no apostrophe and no quotes.
        QTest::newRow("reading, a negative number")       << "reading"    << "-1,2"             << "-1,2"                  << "-1,2";
        QTest::newRow("correction, a negative number")    << "correction" << "-0,8"             << "-0,8"                  << "-0,8";
        QTest::newRow("reason marked, a formula")         << "reason"     << "=1+1"             << "\"'=1+1\""             << "'=1+1";
        QTest::newRow("reason marked, a lone line feed")  << "reason"     << "vertippt\nneu"    << "\"vertippt\nneu\""     << "vertippt\nneu";
        // clang-format on
    }
    void exportGuardsTexts()
    {
        QFETCH(QString, where);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QString, readBack);
        // The fixture holds six entries, so the one added here is entry 7: the newest, first after
        // the titles, and the id markInvalid takes.
        QVERIFY(writeFixture());
        const QString time = "2026-12-13T08:00:00+01:00";
        QList<QPair<Q, QString>> values;
        if (where == "reading")
            values << qMakePair(Q::Reading, value);
        if (where == "correction")
            values << qMakePair(Q::Correction, value);
        {
            journal::JournalStore store;
            // The order holds the value only for "order"; otherwise the entry has no order at all.
            QVERIFY(store.append(entry(time, Kind::Druck, where == "order" ? value : QString(), values), {",", "."}));
            if (where == "reason")
                QVERIFY(store.markInvalid(7, value, QDateTime::currentDateTime()));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString csv = QDir(f.workingDirectory()).filePath("export.csv");
        QVERIFY(exported(w, csv));

        // The raw line expected: German time with seconds, kind, order, each quantity, reason and
        // ISO time, empty wherever the entry holds nothing.
        QStringList expected{"13.12.2026 08:00:00", "Druck", where == "order" ? field : ""};
        for (int q = 0; q < journal::kQuantityCount; ++q)
            expected << ((Q(q) == Q::Reading && where == "reading") || (Q(q) == Q::Correction && where == "correction")
                             ? field
                             : "");
        expected << (where == "reason" ? field : "") << time;
        // Splitting on "\r\n" only keeps a quoted lone "\n" or "\r" inside its record, so
        // lines.at(1) is the whole first entry.
        const QStringList lines = QString::fromUtf8(bytes(csv)).split("\r\n");
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(1), expected.join(';'));

        const QJsonArray table = readCsv(csv);
        // The title row and seven entries.
        QCOMPARE(table.size(), 8);
        const QJsonArray cells = table.at(1).toArray();
        QCOMPARE(cells.size(), expected.size());
        // The value's column is 2 for the order, 3 plus the quantity for a reading or correction,
        // and second to last for the reason.
        const int column = where == "order" ? 2
            : where == "reading"            ? 3 + int(Q::Reading)
            : where == "correction"         ? 3 + int(Q::Correction)
                                            : int(cells.size()) - 2;
        QCOMPARE(cells.at(column).toString(), readBack);
    }

    // A disk that takes no more in the middle of the export: the earlier
    // export stays whole, nothing half-written is left, and the window says
    // why. The kernel refuses the write past a file size limit as it does
    // on a full disk; the limit falls into the last part of the file, the
    // part a buffered writer writes only as it closes.
    void exportOntoAFullDisk_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<int>("cut");
        // clang-format off
        QTest::newRow("over an earlier export, the last part refused")   << true  << 100;
        QTest::newRow("over an earlier export, a middle part refused")   << true  << 9000;
        QTest::newRow("a new file, the last part refused")               << false << 100;
        // clang-format on
    }
    void exportOntoAFullDisk()
    {
        QFETCH(bool, earlier);
        QFETCH(int, cut);
        QVERIFY(writeFixture());
        {
            journal::JournalStore store;
            // An order of 50000 "x" makes the file large enough that the limit can fall in its
            // middle (cut 9000) as well as near its end (cut 100).
            QVERIFY(store.append(entry("2026-12-13T08:00:00+01:00", Kind::Druck, QString(50000, 'x'), {}), {",", "."}));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString csv = QDir(f.workingDirectory()).filePath("auftragsbuch.csv");
        // Exported without a limit: the whole file, the bytes every later result is compared with.
        QVERIFY(exported(w, csv));
        const QByteArray whole = bytes(csv);
        QVERIFY(whole.size() > 50000);
        // Without an earlier export the file is removed, so the refused export must leave no file.
        if (!earlier)
            QVERIFY(QFile::remove(csv));

        struct rlimit before = {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Past the file size limit the kernel sends SIGXFSZ, whose default ends the process; with
        // the signal ignored the write fails with an error instead. The old handler is kept to put
        // back.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        // The limit is the whole file's size less cut bytes, so writing is refused 100 or 9000
        // bytes before the end.
        limited.rlim_cur = rlim_t(whole.size() - cut);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = exported(w, csv);
        // Limit and handler are restored right after the export, before any check can leave the
        // test with them still set.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);

        QVERIFY(!written);
        // An earlier file keeps its exact bytes; with none, there is still no file.
        QCOMPARE(bytes(csv), earlier ? whole : QByteArray("<none>"));
        QCOMPARE(hiddenLeftovers(), QStringList());
        QVERIFY(w->ui.lbmeldung->isVisible());
        QCOMPARE(w->ui.lbmeldung->text(),
                 QString("Die Datei kann nicht geschrieben werden (die Datei wird zu groß für den Datenträger)")
                     + (earlier ? "; die frühere Datei bleibt unverändert." : "."));
        // Room again: the export is written whole.
        QVERIFY(exported(w, csv));
        // Byte for byte the same as the first export.
        QCOMPARE(bytes(csv), whole);
    }

    // A name that is no file for the export is named for what it is.
    void exportOntoAFolder()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString folder = QDir(f.workingDirectory()).filePath("ablage");
        // The folder has a subfolder, so an export that replaced the folder would show as "alt"
        // gone.
        QVERIFY(QDir().mkpath(folder + "/alt"));
        QVERIFY(!exported(w, folder));
        QCOMPARE(w->ui.lbmeldung->text(),
                 QString("Die Datei kann nicht geschrieben werden (das ist ein Ordner, keine Datei)."));
        // The folder and its content are untouched.
        QVERIFY(QFileInfo(folder + "/alt").isDir());
        QCOMPARE(hiddenLeftovers(), QStringList());
    }

    // The window grows and shrinks; the table takes the room, the count,
    // the line and the buttons keep to the bottom, and the next time it
    // opens at the size and place it was left at.
    void resizableAndRemembered()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        // At 980 × 620 the table starts at (10, 72) and leaves 10 px at each side and 100 px
        // below: 980 − 20 = 960 and 620 − 72 − 100 = 448.
        QCOMPARE(w->size(), QSize(980, 620));
        QVERIFY(w->minimumSize() != w->maximumSize());
        QCOMPARE(w->ui.eintraege->geometry(), QRect(10, 72, 960, 448));
        const QRect left(60, 40, 1200, 720);
        w->setGeometry(left);
        QTRY_COMPARE(w->size(), left.size());
        // At 1200 × 720 the same margins give 1200 − 20 = 1180 and 720 − 72 − 100 = 548.
        QCOMPARE(w->ui.eintraege->geometry(), QRect(10, 72, 1180, 548));
        // The count sits 92 px above the bottom; the line ends at 658 + 52 = 710 and Schließen at
        // 1074 + 116 = 1190, both 10 px from the bottom and right edges.
        QCOMPARE(w->ui.anzahl->geometry().topLeft(), QPoint(10, 628));
        QCOMPARE(w->ui.lbmeldung->geometry(), QRect(10, 658, 920, 52));
        QCOMPARE(w->ui.exportieren->geometry(), QRect(944, 640, 120, 40));
        QCOMPARE(w->ui.schliessen->geometry(), QRect(1074, 640, 116, 40));
        QVERIFY(f.click(Window::Auftragsbuch, "schliessen"));
        QVERIFY(!f.window(Window::Auftragsbuch));
        // The key the place is kept under; cleanup removes its group again.
        QVERIFY(QSettings(kalmero::settingsFile(), QSettings::IniFormat).contains("Auftragsbuch/Fenster"));

        w = openWindow();
        QVERIFY(w);
        // Reopened at the exact geometry it was left at.
        QCOMPARE(w->geometry(), left);
        QCOMPARE(w->ui.eintraege->geometry(), QRect(10, 72, 1180, 548));
    }

    // Time and kind, then what a foreman looks for, all in sight in the
    // window as it opens; the rest after them.
    void columnsThatMatterFirst()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QHeaderView *header = w->ui.eintraege->horizontalHeader();
        QStringList shown;
        // logicalIndex maps a visual position to the model's column, so the titles come in the
        // order the operator sees them.
        for (int at = 0; at < header->count(); ++at)
            shown << journal::JournalModel::columnTitle(header->logicalIndex(at));
        QCOMPARE(shown.mid(0, 11),
                 QStringList({"Zeit", "Art", "Biegeradius mm", "Direkte Zustellung mm", "Schrittweise Zustellung mm",
                              "Messwert mm", "Messwert nach Abzug mm", "Erreichter Radius mm", "Korrektur mm",
                              "Ungültig", "Auftrag"}));
        // Every column of the model appears in the header.
        QCOMPARE(shown.size(), journal::JournalModel::kInvalidColumn + 1);
        const int mark = journal::JournalModel::kInvalidColumn;
        // The right edge of "Ungültig" lies within the viewport as the window opens, so it is in
        // sight without scrolling.
        QVERIFY2(header->sectionViewportPosition(mark) + header->sectionSize(mark) <= header->viewport()->width(),
                 qPrintable(QString::number(header->sectionViewportPosition(mark) + header->sectionSize(mark))));
        // The values stand under their titles.
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::FirstValueColumn + int(Q::Correction)).value(0),
                     QString("1,4"));
    }

    // A click on a title sorts the whole journal by that column, a second
    // click the other way; entries with the same value in the order they
    // were written, entries without a value last. The journal holds more
    // than two of the window's pages, so a sort of the page at hand alone
    // would show.
    void headerClickSorts_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("column");
        for (const Backend b : kBackends) {
            newRow(b, "Korrektur") << journal::JournalModel::FirstValueColumn + int(Q::Correction);
            newRow(b, "Art") << int(journal::JournalModel::KindColumn);
            newRow(b, "Zeit") << int(journal::JournalModel::TimeColumn);
        }
    }
    void headerClickSorts()
    {
        KALMERO_FETCH_BACKEND_WITH(journaltest::useJournalBackend);
        QFETCH(int, column);
        constexpr int kEntries = 450;
        // Entry i: its kind, and its correction (none for every tenth).
        struct Written
        {
            int id;
            QString kind;
            std::optional<double> correction;
        };
        QList<Written> written;
        {
            journal::JournalStore store;
            for (int i = 1; i <= kEntries; ++i) {
                // Every third entry is a print, the others measurements.
                const Kind kind = i % 3 == 0 ? Kind::Druck : Kind::Messung;
                std::optional<double> correction;
                // i = 1 gives (37 % 23 − 11) / 2 = (14 − 11) / 2 = 1,5, and i = 2 gives (74 % 23 −
                // 11) / 2 = (5 − 11) / 2 = −3. Values run from −5,5 to 5,5 in halves, so many
                // entries share one and the ties test the order of writing.
                if (i % 10 != 0)
                    correction = ((i * 37) % 23 - 11) / 2.0;
                // Written in the default locale's notation, as a typed number reaches the journal.
                const QString text = correction ? QLocale().toString(*correction) : QString();
                QVERIFY(store.append(
                    entry("2026-12-01T09:00:00+01:00", kind, QString("A-%1").arg(i), {{Q::Correction, text}}),
                    {",", "."}));
                // kindName gives the texts the kind column sorts by.
                written << Written{i, journal::kindName(kind), correction};
            }
        }
        // The order expected, worked out here: by the value, ties by the
        // order of writing, in the one direction or the other.
        const auto expected = [&](Qt::SortOrder order) {
            QList<Written> rows = written;
            const bool up = order == Qt::AscendingOrder;
            std::sort(rows.begin(), rows.end(), [&](const Written &a, const Written &b) {
                // For the kind column only the names decide, then the id.
                if (column == journal::JournalModel::KindColumn && a.kind != b.kind)
                    return up ? a.kind < b.kind : a.kind > b.kind;
                if (column != journal::JournalModel::KindColumn && column != journal::JournalModel::TimeColumn) {
                    // Entries without a correction go last in either direction, since this check
                    // comes before the direction is looked at.
                    if (a.correction.has_value() != b.correction.has_value())
                        return a.correction.has_value();
                    if (a.correction && *a.correction != *b.correction)
                        return up ? *a.correction < *b.correction : *a.correction > *b.correction;
                }
                // Ties, and the whole time column since all entries share one time, fall back to
                // the id: ascending oldest first, descending newest first.
                return up ? a.id < b.id : a.id > b.id;
            });
            QStringList orders;
            for (const Written &r : rows)
                orders << QString("A-%1").arg(r.id);
            return orders;
        };
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries));
        QHeaderView *header = w->ui.eintraege->horizontalHeader();
        QAbstractItemModel *m = w->ui.eintraege->model();
        QList<Qt::SortOrder> orders;
        for (int click = 0; click < 2; ++click) {
            // The click lands in the middle of the column's section, on the header's viewport.
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                     header->height() / 2));
            // Each click's direction is read from the header, not assumed, so the expected order
            // holds whichever way the first click sorts.
            QCOMPARE(header->sortIndicatorSection(), column);
            orders << header->sortIndicatorOrder();
            const QStringList want = expected(orders.last());
            for (int r = 0; r < kEntries; ++r) {
                const QModelIndex at = m->index(r, journal::JournalModel::OrderColumn);
                // Waits for the row's page before comparing its order.
                QTRY_VERIFY(!at.data().toString().isEmpty());
                QVERIFY2(at.data().toString() == want.at(r),
                         qPrintable(QString("row %1: %2, not %3").arg(r).arg(at.data().toString(), want.at(r))));
            }
        }
        // The second click turned the order round.
        QVERIFY(orders.at(0) != orders.at(1));
        // The export follows the order the window shows.
        const QString csv = QDir(f.workingDirectory()).filePath("sortiert.csv");
        QVERIFY(exported(w, csv));
        const QJsonArray table = readCsv(csv);
        QCOMPARE(table.size(), kEntries + 1);
        QStringList exported;
        // Each CSV row's cell at the index of the model's order column, compared with the order of
        // the last sort.
        for (int r = 1; r < table.size(); ++r)
            exported << table.at(r).toArray().at(journal::JournalModel::OrderColumn).toString();
        QCOMPARE(exported, expected(orders.last()));
    }

    // The entry window at 1280 × 800: the time in the time of this computer,
    // in German, and the window whole on the screen, its reason and buttons
    // in sight, wherever the journal stands.
    void entryWindowOnTheScreen()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        // The place checks need this exact screen size.
        QCOMPARE(screen->geometry(), QRect(0, 0, 1280, 800));
        QVERIFY(writeFixture());
        {
            journal::JournalStore store;
            // Written where the clock runs on UTC: 09:00 here.
            QVERIFY(store.append(entry("2026-12-13T08:00:00+00:00", Kind::Druck, "UTC", {}), {",", "."}));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        // Moved to the bottom of the 800 px screen, so an entry window opened over it would run
        // off the screen unless placed to fit.
        w->move(300, 800 - w->height());
        // The UTC entry is the newest and takes row 0.
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::OrderColumn).value(0), QString("UTC"));
        QWidget *view = openEntry(w, 0);
        QVERIFY(view);
        QCOMPARE(view->findChild<QLabel *>("zeit")->text(), QString("13.12.2026, 09:00 Uhr"));
        QVERIFY2(screen->availableGeometry().contains(view->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(view->frameGeometry().x())
                                .arg(view->frameGeometry().y())
                                .arg(view->frameGeometry().width())
                                .arg(view->frameGeometry().height())));
        for (const char *name : {"grund", "markieren", "schliessen"}) {
            auto *control = view->findChild<QWidget *>(name);
            QVERIFY(control && control->isVisible());
            // Each control lies wholly inside the entry window's rectangle.
            QVERIFY(view->rect().contains(QRect(control->mapTo(view, QPoint(0, 0)), control->size())));
        }
        // Row 1 is the 12.12 measurement, which has no order, hence the empty text.
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::OrderColumn).value(1), QString(""));
        QCOMPARE(openEntry(w, 1)->findChild<QLabel *>("zeit")->text(), QString("12.12.2026, 11:20 Uhr"));
    }

    // A mark cannot be taken back, so it is asked for once; only "Ja" marks.
    void markOnlyWhenConfirmed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("marked");
        // clang-format off
        QTest::newRow("Nein: nothing marked") << "nein" << false;
        QTest::newRow("Ja: marked")           << "ja"   << true;
        // clang-format on
    }
    void markOnlyWhenConfirmed()
    {
        QFETCH(QString, answer);
        QFETCH(bool, marked);
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        // Newest first, row 2 is the 05.12 measurement.
        QTRY_COMPARE(shownColumn(w, 0).value(2), QString("05.12.2026 10:30"));
        QWidget *view = openEntry(w, 2);
        QVERIFY(view);
        // qPrintable's pointer lives until the end of this statement, which covers the whole call
        // and with it every use the watch makes of it.
        QCOMPARE(markAnswering(view, "Messwert vertippt", qPrintable(answer)),
                 QString("Als ungültig markieren | Eintrag vom 05.12.2026, 10:30 Uhr als ungültig markieren? Das lässt "
                         "sich nicht zurücknehmen."));
        QTRY_COMPARE(view->findChild<QLabel *>("ungueltig")->text(), marked ? QString("Messwert vertippt") : "nein");
        QCOMPARE(view->findChild<QPushButton *>("markieren")->isEnabled(), !marked);
        const QList<QVariantMap> entries = readEntries();
        // readEntries is oldest first (02.11, 20.11, 01.12, 05.12), so the same entry is at index
        // 3.
        QCOMPARE(entries.at(3)["grund"].toString(), marked ? QString("Messwert vertippt") : QString());
        QTRY_COMPARE(w->ui.eintraege->model()->index(2, journal::JournalModel::kInvalidColumn).data().toString(),
                     marked ? QString("Messwert vertippt") : QString());
    }

    // "Exportieren…": a name without an ending gets ".csv", the line says
    // what was written where, and the next export is proposed in the same
    // folder.
    void exportNamesAndRemembers()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(w->ui.anzahl->text(), QString("6 Einträge"));
        const QString folder = QDir(f.workingDirectory()).filePath("ablage");
        QVERIFY(QDir().mkpath(folder));
        // Given "liste" without an ending, the file is written as "liste.csv", and no file "liste"
        // appears.
        QVERIFY(exported(w, folder + "/liste"));
        QVERIFY(QFileInfo(folder + "/liste.csv").isFile());
        QVERIFY(!QFileInfo::exists(folder + "/liste"));
        QVERIFY(w->ui.lbmeldung->isVisible());
        QCOMPARE(w->ui.lbmeldung->text(), "6 Einträge exportiert nach " + folder + "/liste.csv");

        // Through the button and the file dialog: the folder proposed is the
        // one of the last export.
        QVERIFY(f.typeOver(w->ui.auftrag, "treppe"));
        // "treppe" leaves one entry, the 20.11 print, so the second export's count differs from
        // the first.
        QTRY_COMPARE(w->ui.anzahl->text(), QString("1 Eintrag"));
        QString proposed = "<none>";
        {
            // The dialog opens inside the click; this watch lives only for this block.
            const auto watch = whenModalShows([&proposed](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                if (!dialog)
                    return;
                proposed = dialog->directory().absolutePath();
                // Typed as the operator types a name, without an ending.
                auto *name = dialog->findChild<QLineEdit *>("fileNameEdit");
                // "fileNameEdit" is the name field of Qt's own file dialog widget; without it the
                // dialog is rejected so the click returns.
                if (!name)
                    return dialog->reject();
                name->selectAll();
                QTest::keyClicks(name, "zweite");
                QTest::keyClick(name, Qt::Key_Return);
            });
            // Created before the click so an end signalled during it is caught.
            QSignalSpy ended(w, &kalmero::Auftragsbuch::exportEnded);
            QVERIFY(f.click(Window::Auftragsbuch, "exportieren"));
            QVERIFY(!ended.isEmpty() || ended.wait(60000));
        }
        // The folder proposed is that of the first export.
        QCOMPARE(proposed, folder);
        QVERIFY(QFileInfo(folder + "/zweite.csv").isFile());
        QCOMPARE(w->ui.lbmeldung->text(), "1 Eintrag exportiert nach " + folder + "/zweite.csv");
        const QJsonArray table = readCsv(folder + "/zweite.csv");
        QCOMPARE(table.size(), 2);
        // The single entry: local time with seconds first, its ISO time with offset last.
        QCOMPARE(table.at(1).toArray().at(0).toString(), QString("20.11.2026 13:40:00"));
        QCOMPARE(table.at(1).toArray().last().toString(), QString("2026-11-20T13:40:00+01:00"));
    }

    // The entry window closes with Escape, wherever its focus stands.
    void entryWindowClosesWithEscape_data()
    {
        QTest::addColumn<QString>("focus");
        // clang-format off
        QTest::newRow("in the reason")           << "grund";
        QTest::newRow("on Schließen")            << "schliessen";
        QTest::newRow("in the values")           << "werte";
        // clang-format on
    }
    void entryWindowClosesWithEscape()
    {
        QFETCH(QString, focus);
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        // QPointer, since the closed view may be deleted.
        QPointer<QWidget> view = openEntry(w, 0);
        QVERIFY(view);
        auto *control = view->findChild<QWidget *>(focus);
        QVERIFY(control);
        // Activated so the key reaches the entry window, wherever its focus stands.
        view->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_Escape);
        // Deleted or hidden both count as closed.
        QTRY_VERIFY(!view || !view->isVisible());
        // The journal stays open.
        QVERIFY(f.window(Window::Auftragsbuch));
    }

    // The question before a mark stands in front of the entry window: it is
    // the entry window's child, and the window system keeps it in front of
    // that window.
    void markQuestionInFrontOfTheEntry()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        QWidget *view = openEntry(w, 0);
        QVERIFY(view);
        // "nein", so nothing is marked; only where the question stood matters here.
        QVERIFY(markAnswering(view, "Messwert vertippt", "nein").startsWith("Als ungültig markieren | "));
        QCOMPARE(m_questionParent.data(), view);
        // The entry window needs a window handle to compare with.
        QVERIFY(view->windowHandle());
        QCOMPARE(m_questionTransient.data(), view->windowHandle());
    }

    // An export of many entries runs while the window takes keys and
    // clicks; "Exportieren…" says "Abbrechen" meanwhile, and a click on it
    // stops the export: no file, no half-written one, an earlier one as it
    // was, and the line says so.
    void exportCancelled_data()
    {
        QTest::addColumn<bool>("earlier");
        // clang-format off
        QTest::newRow("a new file")             << false;
        QTest::newRow("over an earlier export") << true;
        // clang-format on
    }
    void exportCancelled()
    {
        QFETCH(bool, earlier);
        // 200000 entries let the export run long enough to be cancelled midway.
        constexpr int kEntries = 200000;
        QVERIFY(writeManyEntries(kEntries));
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries));
        const QString csv = QDir(f.workingDirectory()).filePath("auftragsbuch.csv");
        // Stands for an earlier export; its bytes must come through the cancel unchanged.
        const QByteArray before = "Zeit;Art\r\n";
        if (earlier) {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(before) == before.size());
        }
        QSignalSpy ended(w, &kalmero::Auftragsbuch::exportEnded);
        // exportTo returns with the export under way, and the button is labelled "Abbrechen" by
        // then.
        QVERIFY(w->exportTo(csv));
        QCOMPARE(w->ui.exportieren->text(), QString("Abbrechen"));
        // Under way: the line counts the entries written.
        const QRegularExpression under(QString("^Export: [1-9][0-9]* von %1 Einträgen …$").arg(kEntries));
        // A count of at least 1 shows entries were being written when the cancel comes.
        QTRY_VERIFY2_WITH_TIMEOUT(under.match(w->ui.lbmeldung->text()).hasMatch(), qPrintable(w->ui.lbmeldung->text()),
                                  30000);
        // Still running: no end yet.
        QVERIFY(ended.isEmpty());
        // A click on the same button cancels.
        QVERIFY(f.click(Window::Auftragsbuch, "exportieren"));
        QVERIFY(ended.wait(60000));
        // False: no file was written.
        QCOMPARE(ended.first().first().toBool(), false);
        QCOMPARE(w->ui.lbmeldung->text(),
                 earlier ? QString("Der Export wurde abgebrochen; die frühere Datei bleibt unverändert.")
                         : QString("Der Export wurde abgebrochen; es wurde keine Datei geschrieben."));
        QCOMPARE(bytes(csv), earlier ? before : QByteArray("<none>"));
        QCOMPARE(hiddenLeftovers(), QStringList());
        QCOMPARE(w->ui.exportieren->text(), QString("Exportieren…"));
        QVERIFY(w->ui.exportieren->isEnabled());
    }

    // A large journal opens, filters and sorts without the table setting up
    // all its rows at once, which holds the screen for frames on a million
    // entries: the rows come a part at a time, and a new count or order
    // changes values, never the whole model.
    void largeJournalReachesTheTableInParts()
    {
        constexpr int kEntries = 120000;
        // The most rows one insertion may bring to the table.
        constexpr int kLargestPart = 50000;
        QVERIFY(writeManyEntries(kEntries));
        QAbstractItemModel *m = nullptr;
        int resets = 0, largest = 0;
        // Hooks two counters onto the table's model: resets counted, and the largest insertion
        // seen.
        const auto watch = [&](QAbstractItemModel *model) {
            m = model;
            connect(m, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
            connect(m, &QAbstractItemModel::rowsInserted, this, [&largest](const QModelIndex &, int first, int last) {
                largest = qMax(largest, last - first + 1);
            });
        };
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        // Connected right after opening, before the rows arrive.
        watch(w->ui.eintraege->model());
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries));
        QTRY_COMPARE(m->rowCount(), kEntries);
        QTRY_COMPARE(m->index(kEntries - 1, journal::JournalModel::OrderColumn).data().toString(), QString("A-1"));
        // Material 32 belongs to 6000 of the 120000 entries, kEntries / 20.
        QVERIFY(f.typeOver(w->ui.material, "32"));
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries / 20));
        QTRY_COMPARE(m->rowCount(), kEntries / 20);
        // An empty filter brings back all entries.
        QVERIFY(f.typeOver(w->ui.material, ""));
        QTRY_COMPARE(m->rowCount(), kEntries);
        // Ascending by order text, "A-1" comes first.
        w->ui.eintraege->sortByColumn(journal::JournalModel::OrderColumn, Qt::AscendingOrder);
        QTRY_COMPARE(m->index(0, journal::JournalModel::OrderColumn).data().toString(), QString("A-1"));
        // No model reset at all, and no single insertion above 50000 rows.
        QCOMPARE(resets, 0);
        QVERIFY2(largest <= kLargestPart, qPrintable(QString::number(largest)));
    }
};

KALMERO_TEST_MAIN(TestAuftragsbuch)
#include "tst_auftragsbuch.moc"
