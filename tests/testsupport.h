#pragma once

#include "tests/testresult.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// The environment every GUI test runs in: offscreen unless a display is
// asked for, a private runtime directory, and the German number format.
inline void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QTemporaryDir runtimeDir;
    QFile::setPermissions(runtimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
    // Neither the tester's own settings nor a server of the shell reach a
    // test: the tables are the files unless a test names the server.
    static QTemporaryDir configDir;
    qputenv("XDG_CONFIG_HOME", configDir.path().toLocal8Bit());
    qunsetenv("KALMERO_SERVER");
}

inline void useGermanNumbers()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

// How a row runs in a child process of the test program (see
// KALMERO_ROW_IN_CHILD).
struct ChildRow
{
    // As the unprivileged user nobody when the test runs as root: write
    // protection does not bind the administrator, and CI runs as root.
    bool ordinaryUser = false;
    // The child's umask; none to keep the test's own.
    int umask = -1;
};

enum class RowRun { Here, PassedInChild, FailedInChild };

// The environment variable that names the row a child process runs.
inline constexpr char kChildRowVariable[] = "KALMERO_TEST_CHILD_ROW";

// Whether every folder on the way to the file lets others pass and the file
// lets them read and run it.
inline bool othersMayRun(const QString &file)
{
    QString path = QFileInfo(file).canonicalFilePath();
    for (bool isFile = true; !path.isEmpty(); isFile = false) {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0)
            return false;
        const mode_t needed = isFile ? S_IROTH | S_IXOTH : S_IXOTH;
        if ((status.st_mode & needed) != needed)
            return false;
        if (path == QLatin1String("/"))
            break;
        path = QFileInfo(path).path();
    }
    return true;
}

// Runs the current row again in a child process of this test program, in a
// folder of its own, as `how` asks; Here when no child is needed (or this
// is the child). The child's output is shown when it fails or skips.
inline RowRun runRowInChild(const ChildRow &how)
{
    QByteArray row = QTest::currentTestFunction();
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        row += QByteArray(":") + tag;
    if (qgetenv(kChildRowVariable) == row)
        return RowRun::Here;
    const bool asNobody = how.ordinaryUser && ::geteuid() == 0;
    if (!asNobody && how.umask < 0)
        return RowRun::Here;

    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (asNobody) {
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody) {
            qWarning("There is no user nobody to run the row as.");
            return RowRun::FailedInChild;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    }
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kalmero-row-XXXXXX"));
    if (!::mkdtemp(folder.data()) || ::chown(folder.constData(), uid, gid) != 0) {
        qWarning("No folder for the child: %s", folder.constData());
        return RowRun::FailedInChild;
    }
    const QString home = QFile::decodeName(folder);
    // The build folder may be closed to other users; the child then runs a
    // copy of the program in its own folder.
    QString program = QCoreApplication::applicationFilePath();
    if (asNobody && !othersMayRun(program)) {
        const QString copy = home + QLatin1Char('/') + QFileInfo(program).fileName();
        if (!QFile::copy(program, copy)
            || !QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther)) {
            qWarning("The test program cannot be copied for the child.");
            QDir(home).removeRecursively();
            return RowRun::FailedInChild;
        }
        program = copy;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), home);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QString::fromLatin1(kChildRowVariable), QString::fromUtf8(row));
    for (const char *name : {"XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.remove(QString::fromLatin1(name));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(home);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const int mask = how.umask;
    child.setChildProcessModifier([asNobody, uid, gid, mask] {
        if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(127);
        if (mask >= 0)
            ::umask(mode_t(mask));
    });
    child.start(program, {QString::fromUtf8(row)});
    const bool ended = child.waitForFinished(240000);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    const QByteArray output = child.readAll();
    QDir(home).removeRecursively();
    // The child runs just this row; a skip there would hide the row again.
    const bool passed = ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains(", 0 failed, 0 skipped");
    if (!passed)
        qWarning("The row in a child process%s:\n%s", asNobody ? " as nobody" : "", output.constData());
    return passed ? RowRun::PassedInChild : RowRun::FailedInChild;
}

} // namespace testsupport

// Runs the current row in a child process as the testsupport::ChildRow
// `how` asks (as an ordinary user, under another umask) and takes its
// verdict; in the child, and where no child is needed, the row goes on.
#define KALMERO_ROW_IN_CHILD(how)                                                                                      \
    do {                                                                                                               \
        const testsupport::RowRun ran = testsupport::runRowInChild(how);                                               \
        if (ran != testsupport::RowRun::Here) {                                                                        \
            QVERIFY2(ran == testsupport::RowRun::PassedInChild, "the row failed in its child process (output above)"); \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// A row that write protection must bind: run by root, it runs as nobody.
#define KALMERO_ROW_AS_ORDINARY_USER() KALMERO_ROW_IN_CHILD((testsupport::ChildRow{true, -1}))

// Like QTEST_MAIN, with the environment above prepared before the application starts.
#define KALMERO_TEST_MAIN(TestObject)                                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        testsupport::prepareEnvironment();                                                                             \
        QApplication app(argc, argv);                                                                                  \
        testsupport::useGermanNumbers();                                                                               \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
