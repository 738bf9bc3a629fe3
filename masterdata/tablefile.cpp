#include "tablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace kalmero {

namespace {

// How long a statement waits for another program (a second copy of this one,
// say) to finish its write before it fails.
constexpr int kBusyTimeoutMs = 2000;

// The result codes of SQLite that the operator's reasons tell apart.
enum SqliteCode : int {
    Perm = 3,
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoErr = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    Constraint = 19,
    Auth = 23,
    NotADb = 26,
    ConstraintDatatype = Constraint | (12 << 8),
};

int connectionNumber()
{
    static int next = 0;
    return ++next;
}

QString unchanged(const QString &line)
{
    return line + QStringLiteral("; die Datei bleibt unverändert.");
}

} // namespace

TableLayout machineTable()
{
    return {QStringLiteral("maschine.mdb"), QStringLiteral("maschine"), {QStringLiteral("Abstand")}};
}

TableLayout rollTable()
{
    return {QStringLiteral("walzen.mdb"), QStringLiteral("walzen"), {QStringLiteral("Radius")}};
}

TableLayout toolTable()
{
    return {QStringLiteral("test.mdb"), QStringLiteral("Tabelle1"),
            {QStringLiteral("Messbrücke"), QStringLiteral("Abzug")}};
}

QString quoted(const QString &identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString TableFile::reason(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (ok) {
        if (code == ConstraintDatatype)
            return QStringLiteral("ein Wert passt nicht zur Art seines Feldes");
        switch (code & 0xff) {
        case Busy:
        case Locked:
            return QStringLiteral("die Datei ist von einem anderen Programm gesperrt");
        case ReadOnly:
            return QStringLiteral("die Datei ist schreibgeschützt");
        case Full:
            return QStringLiteral("der Datenträger ist voll");
        case Corrupt:
        case NotADb:
            return QStringLiteral("die Datei ist beschädigt oder keine Tabellendatei");
        case Perm:
        case Auth:
        case IoErr:
        case CantOpen:
            return QStringLiteral("die Datei kann nicht gelesen oder geschrieben werden");
        default:
            break;
        }
    }
    const QString text = error.databaseText().isEmpty() ? error.driverText() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unbekannter Fehler") : text;
}

TableFile::TableFile(TableLayout layout)
    : m_layout(std::move(layout))
    , m_connection(QStringLiteral("kalmero-table-%1").arg(connectionNumber()))
{
    const QString &name = m_layout.fileName;
    const QFileInfo info(name);
    // A dangling link is left alone: creating the file would write wherever it points.
    if (!info.exists() && !info.isSymLink() && !create())
        return;

    if (QFileInfo(name).isDir()) {
        fail(unchanged(name + QStringLiteral(" ist ein Ordner, keine Tabellendatei")));
        return;
    }
    // SQLite takes an empty file for a new database and would write into it;
    // a file that is no SQLite database is not handed to SQLite at all.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + file.errorString()
                       + QLatin1Char(')')));
        return;
    }
    const QByteArray header = file.read(16);
    file.close();
    if (header != QByteArray("SQLite format 3\0", 16)) {
        fail(unchanged(name + QStringLiteral(" ist keine Tabellendatei dieses Programms")));
        return;
    }

    if (!openConnection(true) || !readStructure())
        return;

    const QFileInfo target(QFileInfo(name).canonicalFilePath());
    // Writing needs the file and, for SQLite's journal, its folder.
    if (target.isWritable() && QFileInfo(target.absolutePath()).isWritable()) {
        if (!openConnection(false))
            return;
    } else {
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
        return notCreated(temp.errorString());
    const QString tempName = temp.fileName();
    temp.close();

    QStringList columns;
    for (const QString &field : m_layout.fields)
        columns << quoted(field) + QStringLiteral(" REAL");
    const QString statement = QStringLiteral("CREATE TABLE ") + quoted(m_layout.tableName) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") STRICT");

    const QString connection = m_connection + QStringLiteral("-new");
    QString why;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(tempName);
        if (!db.open()) {
            why = reason(db.lastError());
        } else {
            QSqlQuery q(db);
            if (!q.exec(statement))
                why = reason(q.lastError());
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
    db.setDatabaseName(m_layout.fileName);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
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

    if (!q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)")))
        return unusable(reason(q.lastError()));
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

} // namespace kalmero
