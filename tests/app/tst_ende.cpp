#include "journal/journal.h"
#include "tests/masterdata/tablefiles.h"
#include "tests/programfixture.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <csignal>
#include <ctime>

using tablefiles::Backend;

namespace {

// The ways a save of the machine dialog is made to fail behind its back.
enum class Failure {
    // The folder no longer takes the journal SQLite writes beside the file;
    // it binds an ordinary user only.
    FolderReadOnly,
    // A folder in the way of that journal, which binds root as well.
    JournalBlocked,
};

// What the operator has seen of a failed save before the first "Ende".
enum class Seen {
    // The notice told it at the dialog's OK; the dialog is gone.
    AtOk,
    // The dialog's line told it after an "Ende" had been refused for an
    // earlier failure; the dialog is still open.
    AfterARefusedEnde,
};

// The row the child process of endEndsWithinTheBound() runs: the variable
// names the folder the child works in.
constexpr char kEndChildFolder[] = "KALMERO_TEST_END_FOLDER";

// The system's monotonic clock, the same in every process, in milliseconds.
qint64 monotonicMs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool signalServer(int signal)
{
    return !tablefiles::signalServerProcesses(signal).isEmpty();
}

// The entries in the outbox file of the folder; -1 when it cannot be read.
int outboxEntries(const QString &folder)
{
    const QString file = QDir(folder).filePath("auftragsbuch-ausgang.sqlite");
    if (!QFileInfo::exists(file))
        return 0;
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outbox");
        db.setDatabaseName(file);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery q(db);
        if (db.open() && q.exec("SELECT count(*) FROM auftragsbuch") && q.next())
            count = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("outbox");
    return count;
}

} // namespace

Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(Seen)

// "Ende": it keeps the program open once for every failed save the operator
// has not yet been told at an "Ende", and ends within its bound against a
// server that hangs, whatever windows are open.
class TestEnde : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    bool m_folderReadOnly = false;

    bool makeSaveFail(Failure failure)
    {
        if (failure == Failure::JournalBlocked)
            return QDir().mkdir("maschine.mdb-journal");
        m_folderReadOnly = QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::ExeOwner);
        return m_folderReadOnly;
    }
    void releaseFailure()
    {
        if (m_folderReadOnly)
            QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_folderReadOnly = false;
        QDir().rmdir("maschine.mdb-journal");
    }
    // "Ende" as the operator clicks it; false when the button is gone.
    [[nodiscard]] bool ende() { return f.click(Window::Eingang, "ende") && ProgramFixture::settled(); }
    // Closes the notice with its OK, as an operator does who has read it.
    [[nodiscard]] bool closeNotice() { return f.click(Window::hinweis, "Command1") && !f.window(Window::hinweis); }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        releaseFailure();
        f.stop();
        tablefiles::leaveBackend();
    }

    // A failed save keeps the program open at the first "Ende" after it,
    // however it was told before, and the notice says so again; the "Ende"
    // after that ends.
    void failedSaveHoldsTheEndOnce_data()
    {
        QTest::addColumn<Seen>("seen");
        QTest::addColumn<Failure>("failure");
        // clang-format off
        QTest::newRow("told at OK, folder read-only")                  << Seen::AtOk              << Failure::FolderReadOnly;
        QTest::newRow("told at OK, journal blocked")                   << Seen::AtOk              << Failure::JournalBlocked;
        QTest::newRow("after a refused Ende, folder read-only")        << Seen::AfterARefusedEnde << Failure::FolderReadOnly;
        QTest::newRow("after a refused Ende, journal blocked")         << Seen::AfterARefusedEnde << Failure::JournalBlocked;
        // clang-format on
    }
    void failedSaveHoldsTheEndOnce()
    {
        QFETCH(Seen, seen);
        QFETCH(Failure, failure);
        if (failure == Failure::FolderReadOnly)
            KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(tablefiles::writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && ProgramFixture::settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "360"));
        QVERIFY(makeSaveFail(failure));
        if (seen == Seen::AtOk) {
            // OK closes the dialog once its save has answered.
            QVERIFY(f.click(Window::frmmas, "Command1"));
            QTRY_VERIFY(!f.window(Window::frmmas));
        } else {
            QVERIFY(ende());
            QVERIFY(f.window(Window::Eingang));
            QTRY_VERIFY(f.notice().endsWith(messages::kSecondEndeEndsWithoutSaving));
            QVERIFY(closeNotice());
            // A newer failure, told in the dialog's line.
            QVERIFY(f.typeOver(Window::frmmas, "maschine", "370"));
            QVERIFY(f.click(Window::frmmas, "neu") && ProgramFixture::settled());
            QTRY_VERIFY(f.control(Window::frmmas, "lbmeldung")->isVisible());
        }
        const QString failed = seen == Seen::AtOk ? f.notice() : f.text(Window::frmmas, "lbmeldung");
        QVERIFY2(failed.startsWith("maschine.mdb: Der Datensatz wurde nicht gespeichert ("), qPrintable(failed));
        if (seen == Seen::AtOk)
            QVERIFY(closeNotice());

        QVERIFY(ende());
        QVERIFY2(f.window(Window::Eingang), "the first Ende after the failed save ended the program");
        QTRY_COMPARE(f.notice(), failed + "\n" + messages::kSecondEndeEndsWithoutSaving);
        QCOMPARE(QApplication::activeWindow(), f.window(Window::hinweis));

        QVERIFY(ende());
        QTRY_VERIFY(!f.window(Window::Eingang));
        releaseFailure();
        QCOMPARE(tablefiles::rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
    }

    // With every failed save told at an "Ende", or none at all, "Ende" ends.
    void nothingUntoldEnds_data()
    {
        QTest::addColumn<bool>("failedBefore");
        // clang-format off
        QTest::newRow("no save failed")                  << false;
        QTest::newRow("the failed save told at an Ende") << true;
        // clang-format on
    }
    void nothingUntoldEnds()
    {
        QFETCH(bool, failedBefore);
        QVERIFY(tablefiles::writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && ProgramFixture::settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", failedBefore ? "abc" : "360"));
        QVERIFY(f.click(Window::frmmas, "Command1"));
        QTRY_VERIFY(!f.window(Window::frmmas));
        QCOMPARE(f.window(Window::hinweis) != nullptr, failedBefore);
        if (failedBefore) {
            QVERIFY(ende());
            QVERIFY(f.window(Window::Eingang));
            // Another dialog opened and closed, with nothing failing.
            QVERIFY(f.click(Window::Eingang, "maschine") && ProgramFixture::settled());
            QVERIFY(f.click(Window::frmmas, "Command1"));
            QTRY_VERIFY(!f.window(Window::frmmas));
        }
        QVERIFY(ende());
        QTRY_VERIFY(!f.window(Window::Eingang));
    }

    // Against a stopped server the end takes one deadline for everything it
    // waits for, with the machine dialog and the journal window open and
    // entries still to send: the program, a process of its own, is gone
    // within the bound, and the entries wait in the outbox. Without the
    // shared deadline each wait took its own two seconds (four to seven in
    // all).
    void endEndsWithinTheBound()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER(tablefiles::ServerUse::StopsAndStarts);
        const QString childFolder = qEnvironmentVariable(kEndChildFolder);
        if (!childFolder.isEmpty()) {
            endInChild(childFolder);
            return;
        }
        QTemporaryDir folder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kEndChildFolder, folder.path());
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"endEndsWithinTheBound"});
        const bool ended = child.waitForFinished(120000);
        const qint64 endedAt = monotonicMs();
        signalServer(SIGCONT);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString output = QString::fromUtf8(child.readAll());
        QVERIFY2(ended && child.exitCode() == 0 && output.contains(", 0 failed, 0 skipped"), qPrintable(output));
        const QRegularExpressionMatch clicked
            = QRegularExpression("^ende (\\d+)$", QRegularExpression::MultilineOption).match(output);
        QVERIFY2(clicked.hasMatch(), qPrintable(output));
        const qint64 took = endedAt - clicked.captured(1).toLongLong();
        // The bound and what the process needs to go after it; each wait of
        // its own would take another two seconds.
        QVERIFY2(took < kalmero::journal::Journal::kEndWaitMs * 3 / 2,
                 qPrintable(QString("the end took %1 ms").arg(took)));
        qInfo("the end took %lld ms", took);
        const int waiting = outboxEntries(folder.path());
        QVERIFY2(waiting == 2,
                 qPrintable(QString("%1 entries in the outbox; the folder holds %2\n%3")
                                .arg(waiting)
                                .arg(QDir(folder.path()).entryList(QDir::Files).join(", "), output)));
    }

private:
    // The child's part: the tables and the journal on the test server, which
    // is stopped; two measurements handed to the journal, the machine dialog
    // and the journal window opened, then "Ende".
    void endInChild(const QString &folder)
    {
        QVERIFY(tablefiles::useBackend(Backend::Server));
        QVERIFY(tablefiles::writeMachines({300.0}));
        QVERIFY(tablefiles::runOnServer({"DROP TABLE IF EXISTS auftragsbuch, ungueltig CASCADE"}));
        // The program of init() knew no server; this one works in the
        // parent's folder, which outlives it.
        f.stop();
        QDir::setCurrent(folder);
        std::unique_ptr<kalmero::Program> program = kalmero::start();
        kalmero::Eingang &eingang = program->eingang();
        QVERIFY(ProgramFixture::activate(&eingang));
        const auto click = [&](QWidget *window, const QString &name) {
            return ProgramFixture::click(window->findChild<QAbstractButton *>(name));
        };
        const auto set
            = [&](const QString &name, const QString &text) { eingang.findChild<QLineEdit *>(name)->setText(text); };
        set("txtmat", "40");
        set("txtmas", "400");
        set("txtrolle", "80");
        set("txtbruecke", "300");
        set("txtabzug", "0");
        eingang.findChild<QLabel *>("lbbruecke")->show();
        set("txtradius", "1000");
        QVERIFY(click(&eingang, "zustellung"));
        QVERIFY(click(program->forms().find(Window::frmradius), "Command1"));
        QCOMPARE(eingang.findChild<QLineEdit *>("txtdz")->text(), QString("13,4"));

        // The journal's connection is made (for the experience of like jobs)
        // before the server stops; from here on the journal's entries, the
        // machine dialog's table and the journal window's list hang.
        program->journal().waitForIdle();
        QVERIFY(signalServer(SIGSTOP));
        for (const char *reading : {"11", "12"}) {
            QVERIFY(ProgramFixture::typeOver(eingang.findChild<QLineEdit *>("txtmw"), reading));
            QVERIFY(click(&eingang, "radius"));
        }
        QVERIFY(click(&eingang, "maschine"));
        QVERIFY(program->forms().find(Window::frmmas));
        QVERIFY(click(&eingang, "auftragsbuch"));
        QVERIFY(program->forms().find(Window::Auftragsbuch));
        // The entries are on the disk, in the outbox, before anything is sent.
        QTRY_COMPARE(program->journal().pending(), 0);
        std::printf("ende %lld\n", monotonicMs());
        std::fflush(stdout);
        // The first "Ende" tells the entries that wait for the server; the
        // second ends.
        QVERIFY(click(&eingang, "ende"));
        QVERIFY(program->forms().find(Window::Eingang));
        QVERIFY(program->forms().find(Window::hinweis));
        QVERIFY(click(&eingang, "ende"));
        QVERIFY(!program->forms().find(Window::Eingang));
        program.reset();
    }
};

KALMERO_TEST_MAIN(TestEnde)
#include "tst_ende.moc"
