#include "masterdata/recordset.h"
#include "tests/masterdata/tablefiles.h"
#include "tests/testsupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using kalmero::RecordSet;
using kalmero::TableLayout;
using namespace tablefiles;
using tablefiles::Backend;

Q_DECLARE_METATYPE(kalmero::TableLayout)

namespace {

// The roles this program takes when a test runs it as a child process.
const char *const kInterruptedSave = "--interrupted-save";
const char *const kOpenMachines = "--open-machines";
const char *const kServerSaves = "--server-saves";
// The stress test: connections at once, and saves each.
constexpr int kStressConnections = 20;
constexpr int kStressSaves = 200;
// How long all of them together may take.
constexpr int kStressTimeoutMs = 240000;
// How long a child may take before it is taken for hanging.
constexpr int kChildTimeoutMs = 15000;

// A save killed halfway: every record of maschine.mdb is changed in one
// transaction, with a page cache so small that the changed pages reach the
// file before the commit, and the process dies before it commits. Left
// behind are the half-written file and its hot journal.
int interruptedSave()
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
    db.setDatabaseName("maschine.mdb");
    QSqlQuery q(db);
    if (!db.open() || !q.exec("PRAGMA cache_size = 1") || !q.exec("BEGIN")
        || !q.exec("UPDATE maschine SET Abstand = -Abstand"))
        return 1;
    ::kill(::getpid(), SIGKILL);
    return 2;
}

// Opens the machine table and writes its line; the parent bounds the time.
int openMachines()
{
    RecordSet rs(kalmero::machineTable());
    QTextStream(stdout) << (rs.isOpen() ? "open\n" : "closed\n") << rs.problem();
    return 0;
}

// One of the stress test's connections: kStressSaves saves on the server of
// KALMERO_SERVER, every other one a new machine with a value of its own, the
// rest a count up of the one measuring tool's bridge width, which all
// connections count up at once. Writes a line per save: "stored VALUE",
// "counted" or "told", and "silent" for a save that failed without a line.
int serverSaves(int id)
{
    QTextStream out(stdout);
    RecordSet machines(kalmero::machineTable());
    RecordSet tools(kalmero::toolTable());
    if (!machines.isOpen() || !tools.isOpen() || tools.rowCount() != 1) {
        out << "not open: " << machines.problem() << tools.problem() << "\n";
        return 1;
    }
    const int counter = tools.fieldIndex("Messbrücke");
    tools.setCurrentRow(0);
    for (int i = 0; i < kStressSaves; ++i) {
        RecordSet &rs = i % 2 == 0 ? machines : tools;
        bool saved = false;
        QString value;
        if (i % 2 == 0) {
            value = QString::number(id * 1000 + i);
            saved = machines.addNew()
                && machines.setData(machines.index(machines.currentRow(), machines.fieldIndex("Abstand")), value)
                && machines.update();
        } else {
            const QModelIndex at = tools.index(0, counter);
            value = QString::number(tools.data(at).toString().toInt() + 1);
            saved = tools.setData(at, value) && tools.update();
        }
        if (saved)
            out << (i % 2 == 0 ? "stored " + value : QStringLiteral("counted")) << "\n";
        else
            out << (rs.problem().isEmpty() ? "silent" : "told") << "\n";
    }
    return 0;
}

} // namespace

// The table store on its own: files, records, saving and fetching, each test
// in a fresh working directory.
class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;

    static QString text(const RecordSet &rs, int row, const QString &field)
    {
        return rs.data(rs.index(row, rs.fieldIndex(field))).toString();
    }
    static bool type(RecordSet &rs, int row, const QString &field, const QString &typed)
    {
        return rs.setData(rs.index(row, rs.fieldIndex(field)), typed);
    }

    // Runs this test program in one of its child roles in the working
    // directory; false when it does not end in time.
    static bool runChild(const char *role, QProcess &child)
    {
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QString::fromLatin1(role)});
        child.setWorkingDirectory(QDir::currentPath());
        child.start();
        if (child.waitForFinished(kChildTimeoutMs))
            return true;
        child.kill();
        child.waitForFinished();
        return false;
    }

    // maschine.mdb as a kill during a save leaves it: changed pages in the
    // file and a hot journal beside it.
    // A socket bound to the name, open until the descriptor is closed.
    static int bindSocket(const char *name)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, name, sizeof address.sun_path);
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    // A TCP socket on 127.0.0.1 that takes connections into its queue but
    // never answers; -1 when none could be made.
    static int listenLocally(quint16 &port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
            && ::listen(fd, 8) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0) {
            port = ntohs(address.sin_port);
            return fd;
        }
        if (fd >= 0)
            ::close(fd);
        return -1;
    }

    static bool crashDuringSave()
    {
        const QByteArray before = digest("maschine.mdb");
        QProcess child;
        return runChild(kInterruptedSave, child) && child.exitStatus() == QProcess::CrashExit
            && QFile::exists("maschine.mdb-journal") && digest("maschine.mdb") != before;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
    }
    void cleanup()
    {
        leaveBackend();
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    void missingFileIsCreated_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<TableLayout>("layout");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            QTest::addRow("%s: machines", backendName(b)) << b << kalmero::machineTable();
            QTest::addRow("%s: rolls", backendName(b)) << b << kalmero::rollTable();
            QTest::addRow("%s: measuring tools", backendName(b)) << b << kalmero::toolTable();
        }
        // clang-format on
    }
    void missingFileIsCreated()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(TableLayout, layout);
        {
            RecordSet rs(layout);
            QVERIFY(rs.isOpen());
            QVERIFY(!rs.isReadOnly());
            QCOMPARE(rs.problem(), QString());
            QCOMPARE(rs.rowCount(), 0);
            QCOMPARE(rs.currentRow(), -1);
            QStringList headers;
            for (int c = 0; c < rs.columnCount(); ++c)
                headers << rs.headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headers, layout.fields);
        }
        QCOMPARE(entries(), backend == Backend::Files ? QStringList{layout.fileName} : QStringList());
        // The numeric columns refuse text.
        const QString insert
            = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(layout.tableName, layout.fields.first());
        QVERIFY(!run(layout.fileName, {insert}, {{QStringLiteral("abc")}}));
        QVERIFY(run(layout.fileName, {insert}, {{12.5}}));
    }

    // The material table is made with its grades, all or none: a first
    // record the table refuses leaves no table behind, neither a file nor
    // one on the server.
    void gradeTableIsMadeWithItsGrades_data() { backendRows(); }
    void gradeTableIsMadeWithItsGrades()
    {
        KALMERO_FETCH_BACKEND();
        const TableLayout layout = kalmero::gradeTable();
        {
            RecordSet rs(layout);
            QVERIFY(rs.isOpen());
            QCOMPARE(rs.problem(), QString());
            QCOMPARE(rs.rowCount(), 6);
            QCOMPARE(text(rs, 0, "Bezeichnung"), QString("S235JR"));
            QCOMPARE(text(rs, 3, "Streckgrenze"), QString("230"));
            QCOMPARE(text(rs, 5, "E-Modul"), QString("70000"));
        }
        QCOMPARE(rows(layout.fileName, layout.tableName), layout.seed);
        // The designation takes text, the numbers refuse it.
        const QString insert = "INSERT INTO \"werkstoffe\" (\"Bezeichnung\", \"Streckgrenze\") VALUES (?, ?)";
        QVERIFY(run(layout.fileName, {insert}, {{"S275JR", 275.0}}));
        QVERIFY(!run(layout.fileName, {insert}, {{"S275JR", "viel"}}));
    }
    void gradeTableIsMadeWholeOrNotAtAll_data() { backendRows(); }
    void gradeTableIsMadeWholeOrNotAtAll()
    {
        KALMERO_FETCH_BACKEND();
        TableLayout layout = kalmero::gradeTable();
        layout.seed.append(QVariantList{"S275JR", "keine Zahl", 210000.0});
        {
            RecordSet rs(layout);
            QVERIFY(!rs.isOpen());
            QVERIFY2(rs.problem().contains("kann nicht angelegt werden"), qPrintable(rs.problem()));
        }
        QCOMPARE(entries(), QStringList());
        if (backend == Backend::Server)
            QVERIFY(!runOnServer({"SELECT 1 FROM \"werkstoffe\""}));
    }

    // A kill between the creation of the material table and its renaming
    // leaves the whole table with its grades under the hidden name: that goes
    // too, but not a file of that name that holds anything else.
    void leftoverOfTheGradeTable_data()
    {
        // clang-format off
        const QString ours = ".werkstoffe.sqlite.kalmero-neu.a1B2c3";
        const QStringList table{
            "CREATE TABLE \"werkstoffe\" (\"Bezeichnung\" TEXT, \"Streckgrenze\" REAL, \"E-Modul\" REAL, "
            "\"Verfestigungsmodul\" REAL) STRICT"};
        QStringList seeded = table;
        for (const QVariantList &grade : kalmero::gradeTable().seed)
            seeded << QString("INSERT INTO \"werkstoffe\" VALUES ('%1', %2, %3, %4)")
                          .arg(grade.at(0).toString())
                          .arg(grade.at(1).toDouble())
                          .arg(grade.at(2).toDouble())
                          .arg(grade.at(3).toDouble());
        QStringList changed = seeded;
        changed.last().replace("260", "250");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<bool>("removed");
        QTest::newRow("the table and its grades") << seeded << true;
        QTest::newRow("the table, no grade yet") << table << true;
        QTest::newRow("the grades and one more") << seeded + QStringList{"INSERT INTO \"werkstoffe\" VALUES ('S275JR', 275, 210000, 0)"} << false;
        QTest::newRow("a grade changed") << changed << false;
        // clang-format on
    }
    void leftoverOfTheGradeTable()
    {
        QFETCH(QStringList, statements);
        QFETCH(bool, removed);
        const QString name = ".werkstoffe.sqlite.kalmero-neu.a1B2c3";
        QVERIFY(run(name, statements));
        QVERIFY(makeOld(name, 60));
        {
            RecordSet rs(kalmero::gradeTable());
            QVERIFY(rs.isOpen());
        }
        const QStringList left = removed ? QStringList{"werkstoffe.sqlite"} : QStringList{name, "werkstoffe.sqlite"};
        QCOMPARE(entries(), left);
    }

    void recordsAreAddedEditedAndDeleted_data() { backendRows(); }
    void recordsAreAddedEditedAndDeleted()
    {
        KALMERO_FETCH_BACKEND();
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.addNew());
            QCOMPARE(rs.currentRow(), 0);
            QCOMPARE(rs.headerData(0, Qt::Vertical).toString(), QString("*"));
            QVERIFY(type(rs, 0, "Abstand", "300"));
            QVERIFY(rs.update());
            QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
            QCOMPARE(rs.headerData(0, Qt::Vertical).toString(), QString("1"));
            QVERIFY(rs.addNew());
            QVERIFY(type(rs, 1, "Abstand", "450"));
        }
        // Closing saved the pending edit of the record just added.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {450.0}}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.rowCount(), 2);
            QCOMPARE(rs.currentRow(), 0);
            QCOMPARE(text(rs, 1, "Abstand"), QString("450"));
            rs.setCurrentRow(1);
            QVERIFY(type(rs, 1, "Abstand", "500"));
            // Pending until the record is left.
            QCOMPARE(rows("maschine.mdb", "maschine").value(1), QVariantList{450.0});
            rs.setCurrentRow(0);
            QCOMPARE(rows("maschine.mdb", "maschine").value(1), QVariantList{500.0});
            QVERIFY(rs.deleteCurrent());
            QCOMPARE(rs.currentRow(), -1);
            QCOMPARE(rs.rowCount(), 1);
            QCOMPARE(text(rs, 0, "Abstand"), QString("500"));
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{500.0}});
    }

    void typedTextIsKeptUntilSaved_data() { backendRows(); }
    void typedTextIsKeptUntilSaved()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", "12,50"));
        QCOMPARE(text(rs, 0, "Abstand"), QString("12,50"));
        QVERIFY(rs.update());
        QCOMPARE(text(rs, 0, "Abstand"), QString("12,5"));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{12.5}});
    }

    void valuesAreReadInTheLocale_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            QTest::addRow("%s: decimal comma", n) << b << "12,5" << QVariant(12.5) << "12,5";
            QTest::addRow("%s: grouping", n) << b << "1.250" << QVariant(1250.0) << "1250";
            QTest::addRow("%s: blanks around", n) << b << " 300 " << QVariant(300.0) << "300";
            QTest::addRow("%s: negative", n) << b << "-4" << QVariant(-4.0) << "-4";
            QTest::addRow("%s: exponent", n) << b << "1,5E2" << QVariant(150.0) << "150";
            QTest::addRow("%s: empty", n) << b << "" << QVariant() << "";
            QTest::addRow("%s: blanks only", n) << b << "   " << QVariant() << "";
        }
        // clang-format on
    }
    void valuesAreReadInTheLocale()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QVERIFY(writeMachines({300.0}));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(type(rs, 0, "Abstand", typed));
            QVERIFY(rs.update());
        }
        const QVariant inFile = rows("maschine.mdb", "maschine").value(0).value(0);
        QCOMPARE(inFile.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(inFile.toDouble(), stored.toDouble());
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(text(rs, 0, "Abstand"), shown);
    }

    void refusedValues_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("typed");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            QTest::addRow("%s: text", n) << b << "abc";
            QTest::addRow("%s: number with unit", n) << b << "12,5 mm";
            QTest::addRow("%s: separators only", n) << b << ",.,";
            QTest::addRow("%s: beyond the real range", n) << b << "1E309";
        }
        // clang-format on
    }
    void refusedValues()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, typed);
        QVERIFY(writeMachines({300.0}));
        const QByteArray before = digest("maschine.mdb");
        const QList<QVariantList> stored = rows("maschine.mdb", "maschine");
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", typed));
        QVERIFY(!rs.update());
        QVERIFY2(rs.problem().contains(QStringLiteral("„%1“ ist keine Zahl").arg(typed)), qPrintable(rs.problem()));
        QVERIFY(rs.problem().startsWith(backend == Backend::Files ? "maschine.mdb" : "„maschine“ auf "));
        // The record shows what the file holds.
        QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
        QCOMPARE(digest("maschine.mdb"), before);
        QCOMPARE(rows("maschine.mdb", "maschine"), stored);
        // The next save that succeeds clears the line.
        QVERIFY(type(rs, 0, "Abstand", "310"));
        QVERIFY(rs.update());
        QCOMPARE(rs.problem(), QString());
    }

    void refusedNewRecordIsNotKept_data() { backendRows(); }
    void refusedNewRecordIsNotKept()
    {
        KALMERO_FETCH_BACKEND();
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.addNew());
        QVERIFY(type(rs, 0, "Abstand", "abc"));
        QVERIFY(!rs.update());
        QCOMPARE(rs.rowCount(), 0);
        QCOMPARE(rs.currentRow(), -1);
        QVERIFY(rows("maschine.mdb", "maschine").isEmpty());
    }

    void emptyRecords_data() { backendRows(); }
    void emptyRecords()
    {
        KALMERO_FETCH_BACKEND();
        RecordSet rs(kalmero::machineTable());
        // "neu" twice: the first new record is saved empty by the second.
        QVERIFY(rs.update() == false);
        QVERIFY(rs.addNew());
        QVERIFY(rs.update());
        QVERIFY(rs.addNew());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
        QVERIFY(rows("maschine.mdb", "maschine").value(0).value(0).isNull());
        // "löschen" right after "neu": saved, then deleted.
        QVERIFY(rs.update());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 2);
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
        QCOMPARE(rs.rowCount(), 1);
        // A new record nothing was typed into is not saved on closing.
        QVERIFY(rs.addNew());
        rs.close();
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
    }

    void nothingToDeleteOrSave_data() { backendRows(); }
    void nothingToDeleteOrSave()
    {
        KALMERO_FETCH_BACKEND();
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.deleteCurrent());
        QVERIFY(!rs.update());
        QCOMPARE(rs.rowCount(), 0);
    }

    void unusableFiles_data()
    {
        // clang-format off
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage" << "ist keine Tabellendatei dieses Programms";
        QTest::newRow("empty file") << "empty" << "ist keine Tabellendatei dieses Programms";
        QTest::newRow("damaged database") << "damaged" << "beschädigt";
        QTest::newRow("no such table") << "other table" << "enthält keine Tabelle „maschine“";
        QTest::newRow("field missing") << "no field" << "fehlt der Tabelle „maschine“ das Feld „Abstand“";
        QTest::newRow("without row ids") << "without rowid" << "keine Zeilennummern";
        QTest::newRow("a view of that name") << "view" << "enthält keine Tabelle „maschine“";
        // clang-format on
    }
    void unusableFiles()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const QString file = "maschine.mdb";
        if (setup == "garbage" || setup == "empty" || setup == "damaged") {
            QByteArray bytes;
            if (setup == "garbage")
                for (int i = 0; i < 4096; ++i)
                    bytes += char((i * 7919) % 251);
            if (setup == "damaged")
                bytes = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff');
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (setup == "other table") {
            QVERIFY(run(file, {"CREATE TABLE walzen (Radius REAL)", "INSERT INTO walzen VALUES (80)"}));
        } else if (setup == "no field") {
            QVERIFY(run(file, {"CREATE TABLE maschine (Name TEXT)", "INSERT INTO maschine VALUES ('A')"}));
        } else if (setup == "without rowid") {
            QVERIFY(run(file,
                        {"CREATE TABLE maschine (Abstand REAL PRIMARY KEY) WITHOUT ROWID",
                         "INSERT INTO maschine VALUES (300)"}));
        } else if (setup == "view") {
            QVERIFY(run(file, {"CREATE TABLE m (Abstand REAL)", "CREATE VIEW maschine AS SELECT * FROM m"}));
        }
        const QByteArray before = digest(file);
        const QStringList names = entries();
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QCOMPARE(rs.rowCount(), 0);
            QVERIFY2(rs.problem().contains(reason), qPrintable(rs.problem()));
            QVERIFY(rs.problem().contains(file));
            QVERIFY(rs.problem().endsWith("die Datei bleibt unverändert."));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.update());
            QVERIFY(!rs.deleteCurrent());
            QVERIFY(!rs.setData(rs.index(0, 0), "300"));
        }
        QCOMPARE(digest(file), before);
        QCOMPARE(entries(), names);
    }

    void folderInPlaceOfTheFile()
    {
        QVERIFY(QDir::current().mkdir("maschine.mdb"));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QVERIFY2(rs.problem().contains("maschine.mdb ist ein Ordner"), qPrintable(rs.problem()));
        QVERIFY(QFileInfo("maschine.mdb").isDir());
    }

    void lockedFileIsLeftAlone()
    {
        QVERIFY(writeMachines({300.0}));
        const QByteArray before = digest("maschine.mdb");
        {
            // Another program in the middle of a write.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName("maschine.mdb");
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("INSERT INTO maschine VALUES (999)"));
            {
                RecordSet rs(kalmero::machineTable());
                QVERIFY(!rs.isOpen());
                QVERIFY2(rs.problem().contains("gesperrt"), qPrintable(rs.problem()));
            }
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(digest("maschine.mdb"), before);
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.rowCount(), 1);
    }

    // A kill during a save leaves a hot journal; the next opening rolls the
    // unfinished save back and the table is used as before.
    void crashedSaveIsRolledBack()
    {
        QVERIFY(writeManyMachines(3000));
        QVERIFY(crashDuringSave());
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
            QVERIFY(!rs.isReadOnly());
            QCOMPARE(rs.problem(), QString());
            QCOMPARE(rs.rowCount(), 3000);
            QCOMPARE(text(rs, 0, "Abstand"), QString("1"));
            QCOMPARE(text(rs, 2999, "Abstand"), QString("3000"));
            QVERIFY(type(rs, 0, "Abstand", "4711"));
            QVERIFY(rs.update());
        }
        QVERIFY(!QFile::exists("maschine.mdb-journal"));
        const QList<QVariantList> inFile = rows("maschine.mdb", "maschine");
        QCOMPARE(inFile.size(), 3000);
        QCOMPARE(inFile.first(), QVariantList{4711.0});
        QCOMPARE(inFile.last(), QVariantList{3000.0});
    }

    // A crashed save in a file this program may not write cannot be rolled
    // back; the line says so instead of blaming write protection alone.
    void crashedSaveInAFileThatMustNotBeWritten()
    {
        QVERIFY(writeManyMachines(3000));
        QVERIFY(crashDuringSave());
        // Written by a newer SQLite: read-only for this one.
        QVERIFY(patch("maschine.mdb", 18, QByteArray(1, 3)));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QVERIFY2(rs.problem().contains("eine unterbrochene Änderung kann nicht zurückgenommen werden"),
                 qPrintable(rs.problem()));
        QVERIFY(QFile::exists("maschine.mdb-journal"));
    }

    void newerFileFormats_data()
    {
        // clang-format off
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("readable");
        QTest::newRow("written by a newer SQLite") << 18 << true;
        QTest::newRow("readable by a newer SQLite only") << 19 << false;
        // clang-format on
    }
    void newerFileFormats()
    {
        QFETCH(int, offset);
        QFETCH(bool, readable);
        QVERIFY(writeMachines({300.0}));
        QVERIFY(patch("maschine.mdb", offset, QByteArray(1, 3)));
        const QByteArray before = digest("maschine.mdb");
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.isOpen(), readable);
            if (readable) {
                QVERIFY(rs.isReadOnly());
                QCOMPARE(rs.problem(),
                         QString("maschine.mdb ist in einem neueren Format gespeichert, das dieses "
                                 "Programm nur lesen kann: Änderungen werden nicht gespeichert."));
                QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
                QVERIFY(!rs.setData(rs.index(0, 0), "350"));
                QVERIFY(!rs.addNew());
                QVERIFY(!rs.deleteCurrent());
            } else {
                QCOMPARE(rs.problem(),
                         QString("maschine.mdb kann nicht gelesen werden (die Datei ist beschädigt "
                                 "oder keine Tabellendatei); die Datei bleibt unverändert."));
            }
        }
        QCOMPARE(digest("maschine.mdb"), before);
    }

    // Damage inside the table, past the pages read first.
    void damagedTable_data()
    {
        // clang-format off
        QTest::addColumn<int>("page");
        QTest::newRow("root page of the table") << 2;
        QTest::newRow("a page in the middle") << 40;
        QTest::newRow("the last page") << -1;
        // clang-format on
    }
    void damagedTable()
    {
        QFETCH(int, page);
        QVERIFY(writeManyMachines(40000));
        constexpr int pageSize = 4096;
        const qint64 pages = QFileInfo("maschine.mdb").size() / pageSize;
        QVERIFY(pages > 60);
        const qint64 overwritten = page > 0 ? page : pages;
        QVERIFY(patch("maschine.mdb", (overwritten - 1) * pageSize, QByteArray(pageSize, 'Z')));
        const QByteArray before = digest("maschine.mdb");
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QCOMPARE(rs.rowCount(), 0);
            QVERIFY2(rs.problem().startsWith("maschine.mdb"), qPrintable(rs.problem()));
            QVERIFY2(rs.problem().contains("beschädigt"), qPrintable(rs.problem()));
            QVERIFY(rs.problem().endsWith("die Datei bleibt unverändert."));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.update());
        }
        QCOMPARE(digest("maschine.mdb"), before);
    }

    // Anything but a regular file is refused without being opened; a pipe
    // would keep the dialog waiting for ever.
    void noRegularFile_data()
    {
        // clang-format off
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("socket") << "socket";
        QTest::newRow("link to a device") << "device";
        // clang-format on
    }
    void noRegularFile()
    {
        QFETCH(QString, kind);
        int socket = -1;
        const auto closeSocket = qScopeGuard([&] {
            if (socket >= 0)
                ::close(socket);
        });
        if (kind == "pipe")
            QCOMPARE(::mkfifo("maschine.mdb", 0600), 0);
        else if (kind == "socket")
            QVERIFY((socket = bindSocket("maschine.mdb")) >= 0);
        else
            QVERIFY(QFile::link("/dev/zero", "maschine.mdb"));
        const QStringList names = entries();
        QProcess child;
        QVERIFY2(runChild(kOpenMachines, child), "opening the table hangs");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
                 QString("closed\nmaschine.mdb ist keine gewöhnliche Datei, keine Tabellendatei; die Datei bleibt "
                         "unverändert."));
        QCOMPARE(entries(), names);
    }

    // The reasons of a failed save are true, and German.
    void reasonsOfFailedSaves_data()
    {
        // clang-format off
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty value in a field that must not be empty") << "Abstand REAL NOT NULL" << "" << "ein Feld darf nicht leer bleiben";
        QTest::newRow("value against a rule of the table") << "Abstand REAL CHECK (Abstand > 0)" << "-5" << "ein Wert verstößt gegen eine Regel der Tabelle";
        QTest::newRow("value that another record holds") << "Abstand REAL UNIQUE" << "400" << "ein Wert steht schon in einem anderen Datensatz";
        // clang-format on
    }
    void reasonsOfFailedSaves()
    {
        QFETCH(QString, definition);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (" + definition + ")", "INSERT INTO maschine VALUES (300)",
                     "INSERT INTO maschine VALUES (400)"}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", typed));
        QVERIFY(!rs.update());
        QCOMPARE(rs.problem(), "maschine.mdb: Der Datensatz wurde nicht gespeichert (" + reason + ").");
    }

    // A file deleted or renamed under the open table is not write-protected.
    void fileGoneUnderTheTable_data()
    {
        // clang-format off
        QTest::addColumn<bool>("renamed");
        QTest::newRow("renamed") << true;
        QTest::newRow("deleted") << false;
        // clang-format on
    }
    void fileGoneUnderTheTable()
    {
        QFETCH(bool, renamed);
        QVERIFY(writeMachines({300.0}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(renamed ? QFile::rename("maschine.mdb", "alt.mdb") : QFile::remove("maschine.mdb"));
        QVERIFY(type(rs, 0, "Abstand", "310"));
        QVERIFY(!rs.update());
        QCOMPARE(rs.problem(),
                 QString("maschine.mdb: Der Datensatz wurde nicht gespeichert (die Datei wurde "
                         "inzwischen gelöscht, umbenannt oder verschoben)."));
    }

    void linkToNoFile()
    {
        QVERIFY(QFile::link("fehlt.mdb", "maschine.mdb"));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QCOMPARE(rs.problem(),
                 QString("maschine.mdb kann nicht gelesen werden (die Verknüpfung führt zu keiner "
                         "Datei); die Datei bleibt unverändert."));
        QVERIFY(!QFile::exists("fehlt.mdb"));
    }

    // A long text quoted in the line is cut short, and stays on one line.
    void longRefusedText()
    {
        QVERIFY(writeMachines({300.0}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", "zwei\nZeilen " + QString(50000, 'x')));
        QVERIFY(!rs.update());
        QCOMPARE(rs.problem(),
                 "maschine.mdb: Der Datensatz wurde nicht gespeichert („zwei Zeilen " + QString(27, 'x')
                     + "…“ ist keine Zahl).");
    }

    // A kill while a missing file was created leaves its temporary file (and
    // a journal); it goes before the file is created anew, and only when it
    // holds nothing but what the creation makes. A file a second copy is
    // creating at this moment is young and stays. The operator's own copies
    // beside the file stay whatever their name and age.
    void onlyLeftoversOfAnInterruptedCreationGo_data()
    {
        // clang-format off
        const QString ours = ".maschine.mdb.kalmero-neu.";
        const QStringList table{"CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT"};
        const QStringList row{table.first(), "INSERT INTO \"maschine\" VALUES (300)"};
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("removed");
        QTest::newRow("copy .backup, a table with records") << "maschine.mdb.backup" << row << QByteArray() << 3600 << false;
        QTest::newRow("copy .kopie1, the empty table") << "maschine.mdb.kopie1" << table << QByteArray() << 3600 << false;
        QTest::newRow("copy .sicher, text") << "maschine.mdb.sicher" << QStringList() << QByteArray("300\n") << 3600 << false;
        QTest::newRow("copy .a1B2c3, the empty table") << "maschine.mdb.a1B2c3" << table << QByteArray() << 3600 << false;
        QTest::newRow("copy .a1B2c3-journal") << "maschine.mdb.a1B2c3-journal" << QStringList() << QByteArray(512, 'j') << 3600 << false;
        QTest::newRow("hidden copy .backup, the empty table") << ".maschine.mdb.backup" << table << QByteArray() << 3600 << false;
        QTest::newRow("leftover, the empty table") << ours + "a1B2c3" << table << QByteArray() << 60 << true;
        QTest::newRow("leftover, nothing written yet") << ours + "Zz9Yy8" << QStringList() << QByteArray() << 60 << true;
        QTest::newRow("leftover's name, a table with records") << ours + "a1B2c3" << row << QByteArray() << 60 << false;
        QTest::newRow("leftover's name, another table") << ours + "a1B2c3" << QStringList{"CREATE TABLE kunden (name TEXT)"} << QByteArray() << 60 << false;
        QTest::newRow("leftover's name, text") << ours + "a1B2c3" << QStringList() << QByteArray("SQLite format 3") << 60 << false;
        QTest::newRow("leftover's name, a longer end") << ours + "a1B2c3d" << table << QByteArray() << 60 << false;
        QTest::newRow("leftover of the roll table") << ".walzen.mdb.kalmero-neu.a1B2c3" << QStringList{"CREATE TABLE \"walzen\" (\"Radius\" REAL) STRICT"} << QByteArray() << 60 << false;
        QTest::newRow("a second copy creating it now") << ours + "a1B2c3" << table << QByteArray() << 0 << false;
        // clang-format on
    }
    void onlyLeftoversOfAnInterruptedCreationGo()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, statements);
        QFETCH(QByteArray, bytes);
        QFETCH(int, age);
        QFETCH(bool, removed);
        if (statements.isEmpty())
            QVERIFY(writeFile(name, bytes));
        else
            QVERIFY(run(name, statements));
        // A journal SQLite left beside it goes and stays with it.
        QVERIFY(writeFile(name + "-journal", QByteArray(512, 'j'), age));
        const QByteArray before = digest(name);
        QVERIFY(makeOld(name, age));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
            QCOMPARE(rs.problem(), QString());
        }
        const QStringList left
            = removed ? QStringList{"maschine.mdb"} : QStringList{"maschine.mdb", name, name + "-journal"};
        QStringList sorted = left;
        sorted.sort();
        QCOMPARE(entries(), sorted);
        if (!removed)
            QCOMPARE(digest(name), before);
    }

    // Neither a link of the leftover's name nor the file it leads to goes.
    void aLinkNamedLikeALeftoverStays()
    {
        QVERIFY(run("leer.mdb", {"CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT"}));
        QVERIFY(QFile::link("leer.mdb", ".maschine.mdb.kalmero-neu.a1B2c3"));
        QVERIFY(makeOld(".maschine.mdb.kalmero-neu.a1B2c3", 60));
        QVERIFY(makeOld("leer.mdb", 60));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
        }
        QCOMPARE(entries(), (QStringList{".maschine.mdb.kalmero-neu.a1B2c3", "leer.mdb", "maschine.mdb"}));
    }

    void readOnlyFileIsShownButNotChanged()
    {
        KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner));
        const QByteArray before = digest("maschine.mdb");
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
            QVERIFY(rs.isReadOnly());
            QCOMPARE(rs.problem(), QString("maschine.mdb ist schreibgeschützt: Änderungen werden nicht gespeichert."));
            QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
            QVERIFY(!rs.setData(rs.index(0, 0), "350"));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.deleteCurrent());
        }
        QCOMPARE(digest("maschine.mdb"), before);
        QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner);
    }

    void unreadableFileAndReadOnlyFolder()
    {
        KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(QFile::setPermissions("maschine.mdb", {}));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QVERIFY2(rs.problem().startsWith("maschine.mdb kann nicht gelesen werden"), qPrintable(rs.problem()));
        }
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});

        // A missing file that cannot be created.
        const QFile::Permissions folder = QFile::permissions(".");
        QVERIFY(QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner));
        {
            RecordSet rs(kalmero::rollTable());
            QVERIFY(!rs.isOpen());
            QVERIFY2(rs.problem().startsWith("walzen.mdb kann nicht angelegt werden"), qPrintable(rs.problem()));
            QVERIFY(!rs.addNew());
        }
        QVERIFY(QFile::setPermissions(".", folder));
        QVERIFY(!QFile::exists("walzen.mdb"));
    }

    // The grid knows every record from the start, though only those shown
    // are read; edits in between neither disturb the rows read later nor
    // wait for them to be saved.
    void recordsAreReadWhenShown_data() { backendRows(); }
    void recordsAreReadWhenShown()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeManyMachines(1000));
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(rs.rowCount(), 1000);
        QVERIFY(!rs.canFetchMore({}));

        QVERIFY(type(rs, 0, "Abstand", "4711"));
        QVERIFY(rs.update());
        QCOMPARE(rows("maschine.mdb", "maschine").value(0), QVariantList{4711.0});
        QVERIFY(rs.addNew());
        QVERIFY(type(rs, 1000, "Abstand", "5000"));
        QVERIFY(rs.update());

        QCOMPARE(rs.rowCount(), 1001);
        // The record added comes after the file's; the rest are in order.
        QCOMPARE(text(rs, 1000, "Abstand"), QString("5000"));
        QCOMPARE(text(rs, 999, "Abstand"), QString("1000"));
        QCOMPARE(text(rs, 500, "Abstand"), QString("501"));
        QCOMPARE(text(rs, 1, "Abstand"), QString("2"));
        QCOMPARE(text(rs, 0, "Abstand"), QString("4711"));
    }

    // "neu" in a table larger than a screen: the new record is the last row
    // and the current one, and stays so while other rows are read.
    void newRecordIsTheLastRow_data()
    {
        // clang-format off
        QTest::addColumn<bool>("deleteLastFirst");
        QTest::newRow("after the file's records") << false;
        QTest::newRow("after the last record was deleted") << true;
        // clang-format on
    }
    void newRecordIsTheLastRow()
    {
        QFETCH(bool, deleteLastFirst);
        QVERIFY(writeManyMachines(20000));
        const int fileRows = deleteLastFirst ? 19999 : 20000;
        {
            RecordSet rs(kalmero::machineTable());
            if (deleteLastFirst) {
                rs.setCurrentRow(19999);
                QVERIFY(rs.deleteCurrent());
            }
            QVERIFY(rs.addNew());
            QCOMPARE(rs.rowCount(), fileRows + 1);
            QCOMPARE(rs.currentRow(), fileRows);
            QCOMPARE(rs.headerData(fileRows, Qt::Vertical).toString(), QString("*"));
            QCOMPARE(text(rs, fileRows - 1, "Abstand"), QString::number(fileRows));
            QCOMPARE(text(rs, 10000, "Abstand"), QString("10001"));
            QCOMPARE(rs.rowCount(), fileRows + 1);
            QCOMPARE(rs.currentRow(), fileRows);
            QVERIFY(type(rs, fileRows, "Abstand", "777"));
            QVERIFY(rs.update());
            QCOMPARE(rs.headerData(fileRows, Qt::Vertical).toString(), QString::number(fileRows + 1));
            QCOMPARE(text(rs, fileRows, "Abstand"), QString("777"));
        }
        // In the file, too, it comes last.
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(rs.rowCount(), fileRows + 1);
        QCOMPARE(text(rs, fileRows, "Abstand"), QString("777"));
        QCOMPARE(text(rs, fileRows - 1, "Abstand"), QString::number(fileRows));
    }

    // Reading the whole of a large table keeps only some of its records at
    // hand, but never loses what was typed into the current one.
    void pendingEditSurvivesReadingTheWholeTable()
    {
        QVERIFY(writeManyMachines(100000));
        RecordSet rs(kalmero::machineTable());
        rs.setCurrentRow(50000);
        QVERIFY(type(rs, 50000, "Abstand", "4711"));
        const auto shown = [](int row) { return row == 50000 ? QString("4711") : QString::number(row + 1); };
        for (int row = 0; row < rs.rowCount(); row += 100)
            QCOMPARE(text(rs, row, "Abstand"), shown(row));
        for (int row = rs.rowCount() - 1; row >= 0; row -= 100)
            QCOMPARE(text(rs, row, "Abstand"), shown(row));
        QCOMPARE(text(rs, 50000, "Abstand"), QString("4711"));
        QVERIFY(rs.savePending());
        QCOMPARE(rows("maschine.mdb", "maschine").value(50000), QVariantList{4711.0});
    }

    // A deletion here moves the later records up, those read before it and
    // those read after it alike.
    void deletionMovesLaterRecordsUp_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("deleted");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            QTest::addRow("%s: the first record", backendName(b)) << b << 0;
            QTest::addRow("%s: a record in the middle", backendName(b)) << b << 500;
            QTest::addRow("%s: the last record", backendName(b)) << b << 999;
        }
        // clang-format on
    }
    void deletionMovesLaterRecordsUp()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(int, deleted);
        QVERIFY(writeManyMachines(1000));
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(text(rs, 600, "Abstand"), QString("601"));
        rs.setCurrentRow(deleted);
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rs.rowCount(), 999);
        for (const int row : {0, 255, 256, 499, 500, 600, 998}) {
            const int shown = row < deleted ? row + 1 : row + 2;
            QCOMPARE(text(rs, row, "Abstand"), QString::number(shown));
        }
    }

    // A new record whose row id the operator typed, below the largest one
    // of the file, is listed once, after the file's records.
    void newRecordWithATypedRowId()
    {
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (Nr INTEGER PRIMARY KEY, Abstand REAL)",
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                     "INSERT INTO maschine SELECT i, i FROM n"}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.deleteCurrent());
        QVERIFY(rs.addNew());
        QVERIFY(type(rs, 999, "Nr", "1"));
        QVERIFY(type(rs, 999, "Abstand", "4711"));
        QVERIFY(rs.update());
        QCOMPARE(rs.rowCount(), 1000);
        QCOMPARE(text(rs, 999, "Abstand"), QString("4711"));
        QCOMPARE(text(rs, 998, "Abstand"), QString("1000"));
        QCOMPARE(text(rs, 700, "Abstand"), QString("702"));
    }

    // Records another program deleted before they were shown: their rows
    // stay empty and are never written, and the line says why.
    void recordsDeletedElsewhereBeforeTheyWereShown()
    {
        QVERIFY(writeManyMachines(1000));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(run("maschine.mdb", {"DELETE FROM maschine WHERE rowid > 500"}));
        QCOMPARE(rs.rowCount(), 1000);
        QCOMPARE(text(rs, 900, "Abstand"), QString());
        QCOMPARE(rs.problem(),
                 QString("maschine.mdb konnte nicht ganz gelesen werden (ein anderes Programm hat "
                         "inzwischen Datensätze gelöscht)."));
        QVERIFY(!type(rs, 900, "Abstand", "5"));
        QCOMPARE(text(rs, 400, "Abstand"), QString("401"));
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 500);
    }

    // Damage that shows only once the rows are read is named in the line.
    void damageFoundWhileReading()
    {
        QVERIFY(writeManyMachines(40000));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.isOpen());
        QCOMPARE(text(rs, 0, "Abstand"), QString("1"));
        constexpr int pageSize = 4096;
        const qint64 pages = QFileInfo("maschine.mdb").size() / pageSize;
        // A page of the first half; its records are read on the way to the
        // middle one.
        QVERIFY(patch("maschine.mdb", (pages / 4 - 1) * pageSize, QByteArray(pageSize, 'Z')));
        // A new file change counter: SQLite reads the file again.
        QVERIFY(patch("maschine.mdb", 24, QByteArray("\x7f\x7f\x7f\x7f", 4)));
        QCOMPARE(text(rs, 20000, "Abstand"), QString());
        QCOMPARE(rs.problem(),
                 QString("maschine.mdb konnte nicht ganz gelesen werden (die Datei ist beschädigt oder "
                         "keine Tabellendatei)."));
        QVERIFY(!type(rs, 20000, "Abstand", "5"));
    }

    // A stored value is compared as it was read, whatever its kind, so no
    // save or deletion reports a change that did not happen.
    void valuesCompareExactly_data()
    {
        // clang-format off
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty blob") << "X''";
        QTest::newRow("blob") << "X'00ff'";
        QTest::newRow("empty text") << "''";
        QTest::newRow("text") << "'abc'";
        QTest::newRow("whole number beyond double precision") << "9007199254740993";
        QTest::newRow("fraction") << "0.1";
        QTest::newRow("nothing") << "NULL";
        // clang-format on
    }
    void valuesCompareExactly()
    {
        QFETCH(QString, stored);
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (Abstand REAL, Extra)", "INSERT INTO maschine VALUES (300, " + stored + ")",
                     "INSERT INTO maschine VALUES (400, " + stored + ")"}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", "310"));
        QVERIFY2(rs.update(), qPrintable(rs.problem()));
        QVERIFY2(rs.deleteCurrent(), qPrintable(rs.problem()));
        QCOMPARE(rs.problem(), QString());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
        QCOMPARE(rows("maschine.mdb", "maschine").value(0).value(0), QVariant(400.0));
    }

    // After a conflict with a second copy the record is read again, or
    // leaves the list when it is gone, so that the next save works.
    void conflictReadsTheRecordAgain_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QStringList>("shown");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            QTest::addRow("%s: changed elsewhere, saved here", n) << b << "UPDATE \"maschine\" SET \"Abstand\" = 310 WHERE %key = 1" << false << QStringList{"310", "400"};
            QTest::addRow("%s: changed elsewhere, deleted here", n) << b << "UPDATE \"maschine\" SET \"Abstand\" = 310 WHERE %key = 1" << true << QStringList{"310", "400"};
            QTest::addRow("%s: changed to the same value elsewhere, saved here", n) << b << "UPDATE \"maschine\" SET \"Abstand\" = 300 WHERE %key = 1" << false << QStringList{"300", "400"};
            QTest::addRow("%s: deleted elsewhere, saved here", n) << b << "DELETE FROM \"maschine\" WHERE %key = 1" << false << QStringList{"400"};
            QTest::addRow("%s: deleted elsewhere, deleted here", n) << b << "DELETE FROM \"maschine\" WHERE %key = 1" << true << QStringList{"400"};
        }
        // clang-format on
    }
    void conflictReadsTheRecordAgain()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, elsewhere);
        QFETCH(bool, deleting);
        QFETCH(QStringList, shown);
        QVERIFY(writeMachines({300.0, 400.0}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(run("maschine.mdb", {keyed(elsewhere)}));
        const bool sameValue = elsewhere.contains("= 300");
        if (sameValue && backend == Backend::Files) {
            // A file keeps no versions: a record changed to the value it had
            // is the record as read.
            QVERIFY(type(rs, 0, "Abstand", "300"));
            QVERIFY(rs.update());
        } else if (deleting) {
            QVERIFY(!rs.deleteCurrent());
            QCOMPARE(rs.problem(),
                     rs.tableName()
                         + ": Der Datensatz wurde nicht gelöscht (er wurde inzwischen von "
                           "einem anderen Programm geändert oder gelöscht).");
        } else {
            QVERIFY(type(rs, 0, "Abstand", "320"));
            QVERIFY(!rs.update());
            QCOMPARE(rs.problem(),
                     rs.tableName()
                         + ": Der Datensatz wurde nicht gespeichert (er wurde inzwischen "
                           "von einem anderen Programm geändert oder gelöscht).");
        }
        QVERIFY(rs.tableName().startsWith(backend == Backend::Files ? "maschine.mdb" : "„maschine“ auf "));
        QStringList texts;
        for (int row = 0; row < rs.rowCount(); ++row)
            texts << text(rs, row, "Abstand");
        QCOMPARE(texts, shown);
        // The next save of the record works.
        rs.setCurrentRow(0);
        QVERIFY(type(rs, 0, "Abstand", "500"));
        QVERIFY(rs.update());
        QCOMPARE(rs.problem(), QString());
        QCOMPARE(rows("maschine.mdb", "maschine").value(0), QVariantList{500.0});
    }

    // What the operating system says is told in German.
    void refusalsOfTheSystemInGerman()
    {
        KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(QFile::setPermissions("maschine.mdb", {}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.problem(),
                     QString("maschine.mdb kann nicht gelesen werden (keine Berechtigung); die Datei "
                             "bleibt unverändert."));
        }
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner));

        const QFile::Permissions folder = QFile::permissions(".");
        QVERIFY(QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner));
        {
            RecordSet rs(kalmero::rollTable());
            QCOMPARE(rs.problem(), QString("walzen.mdb kann nicht angelegt werden (keine Berechtigung)."));
        }
        QVERIFY(QFile::setPermissions(".", folder));
    }

    // A new table file gets what the user's umask leaves of read and write
    // for everybody, as any file the user makes.
    void newFileFollowsTheUmask_data()
    {
        // clang-format off
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 077: the owner alone") << 077 << 0600;
        QTest::newRow("umask 022: everybody reads") << 022 << 0644;
        QTest::newRow("umask 002: the group writes") << 002 << 0664;
        // clang-format on
    }
    void newFileFollowsTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, mode);
        KALMERO_ROW_IN_CHILD((testsupport::ChildRow{false, umask}));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
            QVERIFY(rs.addNew() && type(rs, 0, "Abstand", "300") && rs.update());
        }
        struct stat status = {};
        QCOMPARE(::stat("maschine.mdb", &status), 0);
        QCOMPARE(int(status.st_mode & 07777), mode);
    }

    // Files of another user that SQLite would take up: a journal or log
    // beside the table (a planted hot journal would be rolled back into the
    // operator's file), or a table put into a folder others may write. The
    // table is not opened and stays as it is; the line says why.
    void filesOfAnotherUserAreNotTakenUp_data()
    {
        // clang-format off
        QTest::addColumn<QString>("planted");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("problem");
        const QString unchanged = "; die Datei bleibt unverändert.";
        QTest::newRow("a hot journal of another user") << "maschine.mdb-journal" << 0700 << "maschine.mdb wird nicht geöffnet (die Datei „maschine.mdb-journal“ daneben gehört einem anderen Benutzer)" + unchanged;
        QTest::newRow("a log of another user") << "maschine.mdb-wal" << 0700 << "maschine.mdb wird nicht geöffnet (die Datei „maschine.mdb-wal“ daneben gehört einem anderen Benutzer)" + unchanged;
        QTest::newRow("a journal of another user beside a missing file") << "walzen.mdb-journal" << 0700 << "walzen.mdb wird nicht angelegt (die Datei „walzen.mdb-journal“ daneben gehört einem anderen Benutzer).";
        QTest::newRow("another user's table in a folder all may write") << "maschine.mdb" << 01777 << "maschine.mdb wird nicht geöffnet (sie gehört einem anderen Benutzer, und andere dürfen in ihren Ordner schreiben)" + unchanged;
        QTest::newRow("another user's table in a folder of the operator's") << "maschine.mdb" << 0700 << "";
        // clang-format on
    }
    void filesOfAnotherUserAreNotTakenUp()
    {
        QFETCH(QString, planted);
        QFETCH(int, folderMode);
        QFETCH(QString, problem);
        if (::geteuid() != 0)
            QSKIP("Only the administrator can give a file to another user; CI runs the tests as root.");
        const bool rolls = planted.startsWith("walzen");
        if (rolls) {
            QVERIFY(writeFile(planted, QByteArray(512, 'j')));
        } else {
            QVERIFY(writeManyMachines(3000));
            if (planted.endsWith("-journal"))
                QVERIFY(crashDuringSave());
            else if (planted.endsWith("-wal"))
                QVERIFY(writeFile(planted, QByteArray(4096, 'w')));
        }
        const passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        QCOMPARE(::lchown(QFile::encodeName(planted).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::chmod(".", mode_t(folderMode)), 0);
        const QStringList names = entries();
        QMap<QString, QByteArray> before;
        for (const QString &name : names)
            before.insert(name, digest(name));
        {
            RecordSet rs(rolls ? kalmero::rollTable() : kalmero::machineTable());
            QCOMPARE(rs.problem(), problem);
            QCOMPARE(rs.isOpen(), problem.isEmpty());
            if (problem.isEmpty())
                QCOMPARE(text(rs, 0, "Abstand"), QString("1"));
        }
        QCOMPARE(::chmod(".", 0700), 0);
        if (problem.isEmpty())
            return;
        QCOMPARE(entries(), names);
        for (const QString &name : names)
            QCOMPARE(digest(name), before.value(name));
    }

    // A crashed save in a file without write permission.
    void crashedSaveInAReadOnlyFile()
    {
        KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(writeManyMachines(3000));
        QVERIFY(crashDuringSave());
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QCOMPARE(rs.problem(),
                     QString("maschine.mdb kann nicht gelesen werden (eine unterbrochene Änderung kann "
                             "nicht zurückgenommen werden, weil die Datei nicht geschrieben werden "
                             "darf); die Datei bleibt unverändert."));
        }
        // Once it may be written, the crashed save is rolled back.
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.isOpen());
        QCOMPARE(text(rs, 0, "Abstand"), QString("1"));
    }

    void furtherFieldsAreShownAndEdited()
    {
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (Nr INTEGER, Abstand REAL, \"Be\"\"merkung\" TEXT)",
                     "INSERT INTO maschine VALUES (1, 300, 'alt')"}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.columnCount(), 3);
            QCOMPARE(rs.headerData(2, Qt::Horizontal).toString(), QString("Be\"merkung"));
            QCOMPARE(rs.data(rs.index(0, 0)).toString(), QString("1"));
            QVERIFY(rs.setData(rs.index(0, 0), "7"));
            QVERIFY(rs.setData(rs.index(0, 2), "12,5 neu"));
            QVERIFY(rs.update());
            // Text goes into no numeric column, even where the table would take it.
            QVERIFY(rs.setData(rs.index(0, 1), "abc"));
            QVERIFY(!rs.update());
            QVERIFY(rs.problem().contains("„abc“ ist keine Zahl"));
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{7, 300.0, QString("12,5 neu")}}));
    }

    void boundFieldDeclaredAsText()
    {
        QVERIFY(run("maschine.mdb", {"CREATE TABLE maschine (Abstand TEXT)", "INSERT INTO maschine VALUES ('300')"}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
            QVERIFY(type(rs, 0, "Abstand", "12,5"));
            QVERIFY(rs.update());
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{QString("12,5")}});
    }

    // A second copy of the program on the same file.
    // The server setting in libpq's key/value form; a password never stays
    // in it.
    void serverSettingIsRead_data()
    {
        // clang-format off
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("unusable");
        QTest::addColumn<QString>("problem");
        const QString passwordLeftOut = "Die Einstellung „Server“ enthält ein Kennwort; es wird nicht verwendet. Das "
                                        "Kennwort gehört in die Kennwortdatei ~/.pgpass.";
        QTest::newRow("none") << "" << QStringList{} << false << "";
        QTest::newRow("key/value form") << "host=db.werkstatt port=5432 dbname=kalmero user=bieger sslmode=require" << QStringList{"host=db.werkstatt", "port=5432", "dbname=kalmero", "user=bieger", "sslmode=require"} << false << "";
        QTest::newRow("quoted values and blanks around =") << "host = db  dbname='Werk statt' user='o\\'brien'" << QStringList{"host=db", "dbname=Werk statt", "user=o'brien"} << false << "";
        QTest::newRow("password left out") << "host=db password=geheim user=bieger" << QStringList{"host=db", "user=bieger"} << false << passwordLeftOut;
        QTest::newRow("quoted password left out") << "password='ge heim' host=db" << QStringList{"host=db"} << false << passwordLeftOut;
        QTest::newRow("only a password") << "password=geheim" << QStringList{} << true << passwordLeftOut;
        QTest::newRow("address form") << "postgresql://bieger:geheim@db/kalmero" << QStringList{} << true << "Die Einstellung „Server“ kann nicht verwendet werden (sie ist eine Adresse, nicht in der Form " "„host=… dbname=… user=…“); keine Tabelle wird geöffnet.";
        QTest::newRow("key without value") << "host db" << QStringList{} << true << "Die Einstellung „Server“ kann nicht verwendet werden (nach „host“ fehlt ein „=“); keine Tabelle wird " "geöffnet.";
        QTest::newRow("quote not closed") << "host='db" << QStringList{} << true << "Die Einstellung „Server“ kann nicht verwendet werden (ein Anführungszeichen ist nicht geschlossen); " "keine Tabelle wird geöffnet.";
        // clang-format on
    }
    void serverSettingIsRead()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, options);
        QFETCH(bool, unusable);
        QFETCH(QString, problem);
        const kalmero::ServerSetting parsed = kalmero::parseServerSetting(setting);
        QStringList got;
        for (const auto &[key, value] : parsed.options)
            got << key + "=" + value;
        QCOMPARE(got, options);
        QCOMPARE(parsed.unusable, unusable);
        QCOMPARE(parsed.problem, problem);
        QCOMPARE(parsed.isSet(), !options.isEmpty() || unusable);
        QVERIFY(!parsed.problem.contains("geheim"));
    }

    // The settings file names the server, KALMERO_SERVER overrides it, and
    // an empty KALMERO_SERVER means the files.
    void serverSettingFromFileAndEnvironment()
    {
        QCOMPARE(kalmero::settingsFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/kalmero/kalmero.conf");
        QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kalmero"));
        QVERIFY(
            writeFile(kalmero::settingsFile(), "[Tabellen]\nServer=host=db.werkstatt dbname=kalmero user=bieger\n"));
        QCOMPARE(kalmero::serverSetting().value("host"), QString("db.werkstatt"));
        QCOMPARE(kalmero::serverSetting().value("user"), QString("bieger"));
        qputenv("KALMERO_SERVER", "host=anderer dbname=kalmero");
        QCOMPARE(kalmero::serverSetting().value("host"), QString("anderer"));
        qputenv("KALMERO_SERVER", "");
        QVERIFY(!kalmero::serverSetting().isSet());
        qunsetenv("KALMERO_SERVER");
        QVERIFY(QFile::remove(kalmero::settingsFile()));
        QVERIFY(!kalmero::serverSetting().isSet());
    }

    // With the test server in the settings file the table is the server's,
    // and no file is made.
    void settingsFilePutsTheTablesOnTheServer()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useBackend(Backend::Server));
        qunsetenv("KALMERO_SERVER");
        QVERIFY(QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/kalmero"));
        QSettings settings(kalmero::settingsFile(), QSettings::IniFormat);
        settings.setValue("Tabellen/Server", serverSetting());
        settings.sync();
        {
            RecordSet rs(kalmero::machineTable());
            QFile::remove(kalmero::settingsFile());
            QVERIFY2(rs.isOpen(), qPrintable(rs.problem()));
            QVERIFY(rs.addNew());
            QVERIFY(type(rs, 0, "Abstand", "300"));
            QVERIFY(rs.update());
        }
        QCOMPARE(entries(), QStringList());
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
    }

    // A server that cannot be reached: no table, an empty list and one line
    // naming the server and the reason.
    void unreachableServer_data()
    {
        // clang-format off
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("line");
        quint16 free = 0;
        const int probe = listenLocally(free);
        QVERIFY(probe >= 0);
        ::close(probe);
        const QString port = QString::number(free);
        QTest::newRow("nothing listens on the port") << "host=127.0.0.1 port=" + port + " dbname=kalmero user=bieger" << "Der Server „127.0.0.1:" + port + "“ ist nicht erreichbar (dort läuft kein Server, oder er nimmt keine Verbindungen an).";
        QTest::newRow("no server behind the socket folder") << "host=/nonexistent/kalmero dbname=kalmero" << "Der Server „/nonexistent/kalmero“ ist nicht erreichbar (dort läuft kein Server, oder er nimmt keine " "Verbindungen an).";
        QTest::newRow("password in the setting, and nothing listens") << "host=127.0.0.1 port=" + port + " password=geheim" << "Der Server „127.0.0.1:" + port + "“ ist nicht erreichbar (dort läuft kein Server, oder er nimmt keine Verbindungen an). Die " "Einstellung „Server“ enthält ein Kennwort; es wird nicht verwendet. Das Kennwort gehört in die " "Kennwortdatei ~/.pgpass.";
        if (!testServer().isEmpty()) {
            const QString server = kalmero::parseServerSetting(testServer()).serverName();
            QTest::newRow("no such database on the test server") << testServer() + " dbname=gibtesnicht" << "Der Server „" + server + "“ ist nicht erreichbar (die Datenbank gibt es auf dem Server nicht).";
            QTest::newRow("no such user on the test server") << testServer() + " user=gibtesnicht" << "Der Server „" + server + "“ ist nicht erreichbar (den Benutzer gibt es auf dem Server nicht).";
        }
        // clang-format on
    }
    void unreachableServer()
    {
        QFETCH(QString, setting);
        QFETCH(QString, line);
        qputenv("KALMERO_SERVER", setting.toUtf8());
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QCOMPARE(rs.problem(), line);
        QCOMPARE(rs.rowCount(), 0);
        QVERIFY(!rs.addNew());
        QVERIFY(!rs.update());
        QVERIFY(!rs.deleteCurrent());
        QVERIFY(rs.close());
        QCOMPARE(entries(), QStringList());
    }

    // A user of the server who may only read the table, or may not create
    // it: shown but not changed, or not opened, and the line says why.
    void serverUserWithoutRights_data()
    {
        // clang-format off
        QTest::addColumn<bool>("tableExists");
        QTest::addColumn<QString>("line");
        QTest::newRow("table may only be read") << true << "„maschine“ auf %1 ist schreibgeschützt: Änderungen werden nicht gespeichert.";
        QTest::newRow("table missing and may not be created") << false << "„maschine“ auf %1 fehlt und kann nicht angelegt werden (der Benutzer darf das auf dem Server nicht).";
        // clang-format on
    }
    void serverUserWithoutRights()
    {
        QFETCH(bool, tableExists);
        QFETCH(QString, line);
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useBackend(Backend::Server));
        const QString schema = kalmero::quoted(QCoreApplication::applicationName().toLower());
        QStringList statements{"DO $$BEGIN CREATE ROLE kalmero_leser LOGIN; "
                               "EXCEPTION WHEN duplicate_object THEN NULL; END$$",
                               "GRANT USAGE ON SCHEMA " + schema + " TO kalmero_leser"};
        if (tableExists) {
            QVERIFY(writeMachines({300.0}));
            statements << "GRANT SELECT ON \"maschine\" TO kalmero_leser";
        }
        QVERIFY(runOnServer(statements));
        qputenv("KALMERO_SERVER", (serverSetting() + " user=kalmero_leser").toUtf8());
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(rs.problem(), line.arg(kalmero::parseServerSetting(testServer()).host()));
        QCOMPARE(rs.isOpen(), tableExists);
        if (tableExists) {
            QVERIFY(rs.isReadOnly());
            QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
            QVERIFY(!type(rs, 0, "Abstand", "310"));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.deleteCurrent());
        }
        QVERIFY(rs.close());
        QCOMPARE(rows("maschine.mdb", "maschine"), tableExists ? QList<QVariantList>{{300.0}} : QList<QVariantList>{});
    }

    // A server that takes the connection but never answers is given up
    // after the connection time-out.
    void silentServerIsGivenUp()
    {
        quint16 silentPort = 0;
        const int silent = listenLocally(silentPort);
        QVERIFY(silent >= 0);
        const auto closeSilent = qScopeGuard([silent] { ::close(silent); });
        const QString port = QString::number(silentPort);
        qputenv("KALMERO_SERVER", ("host=127.0.0.1 port=" + port + " dbname=kalmero connect_timeout=1").toUtf8());
        QElapsedTimer timer;
        timer.start();
        RecordSet rs(kalmero::machineTable());
        const qint64 waited = timer.elapsed();
        QVERIFY(!rs.isOpen());
        QCOMPARE(rs.problem(),
                 "Der Server „127.0.0.1:" + port + "“ ist nicht erreichbar (keine Antwort innerhalb von 15 Sekunden).");
        // The program's own time-out, not the setting's.
        QVERIFY2(waited >= (kalmero::kServerConnectTimeoutS - 1) * 1000
                     && waited < 2 * kalmero::kServerConnectTimeoutS * 1000,
                 qPrintable(QString::number(waited)));
    }

    // A table made by hand on the server without a key the server numbers:
    // the records could not be told apart, so it is not opened, and the line
    // says why in the operator's words.
    void serverTableWithoutAKey_data()
    {
        // clang-format off
        QTest::addColumn<QString>("table");
        QTest::newRow("no key at all") << "CREATE TABLE \"maschine\" (\"Abstand\" double precision)";
        QTest::newRow("a key the server does not number") << "CREATE TABLE \"maschine\" (id bigint PRIMARY KEY, \"Abstand\" double precision)";
        QTest::newRow("a numbered column that is no key") << "CREATE TABLE \"maschine\" (id bigint GENERATED BY DEFAULT AS IDENTITY, \"Abstand\" double precision)";
        QTest::newRow("a key of two columns") << "CREATE TABLE \"maschine\" (id bigserial, n int, \"Abstand\" double precision, PRIMARY KEY (id, n))";
        // clang-format on
    }
    void serverTableWithoutAKey()
    {
        QFETCH(QString, table);
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useBackend(Backend::Server));
        QVERIFY(runOnServer({table}));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QCOMPARE(rs.rowCount(), 0);
        QCOMPARE(rs.problem(),
                 QString("„maschine“ auf %1 kann nicht gelesen werden (die Tabelle hat keinen Schlüssel, den "
                         "der Server fortlaufend nummeriert).")
                     .arg(kalmero::parseServerSetting(testServer()).host()));
        QVERIFY(!rs.addNew());
        QVERIFY(rs.close());
    }

    // The opening finds the largest key and counts the records in one
    // snapshot of the table: two records another PC commits between the two
    // are neither counted nor listed, and no record is missing. The largest
    // key is found by an aggregate of the test's own that waits for the test
    // (the schema of the test stands before the server's own in the search
    // path), so the other PC commits exactly then.
    void serverOpeningReadsOneSnapshot()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useBackend(Backend::Server));
        QVERIFY(writeMachines({300.0, 400.0}));
        const QString schema = QCoreApplication::applicationName().toLower();
        const QString q = kalmero::quoted(schema);
        QVERIFY(
            runOnServer({"CREATE OR REPLACE FUNCTION " + q
                             + ".langsam_max(a bigint, b bigint) RETURNS bigint LANGUAGE plpgsql AS "
                               "$$BEGIN PERFORM pg_advisory_lock_shared(4711); PERFORM "
                               "pg_advisory_unlock_shared(4711); RETURN greatest(a, b); END$$",
                         "DROP AGGREGATE IF EXISTS " + q + ".max(bigint)",
                         "CREATE AGGREGATE " + q + ".max(bigint) (SFUNC = " + q + ".langsam_max, STYPE = bigint)"}));
        const auto dropAggregate
            = qScopeGuard([q] { runOnServer({"DROP AGGREGATE IF EXISTS " + q + ".max(bigint)"}); });
        const QString setting = testServer() + " options='-c search_path=" + schema + ",pg_catalog'";
        qputenv("KALMERO_SERVER", setting.toUtf8());

        kalmero::ServerConnection other(kalmero::parseServerSetting(setting));
        QVERIFY(other.isOpen());
        QSqlQuery otherPc(other.database());
        QVERIFY(otherPc.exec("SELECT pg_advisory_lock(4711)"));
        RecordSet rs(kalmero::machineTable(), nullptr, RecordSet::Answers::Posted);
        QSqlQuery waiting(other.database());
        QTRY_VERIFY(waiting.exec("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted")
                    && waiting.next() && waiting.value(0).toInt() > 0);
        QVERIFY(otherPc.exec("INSERT INTO \"maschine\" (\"Abstand\") VALUES (500), (600)"));
        QVERIFY(otherPc.exec("SELECT pg_advisory_unlock(4711)"));
        QTRY_VERIFY(rs.isReady());
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.rowCount(), 2);
        QTRY_COMPARE(text(rs, 1, "Abstand"), QString("400"));
        QTRY_VERIFY(!rs.isBusy());
        QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
        QCOMPARE(rs.problem(), QString());
    }

    // Many PCs saving into the same tables at once: every save is either
    // stored or told, and the tables hold exactly what was stored.
    void manyConnectionsSaveAtOnce()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER();
        QVERIFY(useBackend(Backend::Server));
        QVERIFY(runOnServer({kalmero::ServerTable::createStatement(kalmero::machineTable()),
                             kalmero::ServerTable::createStatement(kalmero::toolTable()),
                             "INSERT INTO \"Tabelle1\" (\"Messbrücke\", \"Abzug\") VALUES (0, 0)"}));
        std::vector<std::unique_ptr<QProcess>> children;
        for (int id = 1; id <= kStressConnections; ++id) {
            auto child = std::make_unique<QProcess>();
            child->setProgram(QCoreApplication::applicationFilePath());
            child->setArguments({QString::fromLatin1(kServerSaves), QString::number(id)});
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child->start();
            children.push_back(std::move(child));
        }
        QDeadlineTimer deadline(kStressTimeoutMs);
        QSet<double> stored;
        int counted = 0;
        int told = 0;
        for (auto &child : children) {
            if (!child->waitForFinished(int(qMax<qint64>(1, deadline.remainingTime())))) {
                for (auto &c : children)
                    c->kill();
                for (auto &c : children)
                    c->waitForFinished();
                QFAIL("The connections took too long.");
            }
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            const QStringList lines = QString::fromUtf8(child->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QVERIFY2(child->exitCode() == 0, qPrintable(lines.join('\n')));
            QCOMPARE(lines.size(), kStressSaves);
            for (const QString &line : lines) {
                if (line.startsWith("stored "))
                    stored.insert(line.mid(7).toDouble());
                else if (line == "counted")
                    ++counted;
                else if (line == "told")
                    ++told;
                else
                    QFAIL(qPrintable("A save neither stored nor told: " + line));
            }
        }
        // Every connection stored its machines; the counting met the others.
        QCOMPARE(stored.size(), kStressConnections * kStressSaves / 2);
        QVERIFY(counted > 0);
        QCOMPARE(counted + told, kStressConnections * kStressSaves / 2);
        QSet<double> inTable;
        const QList<QVariantList> machines = rows("maschine.mdb", "maschine");
        for (const QVariantList &row : machines)
            inTable.insert(row.value(0).toDouble());
        QCOMPARE(machines.size(), stored.size());
        QCOMPARE(inTable, stored);
        QCOMPARE(rows("test.mdb", "Tabelle1"), (QList<QVariantList>{{double(counted), 0.0}}));
    }

    void secondCopy_data() { backendRows(); }
    void secondCopy()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0, 400.0}));
        RecordSet first(kalmero::machineTable());
        RecordSet second(kalmero::machineTable());
        QVERIFY(first.isOpen() && second.isOpen());

        // The later change of the same record does not overwrite the earlier;
        // the record then shows what the file holds.
        QVERIFY(type(first, 0, "Abstand", "310"));
        QVERIFY(first.update());
        QVERIFY(type(second, 0, "Abstand", "320"));
        QVERIFY(!second.update());
        QVERIFY2(second.problem().contains("von einem anderen Programm geändert oder gelöscht"),
                 qPrintable(second.problem()));
        QCOMPARE(text(second, 0, "Abstand"), QString("310"));

        // A record deleted by the one and then re-used for a new record is
        // not changed or deleted through the other's old copy.
        first.setCurrentRow(1);
        QVERIFY(first.deleteCurrent());
        QVERIFY(run("maschine.mdb", {keyed("INSERT INTO \"maschine\" (%key, \"Abstand\") VALUES (2, 777)")}));
        second.setCurrentRow(1);
        QVERIFY(!second.deleteCurrent());
        QCOMPARE(text(second, 1, "Abstand"), QString("777"));
        QVERIFY(type(first, 0, "Abstand", "888"));
        QVERIFY(run("maschine.mdb", {keyed("UPDATE \"maschine\" SET \"Abstand\" = 999 WHERE %key = 1")}));
        QVERIFY(!first.update());
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{999.0}, {777.0}}));

        // Records each adds are both kept.
        QVERIFY(first.addNew());
        QVERIFY(type(first, 1, "Abstand", "555"));
        QVERIFY(first.update());
        QVERIFY(second.addNew());
        QVERIFY(type(second, 2, "Abstand", "666"));
        QVERIFY(second.update());
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{999.0}, {777.0}, {555.0}, {666.0}}));
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], kServerSaves) == 0) {
        QCoreApplication app(argc, argv);
        return serverSaves(QByteArray(argv[2]).toInt());
    }
    if (argc == 2 && (qstrcmp(argv[1], kInterruptedSave) == 0 || qstrcmp(argv[1], kOpenMachines) == 0)) {
        QCoreApplication app(argc, argv);
        return qstrcmp(argv[1], kInterruptedSave) == 0 ? interruptedSave() : openMachines();
    }
    testsupport::prepareEnvironment();
    QApplication app(argc, argv);
    testsupport::useGermanNumbers();
    TestRecordSet tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_recordset.moc"
