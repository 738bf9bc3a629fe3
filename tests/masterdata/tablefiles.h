#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

#include "masterdata/server.h"
#include "masterdata/servertable.h"
#include "masterdata/tablesource.h"
#include "tests/serverprocesses.h"

// Table files written and read past the program, through a connection of
// the test's own, so that what the program stored is checked in the file.
namespace tablefiles {

// Where the program keeps its tables in a test: the files in the working
// directory, or the throwaway server of tools/testserver.sh.
enum class Backend { Files, Server };

inline const char *backendName(Backend backend)
{
    return backend == Backend::Files ? "files" : "server";
}

// The back end of the running test; the files unless useBackend() chose the
// server.
inline Backend &backend()
{
    static Backend current = Backend::Files;
    return current;
}

// Stops or starts the test server with the command tools/testserver.sh
// exports; false when that fails or takes too long.
inline bool controlServer(const QString &command)
{
    const QString ctl = qEnvironmentVariable("KALMERO_TEST_SERVER_CTL");
    if (ctl.isEmpty())
        return false;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(ctl, {command});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The test server as tools/testserver.sh exports it; empty without one.
inline QString testServer()
{
    return qEnvironmentVariable("KALMERO_TEST_SERVER");
}

// What a test does with the test server: works on it, or also stops and
// starts it.
enum class ServerUse { Works, StopsAndStarts };

// Why a test that uses the test server so cannot run here, or nullptr when
// it can.
inline const char *whyNoTestServer(ServerUse use = ServerUse::Works)
{
    if (testServer().isEmpty())
        return "No test server: KALMERO_TEST_SERVER is not set (tools/test.sh starts one with tools/testserver.sh)";
    if (use == ServerUse::StopsAndStarts && qEnvironmentVariableIsEmpty("KALMERO_TEST_SERVER_CTL"))
        return "No test server to stop: KALMERO_TEST_SERVER_CTL is not set (tools/testserver.sh sets it)";
    return nullptr;
}

// The setting that puts the program on the test server, in a schema of this
// test program's own, so that test programs run side by side.
inline QString serverSetting()
{
    return testServer() + QStringLiteral(" options='-c search_path=") + QCoreApplication::applicationName().toLower()
        + QLatin1Char('\'');
}

// Runs statements on the test server, in this test program's schema.
inline bool runOnServer(const QStringList &statements, const QList<QVariantList> &arguments = {})
{
    kalmero::ServerConnection server(kalmero::parseServerSetting(serverSetting()));
    if (!server.isOpen()) {
        qWarning("%s", qPrintable(server.problem()));
        return false;
    }
    for (int i = 0; i < statements.size(); ++i) {
        QSqlQuery q(server.database());
        // The server prepares no statements that change its structure.
        bool ok = true;
        if (arguments.value(i).isEmpty()) {
            ok = q.exec(statements.at(i));
        } else {
            ok = q.prepare(statements.at(i));
            for (const QVariant &a : arguments.value(i))
                q.addBindValue(a);
            ok = ok && q.exec();
        }
        if (!ok) {
            qWarning("%s: %s", qPrintable(statements.at(i)), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// Puts the program's tables on the given back end, the server's four
// tables gone; false when that fails.
inline bool useBackend(Backend chosen)
{
    backend() = chosen;
    if (chosen == Backend::Files) {
        qunsetenv("KALMERO_SERVER");
        return true;
    }
    qputenv("KALMERO_SERVER", serverSetting().toUtf8());
    const QString schema = QCoreApplication::applicationName().toLower();
    return runOnServer({QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + kalmero::quoted(schema),
                        QStringLiteral("DROP TABLE IF EXISTS \"maschine\", \"walzen\", \"Tabelle1\", \"werkstoffe\"")});
}

// The test server made to hang, as a server does that takes connections and
// statements but never answers: its processes stopped (SIGSTOP) until
// resume(), at the latest when this object goes.
class HungServer
{
public:
    HungServer() = default;
    HungServer(const HungServer &) = delete;
    HungServer &operator=(const HungServer &) = delete;
    ~HungServer() { resume(); }

    // False when the server's processes could not all be stopped.
    [[nodiscard]] bool stop()
    {
        m_stopped = signalServerProcesses(SIGSTOP);
        return !m_stopped.isEmpty();
    }
    void resume()
    {
        for (const pid_t pid : std::as_const(m_stopped))
            ::kill(pid, SIGCONT);
        m_stopped.clear();
    }

private:
    QList<pid_t> m_stopped;
};

inline void leaveBackend()
{
    backend() = Backend::Files;
    qunsetenv("KALMERO_SERVER");
}

// A column "backend" and a row per back end, for a test that has no other
// columns.
inline void backendRows()
{
    QTest::addColumn<Backend>("backend");
    for (const Backend b : {Backend::Files, Backend::Server})
        QTest::newRow(backendName(b)) << b;
}

// The key by which a test's own statements reach a record: the file's row
// id, or the key the server numbers.
inline QString key()
{
    return backend() == Backend::Files ? QStringLiteral("rowid") : kalmero::ServerTable::keyColumn();
}

// A statement with %key replaced by key().
inline QString keyed(QString statement)
{
    return statement.replace(QStringLiteral("%key"), key());
}

// Runs statements on a file in the working directory; the connection is
// gone afterwards.
inline bool run(const QString &file, const QStringList &statements, const QList<QVariantList> &arguments = {})
{
    if (backend() == Backend::Server)
        return runOnServer(statements, arguments);
    const QString name = QStringLiteral("test-") + file;
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ok = db.open();
        for (int i = 0; ok && i < statements.size(); ++i) {
            QSqlQuery q(db);
            ok = q.prepare(statements.at(i));
            for (const QVariant &a : arguments.value(i))
                q.addBindValue(a);
            ok = ok && q.exec();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Every row of a table, each as the list of its values in column order.
inline QList<QVariantList> rows(const QString &file, const QString &table)
{
    if (backend() == Backend::Server) {
        QList<QVariantList> result;
        kalmero::ServerConnection server(kalmero::parseServerSetting(serverSetting()));
        QSqlQuery q(server.database());
        // Every column but the key, in the order of the keys.
        if (server.isOpen()
            && q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                          .arg(kalmero::quoted(table), kalmero::ServerTable::keyColumn())))
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < q.record().count(); ++c)
                    if (q.record().fieldName(c) != kalmero::ServerTable::keyColumn())
                        row << q.value(c);
                result << row;
            }
        return result;
    }
    const QString name = QStringLiteral("test-read-") + file;
    QList<QVariantList> result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
                while (q.next()) {
                    QVariantList row;
                    for (int c = 0; c < q.record().count(); ++c)
                        row << q.value(c);
                    result << row;
                }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// A machine table as this program makes it, with the given shaft
// distances; false when that fails.
[[nodiscard]] inline bool writeMachines(const QList<QVariant> &distances)
{
    if (backend() == Backend::Server) {
        QStringList statements{kalmero::ServerTable::createStatement(kalmero::machineTable())};
        QList<QVariantList> arguments{{}};
        for (const QVariant &d : distances) {
            statements << QStringLiteral("INSERT INTO \"maschine\" (\"Abstand\") VALUES (?)");
            arguments << QVariantList{d};
        }
        return runOnServer(statements, arguments);
    }
    QStringList statements{QStringLiteral("CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT")};
    QList<QVariantList> arguments{{}};
    for (const QVariant &d : distances) {
        statements << QStringLiteral("INSERT INTO \"maschine\" VALUES (?)");
        arguments << QVariantList{d};
    }
    return run(QStringLiteral("maschine.mdb"), statements, arguments);
}

// A machine table of the given number of records, the shaft distances 1, 2,
// 3 and so on in the order of the row ids.
inline bool writeManyMachines(int count)
{
    if (backend() == Backend::Server)
        return runOnServer({kalmero::ServerTable::createStatement(kalmero::machineTable()),
                            QStringLiteral("INSERT INTO \"maschine\" (\"Abstand\") SELECT generate_series(1, ?)")},
                           {{}, {count}});
    return run(QStringLiteral("maschine.mdb"),
               {QStringLiteral("CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT"),
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO \"maschine\" SELECT i FROM n")},
               {{}, {count}});
}

// Overwrites bytes of a file in place.
inline bool patch(const QString &file, qint64 offset, const QByteArray &bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

// A file with the given content, last changed the given seconds ago.
inline bool writeFile(const QString &file, const QByteArray &bytes, int age = 0)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
        return false;
    return age == 0 || f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
}

// Sets a file's (or a link's own) times the given seconds back.
inline bool makeOld(const QString &name, int seconds)
{
    const timespec then{QDateTime::currentSecsSinceEpoch() - seconds, 0};
    const timespec times[2] = {then, then};
    return ::utimensat(AT_FDCWD, QFile::encodeName(name).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

inline QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The names in the working directory: a journal or temporary file left
// behind would show here.
inline QStringList entries()
{
    return QDir::current().entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace tablefiles

Q_DECLARE_METATYPE(tablefiles::Backend)

// Skips the test when the test server cannot serve it as the optional
// tablefiles::ServerUse says (see whyNoTestServer()).
#define KALMERO_SKIP_WITHOUT_TEST_SERVER(...)                                                                          \
    do {                                                                                                               \
        if (const char *why = tablefiles::whyNoTestServer(__VA_ARGS__))                                                \
            QSKIP(why);                                                                                                \
    } while (false)

// Takes the test's back end from its column "backend" and puts the tables
// there with `use` (a function of the back end that says whether it
// succeeded); a test on the server is skipped when no test server runs.
#define KALMERO_FETCH_BACKEND_WITH(use)                                                                                \
    QFETCH(tablefiles::Backend, backend);                                                                              \
    if (backend == tablefiles::Backend::Server)                                                                        \
        KALMERO_SKIP_WITHOUT_TEST_SERVER();                                                                            \
    QVERIFY(use(backend))

#define KALMERO_FETCH_BACKEND() KALMERO_FETCH_BACKEND_WITH(tablefiles::useBackend)
