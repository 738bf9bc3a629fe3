#pragma once

// The throwaway test server's processes (tools/testserver.sh), for the
// tests and benchmarks that make it hang with SIGSTOP and go on with SIGCONT.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <csignal>
#include <sys/types.h>

namespace tablefiles {

// The test server's postmaster, named in its data folder's postmaster.pid;
// 0 when there is none.
inline pid_t serverPostmaster()
{
    const QString ctl = qEnvironmentVariable("KALMERO_TEST_SERVER_CTL");
    QFile pidFile(QFileInfo(ctl).dir().filePath(QStringLiteral("data/postmaster.pid")));
    if (ctl.isEmpty() || !pidFile.open(QIODevice::ReadOnly))
        return 0;
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
    return postmaster > 0 ? postmaster : 0;
}

// The processes of the test server: the postmaster and its children.
inline QList<pid_t> serverProcesses()
{
    const pid_t postmaster = serverPostmaster();
    if (postmaster == 0)
        return {};
    QList<pid_t> pids{postmaster};
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!entry.toInt() || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...: the name may hold spaces, so the fields
        // after its closing parenthesis are read.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toInt() == postmaster)
            pids << pid_t(entry.toInt());
    }
    return pids;
}

// Sends the signal to the test server's processes, the postmaster first so
// that it forks no child after the list is read. A child that ends in the
// meantime (a connection closing) is no failure. The processes signalled;
// empty when the postmaster could not be.
inline QList<pid_t> signalServerProcesses(int signal)
{
    const pid_t postmaster = serverPostmaster();
    if (postmaster == 0 || ::kill(postmaster, signal) != 0)
        return {};
    QList<pid_t> signalled{postmaster};
    for (const pid_t pid : serverProcesses())
        if (pid != postmaster && ::kill(pid, signal) == 0)
            signalled << pid;
    return signalled;
}

} // namespace tablefiles
