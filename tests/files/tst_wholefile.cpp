#include "files/wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The disk of a test: real writes, at most kPiece bytes each (as a disk that
// takes part of a write does), and the call chosen by the row fails.
constexpr size_t kPiece = 4096;
struct FailingDisk
{
    QString call;
    int failAt = 0;
    int error = 0;
    bool partialBeforeFailing = false;
    int writes = 0;
} disk;

ssize_t diskWrite(int fd, const void *data, size_t size)
{
    ++disk.writes;
    if (disk.call == "write" && disk.writes == disk.failAt) {
        // A full disk first takes what still fits, then refuses.
        if (disk.partialBeforeFailing) {
            disk.partialBeforeFailing = false;
            --disk.writes;
            return ::write(fd, data, std::min<size_t>(size, 10));
        }
        errno = disk.error;
        return -1;
    }
    return ::write(fd, data, std::min(size, kPiece));
}

int diskFsync(int fd)
{
    if (disk.call == "fsync") {
        errno = disk.error;
        return -1;
    }
    return ::fsync(fd);
}

int diskClose(int fd)
{
    const int closed = ::close(fd);
    if (disk.call == "close") {
        errno = disk.error;
        return -1;
    }
    return closed;
}

const kalmero::DiskCalls kFailingDisk{diskWrite, diskFsync, diskClose};

// 200 kB of lines, so that the file takes several buffers and many writes.
QByteArray content()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += QByteArray::number(i).rightJustified(38, '0') + "\r\n";
    return bytes;
}

} // namespace

// A file written whole or not at all, on a disk that fails in each of the
// ways a workshop meets: full, over the user's quota, a medium pulled out;
// at a write, at the flush to the disk, at the close.
class TestWholeFile : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Files other than those the test made itself: the hidden file must go.
    QStringList leftovers() const
    {
        QStringList names = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll("export.csv");
        names.removeAll("ordner");
        return names;
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Writes the content through the writer in pieces as the export does.
    static bool writeWhole(kalmero::WholeFile &file, const QByteArray &bytes)
    {
        if (!file.open())
            return false;
        for (qsizetype at = 0; at < bytes.size(); at += 1000)
            file.write(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(1000, bytes.size() - at)));
        return file.commit();
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        disk = FailingDisk();
    }
    void cleanup() { m_dir.reset(); }

    void written_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("a new file") << false;
        QTest::newRow("over an earlier file") << true;
    }
    void written()
    {
        QFETCH(bool, earlier);
        const QString target = path("export.csv");
        if (earlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("alt");
        }
        kalmero::WholeFile file(target, kFailingDisk);
        QVERIFY2(writeWhole(file, content()), qPrintable(file.problem()));
        QVERIFY(file.problem().isEmpty());
        QCOMPARE(read(target), content());
        QVERIFY(disk.writes > 40);
        QCOMPARE(leftovers(), QStringList());
    }

    void diskFails_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("failAt");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("reason");
        const QString full = "der Datenträger ist voll";
        const QString quota = "der Speicherplatz, der dem Benutzer zusteht, ist aufgebraucht";
        const QString pulled = "der Datenträger meldet einen Schreibfehler; vielleicht wurde er entfernt";
        // clang-format off
        QTest::newRow("full disk, first write")           << "write" << 1  << ENOSPC << false << full;
        QTest::newRow("full disk, a write in the middle") << "write" << 20 << ENOSPC << true  << full;
        QTest::newRow("full disk, the last write")        << "write" << 49 << ENOSPC << true  << full;
        QTest::newRow("full disk, told at the flush")     << "fsync" << 0  << ENOSPC << false << full;
        QTest::newRow("quota, a write")                   << "write" << 30 << EDQUOT << false << quota;
        QTest::newRow("quota, told at the close")         << "close" << 0  << EDQUOT << false << quota;
        QTest::newRow("medium pulled, a write")           << "write" << 10 << EIO    << false << pulled;
        QTest::newRow("medium pulled, the flush")         << "fsync" << 0  << EIO    << false << pulled;
        QTest::newRow("medium gone, a write")             << "write" << 5  << ENODEV << false << "der Datenträger ist nicht mehr angeschlossen";
        QTest::newRow("file too large for the medium")    << "write" << 40 << EFBIG  << false << "die Datei wird zu groß für den Datenträger";
        // clang-format on
    }
    void diskFails()
    {
        QFETCH(QString, call);
        QFETCH(int, failAt);
        QFETCH(int, error);
        QFETCH(bool, partial);
        QFETCH(QString, reason);
        for (const bool earlier : {false, true}) {
            init();
            disk = {call, failAt, error, partial};
            const QString target = path("export.csv");
            if (earlier) {
                QFile old(target);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("die frühere Datei");
            }
            kalmero::WholeFile file(target, kFailingDisk);
            QVERIFY(!writeWhole(file, content()));
            if (call == "write")
                QCOMPARE(disk.writes, failAt);
            QCOMPARE(file.problem(),
                     "Die Datei kann nicht geschrieben werden (" + reason
                         + (earlier ? "); die frühere Datei bleibt unverändert." : ")."));
            QCOMPARE(read(target), earlier ? QByteArray("die frühere Datei") : QByteArray("<none>"));
            QCOMPARE(leftovers(), QStringList());
        }
    }

    // The kernel itself refuses: a file size limit, as a full disk does,
    // where the last buffered write of the file crosses it.
    void fileSizeLimit()
    {
        const QString target = path("export.csv");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("die frühere Datei");
        }
        const QByteArray bytes = content();
        struct rlimit before = {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        limited.rlim_cur = rlim_t(bytes.size() - 100);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        kalmero::WholeFile file(target);
        const bool written = writeWhole(file, bytes);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!written);
        QCOMPARE(file.problem(),
                 QString("Die Datei kann nicht geschrieben werden (die Datei wird zu groß für den "
                         "Datenträger); die frühere Datei bleibt unverändert."));
        QCOMPARE(read(target), QByteArray("die frühere Datei"));
        QCOMPARE(leftovers(), QStringList());
    }

    void notAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        // clang-format off
        QTest::newRow("a folder")         << "ordner"           << "das ist ein Ordner, keine Datei";
        QTest::newRow("a missing folder") << "fehlt/export.csv" << "der Ordner „$DIR/fehlt“ ist nicht vorhanden";
        QTest::newRow("a device")         << "/dev/null"        << "das ist keine gewöhnliche Datei";
        // clang-format on
    }
    void notAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QVERIFY(QDir(m_dir->path()).mkdir("ordner"));
        kalmero::WholeFile file(name.startsWith('/') ? name : path(name));
        QVERIFY(!writeWhole(file, "x"));
        QCOMPARE(file.problem(),
                 "Die Datei kann nicht geschrieben werden (" + reason.replace("$DIR", m_dir->path()) + ").");
        QVERIFY(QFileInfo(path("ordner")).isDir());
        QCOMPARE(leftovers(), QStringList());
    }

    // The hidden file of a write that was killed goes with the next write
    // of that file once it is old; nothing else does.
    void leftoversOfAKilledWrite()
    {
        const auto make = [this](const QString &name, int ageS) {
            QFile file(path(name));
            return file.open(QIODevice::WriteOnly) && file.write("halb") == 4 && file.flush()
                && file.setFileTime(QDateTime::currentDateTime().addSecs(-ageS), QFileDevice::FileModificationTime);
        };
        // clang-format off
        QVERIFY(make(".export.csv.kalmero-Ab12Cd", 3600));   // the leftover
        QVERIFY(make(".export.csv.kalmero-Xy34Zw", 60));     // a write still running
        QVERIFY(make(".export.csv.kalmero-abc", 3600));      // not the program's name
        QVERIFY(make("export.csv.kalmero-Ab12Cd", 3600));    // not hidden
        QVERIFY(make(".export.csv.backup", 3600));           // the operator's own
        QVERIFY(make(".andere.csv.kalmero-Ab12Cd", 3600));   // another file's
        // clang-format on
        QVERIFY(QFile::link(path(".export.csv.backup"), path(".export.csv.kalmero-Qq11Ww")));
        kalmero::WholeFile file(path("export.csv"));
        QVERIFY(writeWhole(file, "neu"));
        QCOMPARE(QDir(m_dir->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{".andere.csv.kalmero-Ab12Cd", ".export.csv.backup", ".export.csv.kalmero-Qq11Ww",
                              ".export.csv.kalmero-Xy34Zw", ".export.csv.kalmero-abc", "export.csv",
                              "export.csv.kalmero-Ab12Cd"}));
    }

    // An earlier file the operator made write-protected stays, although the
    // folder would let a new file take its name. Permissions do not bind
    // root, so the write runs as an ordinary user (nobody) in a child.
    void writeProtectedEarlierFile()
    {
        const QString target = path("export.csv");
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("geschützt");
        }
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::Permissions(0x7777)));
        std::fflush(stderr);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(3);
            kalmero::WholeFile file(target);
            const bool written = writeWhole(file, "neu");
            std::fprintf(stderr, "%s\n", qPrintable(file.problem()));
            ::_exit(
                !written
                        && file.problem()
                            == "Die Datei kann nicht geschrieben werden (die Datei ist schreibgeschützt); die frühere "
                               "Datei bleibt unverändert."
                    ? 0
                    : 1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(read(target), QByteArray("geschützt"));
        QCOMPARE(leftovers(), QStringList());
    }

    // The new file has the permissions the user's files get, or those of the
    // file it replaces.
    void permissions()
    {
        const QString target = path("export.csv");
        const mode_t mask = ::umask(077);
        {
            kalmero::WholeFile file(target);
            QVERIFY(writeWhole(file, "neu"));
        }
        QCOMPARE(QFileInfo(target).permissions() & 0x0077, QFile::Permissions());
        ::umask(022);
        QVERIFY(
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup));
        {
            kalmero::WholeFile file(target);
            QVERIFY(writeWhole(file, "neuer"));
        }
        ::umask(mask);
        QVERIFY(QFileInfo(target).permissions().testFlag(QFile::WriteGroup));
        QCOMPARE(read(target), QByteArray("neuer"));
    }
};

QTEST_APPLESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
