#pragma once

#include "masterdata/sqlname.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QSqlError;

namespace kalmero {

class ConnectionLine;

// The values a number field may take, where the field's physics bounds
// them: a value outside is refused with its reason, and a table that
// declares the field as text is not used, since text could not be checked.
struct FieldRange
{
    QString field;
    // The field as the operator's lines name it, with its article.
    QString name;
    double lowest = 0;
    double highest = 0;
    QString unit;
};

// One of the master-data files and the table it holds. The file name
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
    // Bound fields that hold text as typed (a designation) rather than a number.
    QStringList textFields = {};
    // The records a new table starts with, their values in the order of the
    // fields. They are written in the transaction that makes the table, so
    // no table is ever found half-filled.
    QList<QVariantList> seed = {};
    // The bound number fields with a range of their own.
    QList<FieldRange> ranges = {};
    // Number fields a later version added: a table made before lacks them
    // and is completed with the field, 0 in every record, when it is opened
    // for writing.
    QStringList addedFields = {};

    // The range of a field, or null.
    const FieldRange *range(const QString &field) const;
};

TableLayout machineTable();
TableLayout rollTable();
TableLayout toolTable();
// The materials: designation, minimum yield strength, modulus of elasticity
// and hardening modulus (N/mm²), made with a few common grades.
TableLayout gradeTable();

// What a table, in a file or on a server, is opened for: one opened for
// reading only is never created, completed or written to.
enum class OpenFor { Writing, Reading };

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

// Where a master-data table lives: a file of its own on this PC (SQLite), or
// a PostgreSQL server that a workshop's PCs share. The record set works on
// either through this; it asks only where the two speak differently, so
// every dialog behaves alike on both.
class TableSource
{
public:
    virtual ~TableSource() = default;

    const TableLayout &layout() const { return m_layout; }
    bool isOpen() const { return m_open; }
    bool isReadOnly() const { return m_readOnly; }
    // One line for the operator when the table cannot be used (or only read),
    // empty otherwise.
    QString problem() const { return m_problem; }
    const QList<Column> &columns() const { return m_columns; }
    // The expression that reaches a record's key; no column of the grid
    // hides it.
    const QString &key() const { return m_key; }

    virtual QSqlDatabase database() const = 0;
    // Releases the table.
    virtual void close() = 0;
    // The table as the operator's lines name it.
    virtual QString name() const = 0;
    // The reason of a failed statement in the operator's words.
    virtual QString reasonOf(const QSqlError &error) const = 0;
    // The statements that begin a transaction that reads one state of the
    // table, and one that writes to it.
    virtual QString beginRead() const = 0;
    virtual QString beginWrite() const = 0;
    // An expression read with every record that changes whenever anybody
    // changes the record; empty where the values themselves are compared.
    virtual QString version() const { return {}; }
    // Appends a record with values for the named columns, one placeholder
    // each, and returns its key; see takesLastKey().
    virtual QString insert(const QStringList &columns, bool keyChosen) const = 0;
    // insert() takes as its first argument the largest key when the table
    // was opened, so that a new record comes after every record listed.
    virtual bool takesLastKey(bool keyChosen) const = 0;
    // The clause that returns the key of a row written.
    virtual QString returningKey() const = 0;
    // Takes up again a connection lost with the given error, before a
    // statement that has not reached the table; false where there is none to
    // take up.
    virtual bool reconnect(const QSqlError &failed)
    {
        Q_UNUSED(failed);
        return false;
    }
    // The connection's socket where a thread waiting for an answer may cut
    // it (see ConnectionLine); none for a file.
    virtual std::shared_ptr<ConnectionLine> line() const { return {}; }

    // A value quoted in a line for the operator: on one line, and a long
    // one cut short.
    static QString shortened(const QString &value);

protected:
    explicit TableSource(TableLayout layout)
        : m_layout(std::move(layout))
    {
    }

    TableLayout m_layout;
    QList<Column> m_columns;
    QString m_key;
    QString m_problem;
    bool m_open = false;
    bool m_readOnly = false;
};

// The table where the settings put it: on the server named there, or in its
// file in the working directory when no server is set.
std::unique_ptr<TableSource> openTable(const TableLayout &layout);

} // namespace kalmero
