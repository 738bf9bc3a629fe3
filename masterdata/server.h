#pragma once

#include "masterdata/sqlname.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QSqlError;

namespace kalmero {

// How long opening a connection to the server may take before it is given
// up, and how long one statement may run there.
constexpr int kServerConnectTimeoutS = 15;
constexpr int kServerStatementTimeoutS = 30;
// How long the screen waits for the server to answer a save before it is
// told as failed: the server's own time-out does not help when the server
// hangs.
constexpr int kServerAnswerDeadlineS = 5;
// A connection that could not be opened is tried again on the operator's
// next action that needs it, but not before this many seconds have passed
// (typing into a filter is no reason to wait another 15 seconds).
constexpr int kServerRetryIntervalS = 30;

// A name for a connection of Qt SQL, unique in the program over every
// thread, of the given kind ("kalmero-table", "kalmero-server").
QString uniqueConnectionName(const char *kind);

// The PostgreSQL server a workshop shares its tables on, as the settings
// name it: key [Tabellen] Server of kalmero.conf in the user's configuration
// folder, in libpq's key/value form ("host=… port=… dbname=… user=…
// sslmode=…"); the environment variable KALMERO_SERVER overrides it. No
// password is ever taken from there: libpq's password file (~/.pgpass,
// PGPASSFILE) or peer authentication supply it, so the program never holds
// one it could store or show.
struct ServerSetting
{
    // The settings as parsed, without any password; empty without a server.
    QList<QPair<QString, QString>> options;
    // One line for the operator about the setting itself (a password left
    // out, a setting that cannot be read); empty when all is well.
    QString problem;
    // A setting that cannot be used at all: nothing is opened, neither on the
    // server nor in a file, and problem() says why.
    bool unusable = false;

    bool isSet() const { return !options.isEmpty() || unusable; }
    // The value of one key, empty when it is not given.
    QString value(const QString &key) const;
    // The server's host (or socket folder), localhost when none is given.
    QString host() const;
    // The server as the operator's lines name it: its host and the port when
    // one is given.
    QString serverName() const;
};

// The settings file: kalmero/kalmero.conf in the user's configuration folder.
QString settingsFile();
// The setting in force: KALMERO_SERVER if it is set (also when empty, which
// then means the files), else the settings file.
ServerSetting serverSetting();
// A setting from its text in libpq's key/value form.
ServerSetting parseServerSetting(const QString &text);

// The socket of an open connection, shared with the thread that waits for
// it: cut() shuts it down, so that the statement blocked on it fails at once
// instead of waiting for a server that hangs; the connection is then taken
// up again only by the next work that needs it.
class ConnectionLine
{
public:
    void cut();
    bool wasCut() const { return m_cut; }

private:
    friend class ServerConnection;
    std::mutex m_mutex;
    int m_socket = -1;
    std::atomic<bool> m_cut = false;
};

// One connection of its own to the server, named uniquely and removed with
// this object. Opening waits at most kServerConnectTimeoutS; a statement
// that runs longer than kServerStatementTimeoutS is cancelled by the server.
// Usable from any thread, but each connection only in the thread that made
// it (a rule of Qt SQL).
class ServerConnection
{
public:
    explicit ServerConnection(const ServerSetting &setting);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    const ServerSetting &setting() const { return m_setting; }
    // Why the server could not be reached, as one line naming the server:
    // "Der Server „…“ ist nicht erreichbar (…)."; empty while it is open.
    const QString &problem() const { return m_problem; }

    // Opens the connection again after it was lost (the server restarted,
    // say); true when it is open afterwards.
    bool reopen();
    void close();

    // The reason of a failed statement or connection in the operator's words.
    // The server's own texts are English and never shown.
    static QString reason(const QSqlError &error);
    // The connection itself failed: nothing of the statement reached the
    // server, or its answer was lost.
    static bool isConnectionLost(const QSqlError &error);

    // The socket, to be cut from another thread.
    std::shared_ptr<ConnectionLine> line() const { return m_line; }
    // How many times the program has tried to open a connection to a
    // server, over every thread: a connection is opened once and kept.
    static int attempts();

private:
    bool open();
    void forgetSocket();

    std::shared_ptr<ConnectionLine> m_line = std::make_shared<ConnectionLine>();
    ServerSetting m_setting;
    QString m_connection;
    QString m_problem;
    bool m_open = false;
};

} // namespace kalmero
