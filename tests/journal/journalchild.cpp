// A program that records journal entries, numbered from its argument on,
// until it is killed; each entry the journal has written or kept waiting is
// announced on standard output once the journal has answered. The journal
// goes where KALMERO_SERVER puts it, its outbox in the working directory.

#include "journal/journal.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    namespace journal = kalmero::journal;
    journal::Journal writer;
    for (int n = QString::fromLocal8Bit(argv[1]).toInt();; ++n) {
        journal::Entry entry;
        entry.time = QDateTime::currentDateTime();
        entry.kind = journal::Kind::Messung;
        entry.order = QString::number(n);
        entry.text(journal::Quantity::Material) = QStringLiteral("40");
        writer.record(entry, {",", "."});
        writer.waitForIdle();
        if (writer.lostCount() > 0)
            return 1;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
