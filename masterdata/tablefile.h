#pragma once

#include "masterdata/tablesource.h"

#include <QByteArray>

#include <optional>

class QFileInfo;

namespace kalmero {

// The connection to one table file, named uniquely for its owner and removed
// with it. A missing file is created with its table (the bound fields as
// numeric columns that refuse text), so a fresh installation works from the
// first minute. A file that exists but cannot be used as the table is never
// written to: anything but a regular file is refused before it is opened,
// the header is read before SQLite sees the file, and the structure and the
// integrity of the file are checked before anything is written; problem()
// then names the file and the reason. A file the program may write is opened
// for writing at once, so that SQLite can roll back a save that a crash
// interrupted.
class TableFile : public TableSource
{
public:
    // A file opened for reading only is never created and never written,
    // and its integrity is not checked first: nothing is written that damage
    // could spread to, and damage shows as a failed read of the rows it touches.
    explicit TableFile(TableLayout layout, OpenFor access = OpenFor::Writing);
    ~TableFile() override;
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    QSqlDatabase database() const override;
    // Releases the file.
    void close() override;
    // The file's bare name.
    QString name() const override { return m_layout.fileName; }
    QString reasonOf(const QSqlError &error) const override { return reason(error); }
    QString beginRead() const override { return QStringLiteral("BEGIN"); }
    // The write lock is taken at once, so a second program waits there
    // rather than failing halfway.
    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString insert(const QStringList &columns, bool keyChosen) const override;
    bool takesLastKey(bool keyChosen) const override { return !keyChosen; }
    QString returningKey() const override;

    // The reason of a failed statement in the operator's words.
    static QString reason(const QSqlError &error);

    // Written by a newer SQLite in a format this one can read but not write;
    // the file is then open read-only.
    bool isNewerFormat() const { return m_newerFormat; }

    // Removes what a creation killed halfway left behind: files of the
    // temporary file's name (with SQLite's journal, log and index beside
    // them) that hold nothing but (a part of) the empty table. Any other
    // file stays where it is. Done before a creation; a file that is kept
    // open for good (the job journal) does it when it is opened for writing.
    void removeLeftovers() const;

private:
    // The steps of opening, in their order; a step that fails has said why
    // through fail().

    // Refuses a name that may not be used and creates a missing file.
    bool findOrCreate(OpenFor access);
    // Refuses a folder, a pipe, a socket or a device under the name.
    bool isPlainFile(const QFileInfo &target);
    // The first bytes of a file SQLite can read.
    std::optional<QByteArray> readHeader();
    // Whether a reader that may not write opens the file without a log.
    bool readsAsItStands(const QByteArray &header, const QFileInfo &target) const;
    bool create();
    bool holdsOnlyTheEmptyTable(const QString &path) const;
    // asItStands reads the file without locks and without looking for a
    // journal or a log beside it.
    bool openConnection(bool readOnly, bool asItStands = false);
    // The table, its columns, the bound fields among them and the key.
    bool readStructure();
    bool findTable();
    bool readColumns();
    // Adds the fields a later version added to a table made before it.
    bool completeFields();
    bool findBoundFields();
    bool findKey();
    Column *column(const QString &name);
    // Fails with the reason the file cannot be read; always false.
    bool unreadable(const QString &why);
    bool checkIntegrity();
    void fail(const QString &problem);

    QString m_connection;
    bool m_newerFormat = false;
    // The table may be completed with the fields a later version added, and
    // those it lacks.
    bool m_completable = false;
    QStringList m_toComplete;
};

} // namespace kalmero
