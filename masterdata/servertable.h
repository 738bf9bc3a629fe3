#pragma once

#include "masterdata/server.h"
#include "masterdata/tablesource.h"

#include <QSqlError>

namespace kalmero {

// A master-data table on the workshop's PostgreSQL server, through a
// connection of its own. A missing table is created (a key the server
// numbers, then the bound fields as numeric columns), so that the first PC
// to open a dialog sets the server up; a table made by hand needs such a key
// too. The key is the record's identity and stays out of the grid, as the
// row id of a file does. A record's version is the server's own: xmin, the
// transaction that last wrote it, changes with every change by anybody, so
// a record is changed or deleted only as it was read.
class ServerTable : public TableSource
{
public:
    ServerTable(TableLayout layout, const ServerSetting &setting);
    ~ServerTable() override;
    ServerTable(const ServerTable &) = delete;
    ServerTable &operator=(const ServerTable &) = delete;

    QSqlDatabase database() const override { return m_server.database(); }
    void close() override;
    // „maschine“ auf host: short enough for the dialog's line with a reason
    // after it; the line of an unreachable server names the port too.
    QString name() const override;
    QString reasonOf(const QSqlError &error) const override { return ServerConnection::reason(error); }
    // Both counts of the opening come from one snapshot of the table.
    QString beginRead() const override { return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"); }
    QString beginWrite() const override { return QStringLiteral("BEGIN"); }
    QString version() const override { return QStringLiteral("xmin::text"); }
    QString insert(const QStringList &columns, bool keyChosen) const override;
    // The server numbers new records itself: its sequence only grows, so a
    // new record comes after every one listed.
    bool takesLastKey(bool) const override { return false; }
    QString returningKey() const override { return QStringLiteral(" RETURNING ") + m_key; }
    bool reconnect(const QSqlError &failed) override;
    std::shared_ptr<ConnectionLine> line() const override { return m_server.line(); }

    // The statement that creates the table of a layout, for the README and
    // the tests alike.
    static QString createStatement(const TableLayout &layout, bool ifNotExists = true);
    static QString keyColumn() { return QStringLiteral("id"); }
    // The name() of the layout's table on the server of the setting.
    static QString nameOn(const TableLayout &layout, const ServerSetting &setting);

private:
    bool exists(bool &found);
    bool create();
    // The table and its first records; false with m_createError set when it fails.
    bool makeTable();
    bool readStructure();
    bool checkWritable();
    void fail(const QString &problem);

    ServerConnection m_server;
    QSqlError m_createError;
};

} // namespace kalmero
