// A program that records journal entries, numbered from its argument on,
// until it is killed; each entry the journal has taken onto the disk (the
// journal's file, or the outbox) is announced on standard output once the
// journal has answered. The journal goes where KALMERO_SERVER puts it, its
// outbox in the working directory.
//
// Called as "paced FIRST MS", it hands an entry over every MS milliseconds
// and announces each, with the time in milliseconds since 1970, as soon as
// record() has returned: the moment the program goes on as if it were kept.
//
// Called as "leftover NAME COUNT [STATEMENT]", it starts the creation of a
// journal in the file NAME, as the program creates a missing journal, and is
// killed by itself after the first COUNT statements (and the extra one),
// with the file still open: what a creation killed halfway leaves behind.

#include "journal/journal.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace {

namespace journal = kalmero::journal;

int killedCreation(const QString &name, int count, const QString &extra)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(name);
    if (!db.open())
        return 1;
    QSqlQuery q(db);
    const QStringList schema = journal::JournalStore::layout().schema;
    for (int i = 0; i < count && i < schema.size(); ++i)
        if (!q.exec(schema.at(i)))
            return 1;
    if (!extra.isEmpty() && !q.exec(extra))
        return 1;
    std::fflush(stdout);
    std::raise(SIGKILL);
    return 1;
}

journal::Entry numbered(int n)
{
    journal::Entry entry;
    entry.time = QDateTime::currentDateTime();
    entry.kind = journal::Kind::Messung;
    entry.order = QString::number(n);
    entry.text(journal::Quantity::Material) = QStringLiteral("40");
    return entry;
}

int paced(int first, int ms)
{
    journal::Journal writer;
    for (int n = first;; ++n) {
        writer.record(numbered(n), {",", "."});
        std::printf("%d %lld\n", n, QDateTime::currentMSecsSinceEpoch());
        std::fflush(stdout);
        QThread::msleep(ms);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && QByteArray(argv[1]) == "leftover")
        return killedCreation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]).toInt(),
                              argc >= 5 ? QString::fromLocal8Bit(argv[4]) : QString());
    if (argc == 4 && QByteArray(argv[1]) == "paced")
        return paced(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    if (argc < 2)
        return 2;
    journal::Journal writer;
    for (int n = QString::fromLocal8Bit(argv[1]).toInt();; ++n) {
        writer.record(numbered(n), {",", "."});
        // Taken onto the disk, whatever the server does meanwhile.
        while (writer.pending() > 0)
            QThread::msleep(1);
        QCoreApplication::sendPostedEvents(&writer);
        if (writer.lostCount() > 0)
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
