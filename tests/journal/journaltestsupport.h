#pragma once

#include "journal/entry.h"
#include "journal/journalfile.h"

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

// The journal's rows as an independent reader sees them, oldest first; the
// marks joined in as "grund".
inline QList<QVariantMap> readEntries(const QString &path = kFile)
{
    QList<QVariantMap> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "journal-reader");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT a.*, u.grund FROM auftragsbuch AS a LEFT JOIN ungueltig AS u ON u.eintrag = a.id "
                       "ORDER BY a.id"))
                while (q.next()) {
                    QVariantMap row;
                    const QSqlRecord r = q.record();
                    for (int i = 0; i < r.count(); ++i)
                        row.insert(r.fieldName(i), q.value(i));
                    rows << row;
                }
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
