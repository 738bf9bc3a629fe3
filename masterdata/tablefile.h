#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QSqlError;

namespace kalmero {

// One of the three master-data files and the table it holds. The file name
// is bare, so it is found in the working directory.
struct TableLayout
{
    QString fileName;
    QString tableName;
    // The fields the dialogs bind, numbers in millimetres.
    QStringList fields;
    // The statements that make a missing file; without them, the table is
    // made of the bound fields as numeric columns.
    QStringList schema;
};

TableLayout machineTable();
TableLayout rollTable();
TableLayout toolTable();

// A column of the table as the file declares it.
struct Column
{
    QString name;
    // Typed text is read as a number in the user's locale: in a column
    // declared INTEGER, REAL or NUMERIC, and in a bound field not declared
    // as text.
    bool numeric = false;
    // Declared INTEGER: a whole number is stored as such.
    bool integer = false;
    // Declared as text: what is typed is stored as typed.
    bool text = false;
    // Declared INTEGER PRIMARY KEY: the column is the row id under a name
    // of its own.
    bool rowId = false;
};

// Identifiers are double-quoted, with a double quote inside a name doubled;
// values never enter a statement as text.
QString quoted(const QString &identifier);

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
class TableFile
{
public:
    // A file opened for reading only is never created and never written,
    // and its integrity is not checked first: nothing is written that damage
    // could spread to, and damage shows as a failed read of the rows it touches.
    enum class Access { Write, Read };

    explicit TableFile(TableLayout layout, Access access = Access::Write);
    ~TableFile();
    TableFile(const TableFile &) = delete;
    TableFile &operator=(const TableFile &) = delete;

    const TableLayout &layout() const { return m_layout; }
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    // One line for the operator when the table cannot be used (or only read),
    // empty otherwise.
    QString problem() const { return m_problem; }

    QSqlDatabase database() const;
    const QList<Column> &columns() const { return m_columns; }
    // The name under which the file's row id is reached; no column of the
    // table hides it.
    const QString &key() const { return m_key; }

    // Releases the file.
    void close();

    // The reason of a failed statement in the operator's words.
    static QString reason(const QSqlError &error);
    // The reason of a failed call to the operating system, by its errno.
    static QString systemReason(int error);
    // A value quoted in a line for the operator: on one line, and a long
    // one cut short.
    static QString shortened(const QString &value);

private:
    bool create();
    void removeLeftovers() const;
    bool openConnection(bool readOnly);
    bool readStructure();
    bool checkIntegrity();
    void fail(const QString &problem);

    TableLayout m_layout;
    QString m_connection;
    QList<Column> m_columns;
    QString m_key;
    QString m_problem;
    bool m_open = false;
    bool m_readOnly = false;
};

} // namespace kalmero
