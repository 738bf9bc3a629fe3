#include "masterdata/tablefile.h"

#include "masterdata/server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalmero {

namespace {

// How long a statement waits for another program (a second copy of this one,
// say) to finish its write before it fails.
constexpr int kBusyTimeoutMs = 2000;

// A file named like the temporary one of a creation and older than this is
// left over from a creation that was killed. A second copy of the program
// creating the file at the same moment holds its temporary file for a few
// milliseconds only, and without a lock over that whole time, so the age is
// what tells its file from a leftover.
constexpr int kLeftoverAgeS = 10;

// The longest value quoted in a line for the operator.
constexpr int kQuotedLength = 40;

// The result codes of SQLite that the operator's reasons tell apart.
enum SqliteCode : int {
    Perm = 3,
    Busy = 5,
    Locked = 6,
    NoMem = 7,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    Schema = 17,
    TooBig = 18,
    Constraint = 19,
    Mismatch = 20,
    Auth = 23,
    NotADb = 26,
    ReadOnlyRecovery = ReadOnly | (1 << 8),
    ReadOnlyCantLock = ReadOnly | (2 << 8),
    ReadOnlyRollback = ReadOnly | (3 << 8),
    ReadOnlyDbMoved = ReadOnly | (4 << 8),
    ReadOnlyCantInit = ReadOnly | (5 << 8),
    ReadOnlyDirectory = ReadOnly | (6 << 8),
    ConstraintCheck = Constraint | (1 << 8),
    ConstraintNotNull = Constraint | (5 << 8),
    ConstraintPrimaryKey = Constraint | (6 << 8),
    ConstraintUnique = Constraint | (8 << 8),
    ConstraintDatatype = Constraint | (12 << 8),
};

// The header of an SQLite file: its first bytes name the format, the two
// after the page size the versions of SQLite that may write and read it.
const QByteArray kMagic("SQLite format 3\0", 16);
constexpr int kWriteVersion = 18;
constexpr int kReadVersion = 19;
// Rollback journal (1) and write-ahead log (2): the file formats this SQLite
// knows.
constexpr int kNewestVersion = 2;

QString unchanged(const QString &line)
{
    return line + QStringLiteral("; die Datei bleibt unverändert.");
}

} // namespace

TableLayout machineTable()
{
    return {QStringLiteral("maschine.mdb"), QStringLiteral("maschine"), {QStringLiteral("Abstand")}, {}};
}

TableLayout rollTable()
{
    return {QStringLiteral("walzen.mdb"), QStringLiteral("walzen"), {QStringLiteral("Radius")}, {}};
}

TableLayout toolTable()
{
    return {QStringLiteral("test.mdb"),
            QStringLiteral("Tabelle1"),
            {QStringLiteral("Messbrücke"), QStringLiteral("Abzug")},
            {}};
}

QString TableFile::reason(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    // SQLite's own texts are English and never shown.
    if (!ok)
        return QStringLiteral("die Datenbank meldet einen unbekannten Fehler");
    switch (code) {
    case ConstraintDatatype: return QStringLiteral("ein Wert passt nicht zur Art seines Feldes");
    case ConstraintNotNull: return QStringLiteral("ein Feld darf nicht leer bleiben");
    case ConstraintPrimaryKey:
    case ConstraintUnique: return QStringLiteral("ein Wert steht schon in einem anderen Datensatz");
    case ConstraintCheck: return QStringLiteral("ein Wert verstößt gegen eine Regel der Tabelle");
    // The extended codes of a refused write that are no write protection.
    case ReadOnlyDbMoved: return QStringLiteral("die Datei wurde inzwischen gelöscht, umbenannt oder verschoben");
    case ReadOnlyRollback:
    case ReadOnlyRecovery:
        return QStringLiteral("eine unterbrochene Änderung kann nicht zurückgenommen werden, weil die Datei nicht "
                              "geschrieben werden darf");
    case ReadOnlyDirectory: return QStringLiteral("der Ordner der Datei ist schreibgeschützt");
    case ReadOnlyCantLock:
    case ReadOnlyCantInit: return QStringLiteral("die Datei kann nicht gesperrt werden");
    default: break;
    }
    switch (code & 0xff) {
    case Busy:
    case Locked: return QStringLiteral("die Datei ist von einem anderen Programm gesperrt");
    case ReadOnly: return QStringLiteral("die Datei ist schreibgeschützt");
    case Full: return QStringLiteral("der Datenträger ist voll");
    case Corrupt:
    case NotADb: return QStringLiteral("die Datei ist beschädigt oder keine Tabellendatei");
    case Perm:
    case Auth:
    case IoErr:
    case CantOpen: return QStringLiteral("die Datei kann nicht gelesen oder geschrieben werden");
    case NoMem: return QStringLiteral("der Arbeitsspeicher reicht nicht aus");
    case TooBig: return QStringLiteral("ein Wert ist zu groß");
    case Mismatch: return QStringLiteral("ein Wert passt nicht zur Art seines Feldes");
    case Constraint: return QStringLiteral("ein Wert verstößt gegen eine Regel der Tabelle");
    case Schema: return QStringLiteral("die Tabelle wurde inzwischen von einem anderen Programm umgebaut");
    default: return QStringLiteral("die Datenbank meldet den Fehler %1").arg(code);
    }
}

QString TableFile::systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("keine Berechtigung");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("die Datei ist nicht vorhanden");
    case ELOOP: return QStringLiteral("die Verknüpfungen führen im Kreis");
    case EROFS: return QStringLiteral("der Datenträger ist schreibgeschützt");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("der Datenträger ist voll");
    case EIO: return QStringLiteral("der Datenträger meldet einen Lesefehler");
    case ENAMETOOLONG: return QStringLiteral("der Name ist zu lang");
    case EMFILE:
    case ENFILE: return QStringLiteral("es sind zu viele Dateien geöffnet");
    case ENOMEM: return QStringLiteral("der Arbeitsspeicher reicht nicht aus");
    default: return QStringLiteral("das Betriebssystem meldet den Fehler %1").arg(error);
    }
}

QString TableSource::shortened(const QString &value)
{
    QString line = value;
    for (QChar &c : line)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    if (line.size() <= kQuotedLength)
        return line;
    int cut = kQuotedLength - 1;
    // A character outside the basic plane is kept whole or not at all.
    if (line.at(cut - 1).isHighSurrogate())
        --cut;
    return line.left(cut) + QChar(0x2026);
}

TableFile::TableFile(TableLayout layout, Access access)
    : TableSource(std::move(layout))
    , m_connection(uniqueConnectionName("kalmero-table"))
{
    const QString &name = m_layout.fileName;
    const QFileInfo info(name);
    if (info.isSymLink() && !info.exists()) {
        // Creating the file would write wherever the link points.
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (die Verknüpfung führt zu keiner Datei)")));
        return;
    }
    if (!info.exists() && access == Access::Read) {
        fail(name + QStringLiteral(" ist nicht vorhanden."));
        return;
    }
    if (!info.exists()) {
        removeLeftovers();
        if (!create())
            return;
    }

    const QFileInfo target(QFileInfo(name).canonicalFilePath());
    if (target.isDir()) {
        fail(unchanged(name + QStringLiteral(" ist ein Ordner, keine Tabellendatei")));
        return;
    }
    // A pipe, a socket or a device is never opened: reading a pipe waits
    // for a writer that may never come.
    if (!target.isFile()) {
        fail(unchanged(name + QStringLiteral(" ist keine gewöhnliche Datei, keine Tabellendatei")));
        return;
    }

    // SQLite takes an empty file for a new database and would write into it;
    // a file that is no SQLite database is not handed to SQLite at all. The
    // file is opened without waiting, and read only if it is still a
    // regular file once open.
    QByteArray header(100, '\0');
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + systemReason(errno) + QLatin1Char(')')));
        return;
    }
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t got = regular ? ::pread(fd, header.data(), header.size(), 0) : 0;
    const int readError = errno;
    ::close(fd);
    if (!regular) {
        fail(unchanged(name + QStringLiteral(" ist keine gewöhnliche Datei, keine Tabellendatei")));
        return;
    }
    if (got < 0) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + systemReason(readError)
                       + QLatin1Char(')')));
        return;
    }
    if (got <= kReadVersion || !header.startsWith(kMagic)) {
        fail(unchanged(name + QStringLiteral(" ist keine Tabellendatei dieses Programms")));
        return;
    }
    // A format this SQLite cannot read, as SQLite itself would say.
    if (uchar(header.at(kReadVersion)) > kNewestVersion) {
        fail(unchanged(name
                       + QStringLiteral(" kann nicht gelesen werden (die Datei ist beschädigt oder keine "
                                        "Tabellendatei)")));
        return;
    }

    // Writing needs the file and, for SQLite's journal, its folder; a file
    // of a newer SQLite may be read but not written.
    const bool writable = uchar(header.at(kWriteVersion)) <= kNewestVersion && target.isWritable()
        && QFileInfo(target.absolutePath()).isWritable();
    // A reader of a file it could write opens it as a writer would, though it
    // never writes: SQLite then removes the log of a write-ahead-log file when
    // the last reader leaves, where a read-only reader would leave it behind.
    if (!openConnection(!writable) || !readStructure())
        return;
    if (access == Access::Read) {
        m_readOnly = true;
        m_open = true;
        return;
    }
    if (!checkIntegrity())
        return;
    if (!writable) {
        m_readOnly = true;
        m_problem = name + QStringLiteral(" ist schreibgeschützt: Änderungen werden nicht gespeichert.");
    }
    m_open = true;
}

TableFile::~TableFile()
{
    close();
}

QSqlDatabase TableFile::database() const
{
    return QSqlDatabase::database(m_connection, false);
}

void TableFile::close()
{
    m_open = false;
    if (!QSqlDatabase::contains(m_connection))
        return;
    database().close();
    QSqlDatabase::removeDatabase(m_connection);
}

void TableFile::fail(const QString &problem)
{
    m_problem = problem;
    close();
}

void TableFile::removeLeftovers() const
{
    const QFileInfo file(m_layout.fileName);
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(file.fileName())
                                      + QStringLiteral("\\.[A-Za-z0-9]{6}(-journal)?$"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeS);
    const QFileInfoList entries
        = file.absoluteDir().entryInfoList({file.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries)
        if (!entry.isSymLink() && entry.isFile() && leftover.match(entry.fileName()).hasMatch()
            && entry.lastModified() < old)
            QFile::remove(entry.filePath());
}

bool TableFile::create()
{
    const QString &name = m_layout.fileName;
    const auto notCreated = [&](const QString &why) {
        fail(name + QStringLiteral(" kann nicht angelegt werden (") + why + QStringLiteral(")."));
        return false;
    };

    // The table is made in a file of its own and then given the name, so no
    // other program ever sees a half-made file under that name.
    QTemporaryFile temp(name + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        return notCreated(systemReason(errno));
    const QString tempName = temp.fileName();
    temp.close();

    QStringList statements = m_layout.schema;
    if (statements.isEmpty()) {
        QStringList columns;
        for (const QString &field : m_layout.fields)
            columns << quoted(field) + QStringLiteral(" REAL");
        statements << QStringLiteral("CREATE TABLE ") + quoted(m_layout.tableName) + QStringLiteral(" (")
                + columns.join(QStringLiteral(", ")) + QStringLiteral(") STRICT");
    }

    const QString connection = m_connection + QStringLiteral("-new");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(tempName);
        if (!db.open()) {
            why = reason(db.lastError());
        } else {
            QSqlQuery q(db);
            for (const QString &statement : statements) {
                if (!q.exec(statement)) {
                    why = reason(q.lastError());
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!why.isEmpty())
        return notCreated(why);

    QFile::setPermissions(tempName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The rename never replaces a file: one that another copy of the program
    // created meanwhile is opened instead.
    if (QFile::rename(tempName, name))
        temp.setAutoRemove(false);
    else if (!QFileInfo::exists(name))
        return notCreated(QStringLiteral("die Datei kann nicht umbenannt werden"));
    return true;
}

bool TableFile::openConnection(bool readOnly)
{
    QSqlDatabase db = QSqlDatabase::contains(m_connection)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    if (!db.isValid()) {
        fail(m_layout.fileName + QStringLiteral(" kann nicht geöffnet werden (SQLite fehlt)."));
        return false;
    }
    db.close();
    // The file is opened as a URI so that one that vanished meanwhile is not
    // created afresh.
    const QString path = QString::fromLatin1(QUrl::toPercentEncoding(m_layout.fileName, "/"));
    db.setDatabaseName(QStringLiteral("file:") + path
                       + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(kBusyTimeoutMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        fail(unchanged(m_layout.fileName + QStringLiteral(" kann nicht geöffnet werden (") + reason(db.lastError())
                       + QLatin1Char(')')));
        return false;
    }
    return true;
}

bool TableFile::readStructure()
{
    const QString &name = m_layout.fileName;
    const QString &table = m_layout.tableName;
    const auto unusable = [&](const QString &why) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + why + QLatin1Char(')')));
        return false;
    };

    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return unusable(reason(q.lastError()));
    q.addBindValue(table);
    if (!q.exec())
        return unusable(reason(q.lastError()));
    if (!q.next()) {
        if (q.lastError().isValid())
            return unusable(reason(q.lastError()));
        fail(unchanged(name + QStringLiteral(" enthält keine Tabelle „") + table + QStringLiteral("“")));
        return false;
    }
    q.finish();

    if (!q.prepare(QStringLiteral("SELECT name, type, pk, (SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0) "
                                  "FROM pragma_table_info(?)")))
        return unusable(reason(q.lastError()));
    q.addBindValue(table);
    q.addBindValue(table);
    if (!q.exec())
        return unusable(reason(q.lastError()));
    m_columns.clear();
    while (q.next()) {
        Column c;
        c.name = q.value(0).toString();
        // The column affinity rules of SQLite, by the declared type.
        const QString type = q.value(1).toString().toUpper();
        c.integer = type.contains(QLatin1String("INT"));
        c.text = !c.integer
            && (type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("CLOB"))
                || type.contains(QLatin1String("TEXT")));
        const bool blob = type.isEmpty() || type.contains(QLatin1String("BLOB"));
        c.numeric = !c.text && !blob;
        c.rowId = type == QLatin1String("INTEGER") && q.value(2).toInt() == 1 && q.value(3).toInt() == 1;
        m_columns << c;
    }
    if (q.lastError().isValid())
        return unusable(reason(q.lastError()));
    q.finish();

    const auto find = [this](const QString &field) {
        for (Column &c : m_columns)
            if (c.name.compare(field, Qt::CaseInsensitive) == 0)
                return &c;
        return static_cast<Column *>(nullptr);
    };
    for (const QString &field : m_layout.fields) {
        Column *c = find(field);
        if (!c) {
            fail(unchanged(QStringLiteral("In ") + name + QStringLiteral(" fehlt der Tabelle „") + table
                           + QStringLiteral("“ das Feld „") + field + QStringLiteral("“")));
            return false;
        }
        // A bound field is a number unless its table declares it as text.
        c->numeric = !c->text;
    }

    // A column may be named like the row id; SQLite then still answers to one
    // of its other names.
    m_key.clear();
    for (const QString &alias : {QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")}) {
        if (!find(alias)) {
            m_key = alias;
            break;
        }
    }
    if (m_key.isEmpty() || !q.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(m_key, quoted(table))))
        return unusable(QStringLiteral("die Tabelle hat keine Zeilennummern"));
    q.finish();
    return true;
}

QString TableFile::insert(const QStringList &columns, bool keyChosen) const
{
    QStringList names = columns;
    QStringList values;
    for (int i = 0; i < names.size(); ++i)
        values << QStringLiteral("?");
    const QString table = quoted(m_layout.tableName);
    if (keyChosen)
        return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
            + QStringLiteral(") VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    // A new record comes after every row the file held when it was opened,
    // as it does in the list; one row, as the aggregate makes it, also from
    // an empty table.
    names.prepend(m_key);
    values.prepend(QStringLiteral("max(coalesce(max(") + m_key + QStringLiteral("), 0), ?) + 1"));
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") SELECT ") + values.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table;
}

QString TableFile::returningKey() const
{
    // SQLite 3.40 gives a value in RETURNING the type of the column at its
    // place in the table, not of its own (the row id comes as the first
    // column's, a whole number as a real when a real column comes first), so
    // only the row id is returned, cast back, and the values are read after.
    return QStringLiteral(" RETURNING CAST(") + m_key + QStringLiteral(" AS INTEGER)");
}

bool TableFile::checkIntegrity()
{
    const QString &name = m_layout.fileName;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Damage inside the table would otherwise show only when its rows are
    // read, and a write could spread it.
    QString verdict;
    if (q.exec(QStringLiteral("PRAGMA quick_check(1)")) && q.next())
        verdict = q.value(0).toString();
    if (q.lastError().isValid()) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + reason(q.lastError())
                       + QLatin1Char(')')));
        return false;
    }
    q.finish();
    if (verdict != QLatin1String("ok")) {
        fail(unchanged(name + QStringLiteral(" ist beschädigt")));
        return false;
    }
    return true;
}

} // namespace kalmero
