#include "journal/auftragsbuch.h"
#include "journal/journalmodel.h"
#include "journal/journalstore.h"
#include "masterdata/server.h"
#include "tests/inputdelay.h"
#include "tests/masterdata/tablefiles.h"
#include "tests/programfixture.h"
#include "tests/testresult.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using tablefiles::Backend;

namespace {

// How long the tests watch a window while its server does not answer.
constexpr int kWatchMs = 1500;
// The longest the GUI thread may go without handling an event, and the
// longest a key may wait to be handled. A wait for the server on the GUI
// thread would hold it for seconds: until the connection's or the answer's
// deadline (kServerConnectTimeoutS, kServerAnswerDeadlineS), and at least
// for the kWatchMs a test watches. A wait that spins the event loop without
// the operator's input holds the keys as long, while the screen still draws.
// The limit sits far below those and far above what a busy machine's
// scheduler takes from a process now and then (over 100 ms has been seen on
// a shared build host).
constexpr qint64 kLongestGapMs = 500;
// Work over a whole large journal, done on the GUI thread or waited for
// there, would hold it or the keys for nearly all of the action that starts
// it (the mark, the export). There the limit is this part of the action's
// own time, measured in the same run, so that a fast and a slow machine are
// judged alike.
constexpr qint64 kShareOfAction = 2;
// Entries of a journal whose whole check takes several times what a busy
// machine takes from a process now and then.
constexpr int kLargeJournal = 1200000;

// The GUI thread's pulse and the operator's keys, from the moment it is made
// (see tests/inputdelay.h): the longest any event of the GUI thread (a click,
// a key, a read, a save) held it, and the longest a key waited.
class Heartbeat
{
public:
    // Whether neither the GUI thread nor a key waited for limitMs or longer;
    // the longest waits are told either way.
    testsupport::Result neverHeldFor(qint64 limitMs)
    {
        m_probe.finish();
        qInfo("the GUI thread was held at most %.1f ms, a key waited at most %.1f ms (limit %lld ms, %d keys)",
              m_probe.longestHoldMs(), m_probe.longestInputDelayMs(), limitMs, m_probe.handled());
        KALMERO_REQUIRE2(m_probe.handled() > 0, QString("no key was handled"));
        KALMERO_REQUIRE2(m_probe.longestInputDelayMs() < double(limitMs),
                         QString("a key waited %1 ms").arg(m_probe.longestInputDelayMs()));
        return {};
    }

private:
    inputdelay::Probe m_probe;
};

// A TCP socket on 127.0.0.1 that takes connections into its queue but never
// answers; -1 when none could be made.
int listenSilently(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && ::listen(fd, 8) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
        port = ntohs(address.sin_port);
        return fd;
    }
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

// The screen never waits for the network: with a server that takes the
// connection and never answers, and with the test server stopped (SIGSTOP)
// in the middle of a save, the table dialogs and the journal window show at
// once and say what they wait for, typing and "Ende" work, nothing typed is
// lost, and neither the GUI thread nor a key waits as it would for the
// server; the same actions on the files are the measure. Work over a whole large
// journal file runs off the GUI thread too.
class TestNeverWaits : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    int m_silent = -1;
    QList<pid_t> m_stopped;
    // Wakes a stopped server after a while even when the GUI thread hangs,
    // so that a test that fails ends.
    std::thread m_waker;
    std::mutex m_wakerMutex;
    std::condition_variable m_wakerCancel;
    bool m_wakerDone = false;

    QTableView *grid(Window window) { return f.control<QTableView>(window, "DataGrid1"); }
    QString cell(Window window, int row)
    {
        QAbstractItemModel *model = grid(window)->model();
        return row < model->rowCount() ? model->index(row, 0).data().toString() : QString("<no row>");
    }

    // KALMERO_SERVER names a server that never answers.
    bool useSilentServer(QString &name)
    {
        quint16 port = 0;
        m_silent = listenSilently(port);
        name = QString("127.0.0.1:%1").arg(port);
        qputenv("KALMERO_SERVER", QString("host=127.0.0.1 port=%1 dbname=kalmero user=bieger").arg(port).toUtf8());
        return m_silent >= 0;
    }

    bool stopServer()
    {
        m_stopped = tablefiles::signalServerProcesses(SIGSTOP);
        const QList<pid_t> stopped = m_stopped;
        m_waker = std::thread([this, stopped] {
            std::unique_lock lock(m_wakerMutex);
            if (!m_wakerCancel.wait_for(lock, std::chrono::seconds(20), [this] { return m_wakerDone; }))
                for (const pid_t pid : stopped)
                    ::kill(pid, SIGCONT);
        });
        return !m_stopped.isEmpty();
    }

    void continueServer()
    {
        for (const pid_t pid : std::as_const(m_stopped))
            ::kill(pid, SIGCONT);
        m_stopped.clear();
        if (m_waker.joinable()) {
            {
                const std::lock_guard lock(m_wakerMutex);
                m_wakerDone = true;
            }
            m_wakerCancel.notify_all();
            m_waker.join();
        }
        m_wakerDone = false;
    }

    // A journal file of the given number of entries, "A-1" the oldest.
    [[nodiscard]] static bool writeJournal(int entries)
    {
        kalmero::journal::JournalStore store;
        kalmero::journal::Entry first;
        first.time = QDateTime::fromString("2026-12-01T08:00:00+01:00", Qt::ISODate);
        first.order = "A-1";
        if (!store.append(first, {",", "."}))
            return false;
        QSqlQuery q(store.database());
        if (!q.prepare("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                       "INSERT INTO auftragsbuch (zeit, art, auftrag, material, material_text, abstand, "
                       "abstand_text) SELECT '2026-12-01T08:00:00+01:00', 'Messung', 'A-' || i, 30 + i % 20, "
                       "'Rohr ' || i, 300 + 100 * (i % 4), '' FROM n"))
            return false;
        q.addBindValue(entries);
        return q.exec();
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        continueServer();
        f.stop();
        if (m_silent >= 0)
            ::close(m_silent);
        m_silent = -1;
        tablefiles::leaveBackend();
    }

    // A table dialog opens at once with the line of the connection being
    // made; the field takes what is typed and OK hands it on; "Ende" ends.
    void tableDialogOpensAtOnce_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target");
        // clang-format off
        QTest::newRow("files: machine") << false << "maschine" << Window::frmmas << "maschine" << "txtmas";
        QTest::newRow("silent server: machine") << true << "maschine" << Window::frmmas << "maschine" << "txtmas";
        QTest::newRow("silent server: roll") << true << "rolle" << Window::frmrol << "rolle" << "txtrolle";
        QTest::newRow("silent server: measuring tool") << true << "werkzeug" << Window::frmwkz << "bruecke" << "txtbruecke";
        // clang-format on
    }
    void tableDialogOpensAtOnce()
    {
        QFETCH(bool, silent);
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, field);
        QFETCH(QString, target);
        QString server;
        if (silent)
            QVERIFY(useSilentServer(server));
        const int attempts = kalmero::ServerConnection::attempts();
        Heartbeat heartbeat;
        QVERIFY(f.click(Window::Eingang, button));
        QVERIFY(f.window(window));
        if (silent) {
            QCOMPARE(f.text(window, "lbmeldung"), "Verbindung zum Server „" + server + "“ wird aufgebaut …");
            QVERIFY(f.control(window, "lbmeldung")->isVisible());
        }
        QVERIFY(f.typeOver(window, field, "455"));
        QTest::qWait(kWatchMs);
        QCOMPARE(f.text(window, field), QString("455"));
        QVERIFY(f.click(window, "Command1"));
        QVERIFY(!f.window(window));
        QCOMPARE(f.main(target)->text(), QString("455"));
        QCOMPARE(kalmero::ServerConnection::attempts() - attempts, silent ? 1 : 0);
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(!unloaded.isEmpty());
        QCOMPARE(unloaded.last().first().value<Window>(), Window::Eingang);
        KALMERO_VERIFY(heartbeat.neverHeldFor(kLongestGapMs));
    }

    // The journal window opens at once; every key of a filter is taken at
    // once, and none of them tries the connection again.
    void journalWindowOpensAtOnce_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("files") << false;
        QTest::newRow("silent server") << true;
    }
    void journalWindowOpensAtOnce()
    {
        QFETCH(bool, silent);
        QString server;
        if (silent)
            QVERIFY(useSilentServer(server));
        const int attempts = kalmero::ServerConnection::attempts();
        Heartbeat heartbeat;
        QVERIFY(f.click(Window::Eingang, "auftragsbuch"));
        QVERIFY(f.window(Window::Auftragsbuch));
        if (silent) {
            QCOMPARE(f.text(Window::Auftragsbuch, "lbmeldung"),
                     "Verbindung zum Server „" + server + "“ wird aufgebaut …");
        }
        QVERIFY(f.typeOver(Window::Auftragsbuch, "maschine", "400"));
        QVERIFY(f.typeOver(Window::Auftragsbuch, "auftrag", "K-17"));
        QTest::qWait(kWatchMs);
        QCOMPARE(kalmero::ServerConnection::attempts() - attempts, silent ? 1 : 0);
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(unloaded.count() >= 2);
        QCOMPARE(unloaded.last().first().value<Window>(), Window::Eingang);
        KALMERO_VERIFY(heartbeat.neverHeldFor(kLongestGapMs));
    }

    // A connection is opened once for a window and kept: choosing records,
    // saving them and typing into the journal's filters open no other.
    void connectionsAreKept()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(tablefiles::useBackend(Backend::Server));
        // The journal's tables as its first entry makes them.
        QVERIFY(tablefiles::runOnServer({"DROP TABLE IF EXISTS auftragsbuch, ungueltig CASCADE"}));
        QVERIFY(tablefiles::runOnServer(kalmero::journal::JournalStore::serverSchema()));
        QVERIFY(tablefiles::writeMachines({300.0, 400.0}));
        int attempts = kalmero::ServerConnection::attempts();
        QVERIFY(f.click(Window::Eingang, "maschine"));
        QTRY_COMPARE(cell(Window::frmmas, 1), QString("400"));
        for (const char *typed : {"310", "320", "330"}) {
            QVERIFY(f.typeOver(Window::frmmas, "maschine", typed));
            QVERIFY(f.click(Window::frmmas, "neu"));
        }
        QTRY_COMPARE(f.text(Window::frmmas, "lbmeldung"), QString());
        QVERIFY(f.click(Window::frmmas, "Command1"));
        // OK closes once its save has answered.
        QTRY_VERIFY(!f.window(Window::frmmas));
        QCOMPARE(kalmero::ServerConnection::attempts() - attempts, 1);
        // The test's own look at the table opens a connection too.
        QCOMPARE(tablefiles::rows("maschine.mdb", "maschine"),
                 (QList<QVariantList>{{310.0}, {400.0}, {320.0}, {330.0}}));
        attempts = kalmero::ServerConnection::attempts();

        auto *journalWindow
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(journalWindow);
        QTRY_COMPARE(f.text(Window::Auftragsbuch, "anzahl"), QString("0 Einträge"));
        for (const char *typed : {"4", "40", "400", "40", ""}) {
            QVERIFY(f.typeOver(Window::Auftragsbuch, "maschine", typed));
            QTRY_VERIFY(!journalWindow->model().isBusy());
        }
        QCOMPARE(f.text(Window::Auftragsbuch, "lbmeldung"), QString());
        QCOMPARE(kalmero::ServerConnection::attempts() - attempts, 1);
    }

    // Marking an entry "ungültig" in a large journal file: the journal is
    // checked whole before it is written, off the GUI thread and without
    // holding the keys, and the mark shows once it is written.
    void markingALargeJournal()
    {
        QVERIFY(writeJournal(kLargeJournal));
        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QTableView *table = window->ui.eintraege;
        QTRY_COMPARE(table->model()->index(0, kalmero::journal::JournalModel::OrderColumn).data().toString(),
                     QString("A-%1").arg(kLargeJournal));
        QWidget *view = window->showEntry(0);
        QVERIFY(view);
        QVERIFY(f.typeOver(view->findChild<QLineEdit *>("grund"), "Messwert vertippt"));
        // The question before the mark answered with "Ja" as soon as it shows.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            if (QPushButton *yes = box->findChild<QPushButton *>("ja"))
                QTest::mouseClick(yes, Qt::LeftButton);
        });
        answer.start(20);
        Heartbeat heartbeat;
        QElapsedTimer action;
        action.start();
        QVERIFY(f.click(view->findChild<QPushButton *>("markieren")));
        QVERIFY(!answer.isActive());
        const QString waiting = view->findChild<QLabel *>("ungueltig")->text();
        QTRY_COMPARE_WITH_TIMEOUT(view->findChild<QLabel *>("ungueltig")->text(), QString("Messwert vertippt"), 60000);
        QTRY_VERIFY(table->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        KALMERO_VERIFY(heartbeat.neverHeldFor(qMin(kLongestGapMs, action.elapsed() / kShareOfAction)));
        // While the journal was checked, the entry said what it waited for.
        QCOMPARE(waiting, QString("wird gespeichert …"));
    }

    // Exporting a large journal: the entries are read and written off the
    // GUI thread, the keys are taken meanwhile, and the window's line says
    // how far it has come.
    void exportingALargeJournal()
    {
        constexpr int kEntries = 200000;
        QVERIFY(writeJournal(kEntries));
        auto *window
            = qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
        QVERIFY(window);
        QTRY_COMPARE(window->ui.anzahl->text(), QString("200000 Einträge"));
        QStringList lines;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { lines << window->ui.lbmeldung->text(); });
        watch.start(20);
        Heartbeat heartbeat;
        const QString csv = QDir(f.workingDirectory()).filePath("export.csv");
        QElapsedTimer action;
        action.start();
        QSignalSpy ended(window, &kalmero::Auftragsbuch::exportEnded);
        QVERIFY(window->exportTo(csv));
        QVERIFY(!ended.isEmpty() || ended.wait(120000));
        QCOMPARE(ended.first().first().toBool(), true);
        watch.stop();
        KALMERO_VERIFY(heartbeat.neverHeldFor(qMin(kLongestGapMs, action.elapsed() / kShareOfAction)));
        const QRegularExpression progress("^Export: [0-9]+ von 200000 Einträgen …$");
        QVERIFY2(!lines.filter(progress).isEmpty(), qPrintable(lines.join(" | ")));
        QCOMPARE(window->ui.lbmeldung->text(), "200000 Einträge exportiert nach " + csv);
        QFile written(csv);
        QVERIFY(written.open(QIODevice::ReadOnly));
        int count = 0;
        while (!written.readLine().isEmpty())
            ++count;
        QCOMPARE(count, kEntries + 1);
    }

    // The test server stopped in the middle of the dialog's work: the save
    // is told as failed after its deadline, the screen draws meanwhile, what
    // was typed stays in the grid, the next record takes typing, and once
    // the server is back both are saved.
    void saveWhileTheServerHangs()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER(tablefiles::ServerUse::StopsAndStarts);
        QVERIFY(tablefiles::useBackend(Backend::Server));
        QVERIFY(tablefiles::writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine"));
        QTRY_COMPARE(cell(Window::frmmas, 0), QString("300"));
        QTRY_COMPARE(f.text(Window::frmmas, "maschine"), QString("300"));

        QVERIFY(stopServer());
        Heartbeat heartbeat;
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "455"));
        // While the save waits, the line says for what.
        const kalmero::ServerSetting setting = kalmero::parseServerSetting(tablefiles::serverSetting());
        QString waitingLine;
        QTimer::singleShot(1000, this, [&] { waitingLine = f.text(Window::frmmas, "lbmeldung"); });
        QVERIFY(f.click(Window::frmmas, "neu"));
        // The save answers on its own, after its deadline.
        const QString host = setting.host();
        QTRY_COMPARE_WITH_TIMEOUT(
            f.text(Window::frmmas, "lbmeldung"),
            QString("„maschine“ auf %1: Der Datensatz wurde nicht gespeichert (der Server hat nicht innerhalb von "
                    "%2 Sekunden geantwortet).")
                .arg(host)
                .arg(kalmero::kServerAnswerDeadlineS),
            (kalmero::kServerAnswerDeadlineS + 5) * 1000);
        QCOMPARE(waitingLine,
                 "Der Server „" + setting.serverName() + "“ antwortet noch nicht; der Datensatz wird gespeichert …");
        QCOMPARE(cell(Window::frmmas, 0), QString("455"));
        QCOMPARE(grid(Window::frmmas)->model()->rowCount(), 2);
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "500"));
        KALMERO_VERIFY(heartbeat.neverHeldFor(kLongestGapMs));

        continueServer();
        QVERIFY(f.click(Window::frmmas, "Command1"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.window(Window::frmmas), (kalmero::kServerAnswerDeadlineS + 5) * 1000);
        QCOMPARE(f.main("txtmas")->text(), QString("500"));
        QVERIFY(!f.window(Window::hinweis));
        QCOMPARE(tablefiles::rows("maschine.mdb", "maschine"), (QList<QVariantList>{{455.0}, {500.0}}));
    }
};

KALMERO_TEST_MAIN(TestNeverWaits)
#include "tst_neverwaits.moc"
