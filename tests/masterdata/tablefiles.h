#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantList>
#include <QtTest>

// Table files written and read past the program, through a connection of
// the test's own, so that what the program stored is checked in the file.
namespace tablefiles {

// Runs statements on a file in the working directory; the connection is
// gone afterwards.
inline bool run(const QString &file, const QStringList &statements, const QList<QVariantList> &arguments = {})
{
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

// A machine table as this program makes it, with the given shaft distances.
inline void writeMachines(const QList<QVariant> &distances)
{
    QStringList statements{QStringLiteral("CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT")};
    QList<QVariantList> arguments{{}};
    for (const QVariant &d : distances) {
        statements << QStringLiteral("INSERT INTO \"maschine\" VALUES (?)");
        arguments << QVariantList{d};
    }
    QVERIFY(run(QStringLiteral("maschine.mdb"), statements, arguments));
}

// A machine table of the given number of records, the shaft distances 1, 2,
// 3 and so on in the order of the row ids.
inline bool writeManyMachines(int count)
{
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
