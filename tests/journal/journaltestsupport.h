#pragma once

#include "journal/entry.h"
#include "journal/journalstore.h"
#include "tests/masterdata/tablefiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantMap>

namespace journaltest {

namespace journal = kalmero::journal;

inline const QString kFile = QStringLiteral("auftragsbuch.sqlite");

using tablefiles::Backend;
using tablefiles::backendName;

inline const char *kEntriesInOrder
    = "SELECT a.*, u.grund FROM auftragsbuch AS a LEFT JOIN ungueltig AS u ON u.eintrag = a.id ORDER BY a.id";

inline void readRows(QSqlQuery &q, QList<QVariantMap> &rows)
{
    if (q.exec(kEntriesInOrder))
        while (q.next()) {
            QVariantMap row;
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                row.insert(r.fieldName(i), q.value(i));
            rows << row;
        }
}

inline const QList<Backend> kBackends{Backend::Files, Backend::Server};

// A row of a data table whose first column is "backend", the back end named
// in its tag.
inline QTestData &newRow(Backend backend, const char *tag)
{
    return QTest::addRow("%s, %s", tag, backendName(backend)) << backend;
}

// Puts the journal on the given back end; on the server, without the
// journal's tables of an earlier test. False when that fails.
inline bool useJournalBackend(Backend backend)
{
    if (!tablefiles::useBackend(backend))
        return false;
    return backend == Backend::Files
        || tablefiles::runOnServer({"DROP TABLE IF EXISTS auftragsbuch, ungueltig CASCADE"});
}

// A statement run past the program on the journal; whether it succeeded.
inline bool tamper(const QString &statement)
{
    if (tablefiles::backend() == Backend::Server)
        return tablefiles::runOnServer({statement});
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "tamper");
        db.setDatabaseName(kFile);
        ok = db.open() && QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase("tamper");
    return ok;
}

// The journal's rows as an independent reader sees them, oldest first; the
// marks joined in as "grund".
inline QList<QVariantMap> readEntries(const QString &path = kFile)
{
    QList<QVariantMap> rows;
    if (tablefiles::backend() == Backend::Server) {
        kalmero::ServerConnection server(kalmero::parseServerSetting(tablefiles::serverSetting()));
        QSqlQuery q(server.database());
        if (server.isOpen())
            readRows(q, rows);
        return rows;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "journal-reader");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            readRows(q, rows);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("journal-reader");
    return rows;
}

// Every file below the folder with a digest of its bytes, to see that nothing
// changed. The shared-memory index beside a journal's write-ahead log is left
// out: every reader writes its marks there, and it holds no data.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith("-shm"))
            continue;
        QFile file(path);
        QByteArray digest("<no regular file>");
        if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
        files.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return files;
}

// An entry for a fixture journal.
inline journal::Entry entry(const QString &time, journal::Kind kind, const QString &order,
                            const QList<QPair<journal::Quantity, QString>> &values)
{
    journal::Entry e;
    e.time = QDateTime::fromString(time, Qt::ISODate);
    e.kind = kind;
    e.order = order;
    for (const auto &[quantity, text] : values)
        e.text(quantity) = text;
    return e;
}

} // namespace journaltest
