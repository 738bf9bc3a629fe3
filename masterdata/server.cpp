/*
 * Reads the shared-server setting from KALMERO_SERVER or the settings file, parses its libpq
 * key/value text into options with any password dropped, and opens a uniquely named Qt PostgreSQL
 * connection from those options. ServerConnection keeps its own copy of the parsed setting, maps
 * host, port, dbname and user onto Qt's fields, and passes the rest as quoted libpq options with
 * the program's own time-outs. After a successful open, the socket is stored in the shared
 * ConnectionLine under its mutex, so that cut() on another thread can shut it down; forgetSocket()
 * clears it before every reopen and close. reason() and isConnectionLost() turn a QSqlError into
 * operator text, by SQLSTATE first and by libpq's English or German message text when no state is
 * given.
 */
#include "masterdata/server.h"

#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <QSqlDriver>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/socket.h>

namespace kalmero {

namespace {

// Connections are opened on the stores' threads and the journal's.
std::atomic<int> g_connectionNumber = 0;
// Incremented once for each db.open() call in open(), whether it succeeds or not; attempts() reads
// it from any thread.
std::atomic<int> g_attempts = 0;

// The socket of a connection of Qt's PostgreSQL driver. libpq is loaded with
// the driver; its PQsocket() is looked up there rather than linked, so that
// the program needs no more of PostgreSQL than the driver does.
int socketOf(const QSqlDatabase &db)
{
    // Without a driver, or with a handle that is not a PGconn*, there is no socket to record, and
    // -1 is returned; cut() then only sets the flag.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    using PQsocketFunction = int (*)(const void *);
    // Looked up once per process, because the static is initialised once. RTLD_NOLOAD only finds
    // libpq when it is already loaded by the driver and never loads it, so without it pqSocket
    // stays null and every call returns -1.
    static const auto pqSocket = [] {
        void *libpq = ::dlopen("libpq.so.5", RTLD_LAZY | RTLD_NOLOAD);
        return libpq ? reinterpret_cast<PQsocketFunction>(::dlsym(libpq, "PQsocket")) : nullptr;
    }();
    // The variant holds the PGconn pointer itself, which is read out as an opaque pointer for
    // PQsocket; a null connection gives -1.
    const void *connection = *static_cast<void *const *>(handle.constData());
    return pqSocket && connection ? pqSocket(connection) : -1;
}

// A value in libpq's quoting: single quotes, a quote or backslash inside
// escaped with a backslash.
QString libpqQuoted(const QString &value)
{
    // Backslashes are doubled first, so that the backslashes added before quotes are not doubled
    // again: a'b\c becomes 'a\'b\\c'.
    QString v = value;
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Wraps a reason into the full operator line, which also says that no table is opened.
QString unusableSetting(const QString &why)
{
    return QStringLiteral("Die Einstellung „Server“ kann nicht verwendet werden (") + why
        + QStringLiteral("); keine Tabelle wird geöffnet.");
}

// A case-insensitive substring test of a UTF-8 literal, used for libpq's message texts.
bool contains(const QString &text, const char *part)
{
    return text.contains(QString::fromUtf8(part), Qt::CaseInsensitive);
}

// libpq writes its texts in the user's language, and in them why the
// operating system refused ("Connection refused", "Verbindungsaufbau
// abgelehnt") as strerror() says it in this process: that text is looked
// for, whatever the language.
bool namesSystemError(const QString &text, int error)
{
    // The result of strerror_r is used as returned rather than read from the buffer; an empty text
    // is refused, because an empty string would be found in any message.
    std::array<char, 256> buffer{};
    const QString said = QString::fromLocal8Bit(strerror_r(error, buffer.data(), buffer.size()));
    return !said.isEmpty() && text.contains(said, Qt::CaseInsensitive);
}

} // namespace

// An SQL identifier in double quotes, with each quote inside doubled: my"tab becomes "my""tab".
QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString ServerSetting::value(const QString &key) const
{
    // The first pair with the key wins; a later duplicate key is never returned.
    for (const auto &[k, v] : options)
        if (k == key)
            return v;
    return {};
}

QString ServerSetting::host() const
{
    // Falls back from host to hostaddr, then to localhost: "port=5433" alone names
    // "localhost:5433", and "host=db" names "db".
    QString host = value(QStringLiteral("host"));
    if (host.isEmpty())
        host = value(QStringLiteral("hostaddr"));
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

QString ServerSetting::serverName() const
{
    const QString port = value(QStringLiteral("port"));
    return port.isEmpty() ? host() : host() + QLatin1Char(':') + port;
}

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/kalmero/kalmero.conf");
}

ServerSetting serverSetting()
{
    // A set but empty variable still wins here and parses to an empty setting, so the settings
    // file is not read.
    if (qEnvironmentVariableIsSet("KALMERO_SERVER"))
        return parseServerSetting(qEnvironmentVariable("KALMERO_SERVER"));
    const QSettings settings(settingsFile(), QSettings::IniFormat);
    // An INI value with commas (several hosts) is read as a list.
    const QVariant value = settings.value(QStringLiteral("Tabellen/Server"));
    // QSettings reads an INI value with commas as a list; joining it again gives back the
    // comma-separated host list.
    if (value.typeId() == QMetaType::QStringList)
        return parseServerSetting(value.toStringList().join(QLatin1Char(',')));
    return parseServerSetting(value.toString());
}

ServerSetting parseServerSetting(const QString &text)
{
    ServerSetting setting;
    // Any refusal drops every option parsed so far, so an unusable setting never carries half of
    // its options.
    const auto refuse = [&](const QString &why) {
        setting.options.clear();
        setting.unusable = true;
        setting.problem = unusableSetting(why);
        return setting;
    };
    // Empty text gives a default setting with isSet() false: no server at all, not an error.
    if (text.trimmed().isEmpty())
        return setting;
    // The URI form is refused rather than parsed, because only key=value pairs are read below.
    if (text.trimmed().startsWith(QLatin1String("postgres"), Qt::CaseInsensitive)
        && text.contains(QLatin1String("://")))
        return refuse(QStringLiteral("sie ist eine Adresse, nicht in der Form „host=… dbname=… user=…“"));

    bool password = false;
    int i = 0;
    const int n = int(text.size());
    const auto skipSpace = [&] {
        while (i < n && text.at(i).isSpace())
            ++i;
    };
    while (true) {
        skipSpace();
        if (i >= n)
            break;
        QString key;
        // A key runs up to a space or '='; "host db" yields the key host followed by 'd' instead
        // of '=', and "=db" yields an empty key, and both are refused.
        while (i < n && !text.at(i).isSpace() && text.at(i) != QLatin1Char('='))
            key += text.at(i++);
        skipSpace();
        if (i >= n || text.at(i) != QLatin1Char('=') || key.isEmpty())
            return refuse(QStringLiteral("nach „") + key + QStringLiteral("“ fehlt ein „=“"));
        ++i;
        skipSpace();
        QString value;
        // A quoted value may contain spaces, and a backslash takes the next character literally:
        // user='a b\'c' gives a b'c. A missing closing quote refuses the whole setting.
        if (i < n && text.at(i) == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = text.at(i++);
                if (c == QLatin1Char('\\') && i < n) {
                    value += text.at(i++);
                } else if (c == QLatin1Char('\'')) {
                    closed = true;
                    break;
                } else {
                    value += c;
                }
            }
            if (!closed)
                return refuse(QStringLiteral("ein Anführungszeichen ist nicht geschlossen"));
        } else {
            while (i < n && !text.at(i).isSpace()) {
                const QChar c = text.at(i++);
                value += c == QLatin1Char('\\') && i < n ? text.at(i++) : c;
            }
        }
        // The driver turns every semicolon of its options into a space.
        if (value.contains(QLatin1Char(';')))
            return refuse(QStringLiteral("der Wert von „") + key + QStringLiteral("“ enthält ein Semikolon"));
        // The password is never stored, but parsing goes on, so the rest of the text is still
        // checked and kept.
        if (key == QLatin1String("password")) {
            password = true;
            continue;
        }
        setting.options.append({key, value});
    }
    if (password) {
        // The safe form: the password stays in libpq's own password file,
        // readable by its owner only.
        setting.problem = QStringLiteral("Die Einstellung „Server“ enthält ein Kennwort; es wird nicht verwendet. "
                                         "Das Kennwort gehört in die Kennwortdatei ~/.pgpass.");
        // A text with nothing but a password leaves no options and becomes unusable; otherwise the
        // setting is used, and open() appends this line to any failure.
        if (setting.options.isEmpty())
            setting.unusable = true;
    }
    return setting;
}

QString uniqueConnectionName(const char *kind)
{
    // The atomic increment gives each caller a distinct number on any thread, starting at 1:
    // "kalmero-server-1".
    return QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(++g_connectionNumber);
}

void ConnectionLine::cut()
{
    // The mutex keeps open() and forgetSocket() from changing the socket between the check and
    // shutdown(). The flag is set even without a socket, so wasCut() still reports the cut.
    const std::lock_guard lock(m_mutex);
    m_cut = true;
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

// Opens at once; a failure shows only in isOpen() and problem(), never as an exception.
ServerConnection::ServerConnection(const ServerSetting &setting)
    : m_setting(setting)
    , m_connection(uniqueConnectionName("kalmero-server"))
{
    open();
}

int ServerConnection::attempts()
{
    return g_attempts;
}

// Cleared before the connection is closed or opened again, so that a later cut() cannot shut down
// a descriptor number the system has since reused.
void ServerConnection::forgetSocket()
{
    const std::lock_guard lock(m_line->m_mutex);
    m_line->m_socket = -1;
}

ServerConnection::~ServerConnection()
{
    close();
}

QSqlDatabase ServerConnection::database() const
{
    // Looks up the named connection without opening it.
    return QSqlDatabase::database(m_connection, false);
}

bool ServerConnection::open()
{
    // Each attempt starts closed, without a socket and uncut, so a cut from an earlier connection
    // does not carry over.
    m_open = false;
    forgetSocket();
    m_line->m_cut = false;
    const QString server
        = QStringLiteral("Der Server „") + m_setting.serverName() + QStringLiteral("“ ist nicht erreichbar (");
    // An unusable setting never registers a driver connection; its own line becomes the problem.
    if (m_setting.unusable) {
        m_problem = m_setting.problem;
        return false;
    }
    // A reopen reuses the connection already registered under this name, and the first open adds a
    // QPSQL one.
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connection);
    // An invalid database here means the QPSQL driver plugin could not be loaded.
    if (!db.isValid()) {
        m_problem = server + QStringLiteral("der Treiber für PostgreSQL fehlt, Paket libqt6sql6-psql).");
        return false;
    }
    // Closed before its parameters change, so that open() below connects anew.
    db.close();
    // Host, port, database and user go into Qt's own fields, the rest of
    // the setting as libpq options; the time-out is the program's.
    QStringList options;
    // "host=db sslmode=require connect_timeout=60" sets the host name db and gives the options
    // "sslmode='require';connect_timeout=15": the setting's own time-out is dropped.
    for (const auto &[key, value] : std::as_const(m_setting.options)) {
        if (key == QLatin1String("host"))
            db.setHostName(value);
        else if (key == QLatin1String("port") && value.toInt() > 0)
            db.setPort(value.toInt());
        else if (key == QLatin1String("dbname"))
            db.setDatabaseName(value);
        else if (key == QLatin1String("user"))
            db.setUserName(value);
        else if (key != QLatin1String("connect_timeout"))
            options << key + QLatin1Char('=') + libpqQuoted(value);
    }
    options << QStringLiteral("connect_timeout=%1").arg(kServerConnectTimeoutS);
    db.setConnectOptions(options.join(QLatin1Char(';')));
    // Counted before the attempt, so failed attempts are included.
    ++g_attempts;
    if (!db.open()) {
        // For example, "Der Server „db:5433“ ist nicht erreichbar (…)." followed by any line about
        // the setting itself, such as the dropped password.
        m_problem = server + reason(db.lastError()) + QStringLiteral(").");
        if (!m_setting.problem.isEmpty())
            m_problem += QLatin1Char(' ') + m_setting.problem;
        return false;
    }
    QSqlQuery q(db);
    // The server's notices (a table that already exists, say) would go to
    // the terminal; its warnings and errors still reach the program.
    if (!q.exec(QStringLiteral("SET statement_timeout = %1").arg(kServerStatementTimeoutS * 1000))
        || !q.exec(QStringLiteral("SET client_min_messages = warning"))) {
        // The session settings failed, so the connection is closed again but stays registered for
        // a later reopen.
        m_problem = server + reason(q.lastError()) + QStringLiteral(").");
        db.close();
        return false;
    }
    m_problem.clear();
    m_open = true;
    // The socket is recorded under the mutex only after everything succeeded, so cut() never acts
    // on a half-opened connection.
    const std::lock_guard lock(m_line->m_mutex);
    m_line->m_socket = socketOf(db);
    return true;
}

bool ServerConnection::reopen()
{
    return open();
}

void ServerConnection::close()
{
    m_open = false;
    forgetSocket();
    // Nothing was registered when the setting was unusable or the driver was missing.
    if (!QSqlDatabase::contains(m_connection))
        return;
    database().close();
    QSqlDatabase::removeDatabase(m_connection);
}

bool ServerConnection::isConnectionLost(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    // SQLSTATE class 08 (connection exception) and the shutdown or cannot-connect codes 57P01,
    // 57P02 and 57P03 mean the session is gone.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return true;
    // Any other SQLSTATE means the server answered, so the connection still stands; only an error
    // without a state is judged by its text.
    if (!state.isEmpty() || !error.isValid())
        return false;
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    // libpq's own texts in English and in German, as its translation has them.
    return contains(text, "server closed the connection") || contains(text, "no connection to the server")
        || contains(text, "connection not open") || contains(text, "could not send data")
        || contains(text, "could not receive data") || contains(text, "terminating connection")
        || contains(text, "connection to server") || contains(text, "SSL SYSCALL")
        || contains(text, "beendete die Verbindung unerwartet") || contains(text, "keine Verbindung mit dem Server")
        || contains(text, "keine Daten an den Server senden") || contains(text, "keine Daten vom Server empfangen")
        || contains(text, "Verbindung zum Server") || contains(text, "SSL-SYSCALL");
}

QString ServerConnection::reason(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    // Errors of the server come with their SQLSTATE, by its class first.
    if (state == QLatin1String("22P02") || state == QLatin1String("42804") || state.startsWith(QLatin1String("22007"))
        || state == QLatin1String("22008"))
        return QStringLiteral("ein Wert passt nicht zur Art seines Feldes");
    if (state == QLatin1String("22003") || state == QLatin1String("22001"))
        return QStringLiteral("ein Wert ist zu groß");
    if (state == QLatin1String("23502"))
        return QStringLiteral("ein Feld darf nicht leer bleiben");
    if (state == QLatin1String("23505"))
        return QStringLiteral("ein Wert steht schon in einem anderen Datensatz");
    if (state == QLatin1String("23503"))
        return QStringLiteral("ein Wert fehlt in einer anderen Tabelle oder wird dort noch gebraucht");
    if (state.startsWith(QLatin1String("23")))
        return QStringLiteral("ein Wert verstößt gegen eine Regel der Tabelle");
    if (state == QLatin1String("42501"))
        return QStringLiteral("der Benutzer darf das auf dem Server nicht");
    if (state == QLatin1String("42P01") || state == QLatin1String("42703"))
        return QStringLiteral("die Tabelle wurde inzwischen auf dem Server umgebaut");
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return QStringLiteral("ein anderer Rechner ändert die Tabelle gerade");
    if (state == QLatin1String("57014"))
        return QStringLiteral("der Server hat nicht innerhalb von %1 Sekunden geantwortet")
            .arg(kServerStatementTimeoutS);
    if (state == QLatin1String("53300"))
        return QStringLiteral("der Server hat schon zu viele Verbindungen");
    if (state == QLatin1String("53100"))
        return QStringLiteral("der Datenträger des Servers ist voll");
    if (state.startsWith(QLatin1String("53")))
        return QStringLiteral("dem Server fehlen Mittel (Speicher oder Verbindungen)");
    if (state == QLatin1String("25006"))
        return QStringLiteral("der Server nimmt nur Lesezugriffe an");
    if (state == QLatin1String("28P01") || state == QLatin1String("28000"))
        return QStringLiteral("die Anmeldung wurde abgelehnt");
    if (state == QLatin1String("3D000"))
        return QStringLiteral("die Datenbank gibt es auf dem Server nicht");
    // The schema the setting names (options='-c search_path=…') is missing,
    // so no table can be made or found there.
    if (state == QLatin1String("3F000"))
        return QStringLiteral("das Schema, das die Einstellung „Server“ nennt (search_path), gibt es auf dem Server "
                              "nicht");
    // 57P03 also counts as a lost connection, but it is caught here first and so gets this more
    // specific line.
    if (state == QLatin1String("57P03"))
        return QStringLiteral("der Server fährt gerade hoch oder herunter");
    // Reached with a state only for class 08, 57P01 and 57P02.
    if (isConnectionLost(error) && !state.isEmpty())
        return QStringLiteral("die Verbindung zum Server ist unterbrochen");
    // Any other server code is shown raw.
    if (!state.isEmpty())
        return QStringLiteral("der Server meldet den Fehler %1").arg(state);

    // Errors of the connection itself come from libpq, as text only, in
    // English or in the user's language (German here).
    const QString text = error.databaseText() + QLatin1Char(' ') + error.driverText();
    // namesSystemError also catches the operating system's own text in the process's language.
    if (contains(text, "timeout expired") || contains(text, "Timeout abgelaufen") || namesSystemError(text, ETIMEDOUT))
        return QStringLiteral("keine Antwort innerhalb von %1 Sekunden").arg(kServerConnectTimeoutS);
    if (contains(text, "could not translate host name") || contains(text, "konnte Hostnamen"))
        return QStringLiteral("der Rechnername ist unbekannt");
    // A server that is stopped: nothing listens on its port, or its socket
    // file is gone.
    if (contains(text, "Connection refused") || contains(text, "No such file or directory")
        || namesSystemError(text, ECONNREFUSED) || namesSystemError(text, ENOENT))
        return QStringLiteral("dort läuft kein Server, oder er nimmt keine Verbindungen an");
    if (contains(text, "No route to host") || contains(text, "Network is unreachable")
        || namesSystemError(text, EHOSTUNREACH) || namesSystemError(text, ENETUNREACH))
        return QStringLiteral("das Netz zum Server ist nicht erreichbar");
    if (contains(text, "no password supplied"))
        return QStringLiteral("der Server verlangt ein Kennwort, und die Kennwortdatei ~/.pgpass nennt keines");
    if (contains(text, "password authentication failed") || contains(text, "authentication failed"))
        return QStringLiteral("die Anmeldung wurde abgelehnt");
    if (contains(text, "pg_hba.conf"))
        return QStringLiteral("der Server lässt diesen Rechner oder Benutzer nicht zu");
    // Tested before the role case, because both texts contain "does not exist".
    if (contains(text, "database") && contains(text, "does not exist"))
        return QStringLiteral("die Datenbank gibt es auf dem Server nicht");
    if (contains(text, "role") && contains(text, "does not exist"))
        return QStringLiteral("den Benutzer gibt es auf dem Server nicht");
    if (contains(text, "starting up") || contains(text, "shutting down") || contains(text, "in recovery mode"))
        return QStringLiteral("der Server fährt gerade hoch oder herunter");
    if (contains(text, "too many clients") || contains(text, "remaining connection slots"))
        return QStringLiteral("der Server hat schon zu viele Verbindungen");
    // Tested only after every more specific text, so any other message that mentions SSL ends
    // here, before the lost-connection test below.
    if (contains(text, "SSL"))
        return QStringLiteral("die verschlüsselte Verbindung kam nicht zustande (sslmode)");
    if (contains(text, "invalid connection option") || contains(text, "invalid") || contains(text, "missing \"=\"")
        || contains(text, "ungültige Verbindungsoption") || contains(text, "fehlendes »=«"))
        return QStringLiteral("die Einstellung „Server“ ist fehlerhaft");
    if (isConnectionLost(error))
        return QStringLiteral("die Verbindung zum Server ist unterbrochen");
    // Neither a code nor a known text matched.
    return QStringLiteral("der Server meldet einen unbekannten Fehler");
}

} // namespace kalmero
