#include "masterdata/tablefile.h"

#include "calc/springback.h"
#include "core/systemreason.h"
#include "masterdata/otherusers.h"
#include "masterdata/server.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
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

TableLayout gradeTable()
{
    const auto grade = [](const char *designation, int yield, int modulus, int hardening) {
        return QVariantList{QString::fromUtf8(designation), double(yield), double(modulus), double(hardening)};
    };
    // The minimum yield strengths of the grades' standards, for thin walls,
    // and typical hardening moduli; the README names the source of each.
    // The ranges are the springback model's (see calc/springback.h).
    const QString nPerMm2 = QStringLiteral("N/mm²");
    const QString hardening = QStringLiteral("Verfestigungsmodul");
    return {QStringLiteral("werkstoffe.sqlite"),
            QStringLiteral("werkstoffe"),
            {QStringLiteral("Bezeichnung"), QStringLiteral("Streckgrenze"), QStringLiteral("E-Modul"), hardening},
            {},
            {QStringLiteral("Bezeichnung")},
            {grade("S235JR", 235, 210000, 2100), grade("S355J2", 355, 210000, 2100), grade("E235+N", 235, 210000, 2100),
             grade("1.4301", 230, 200000, 4000), grade("EN AW-6060 T66", 150, 70000, 1100),
             grade("EN AW-6082 T6", 260, 70000, 1250)},
            {{QStringLiteral("Streckgrenze"), QStringLiteral("die Mindeststreckgrenze"), calc::kYieldStrengthRange.low,
              calc::kYieldStrengthRange.high, nPerMm2},
             {QStringLiteral("E-Modul"), QStringLiteral("der Elastizitätsmodul"), calc::kModulusRange.low,
              calc::kModulusRange.high, nPerMm2},
             {hardening, QStringLiteral("der Verfestigungsmodul"), calc::kHardeningModulusRange.low,
              calc::kHardeningModulusRange.high, nPerMm2}},
            {hardening}};
}

const FieldRange *TableLayout::range(const QString &field) const
{
    for (const FieldRange &r : ranges)
        if (r.field.compare(field, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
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

TableFile::TableFile(TableLayout layout, OpenFor access)
    : TableSource(std::move(layout))
    , m_connection(uniqueConnectionName("kalmero-table"))
{
    if (!findOrCreate(access))
        return;
    const QFileInfo target(QFileInfo(m_layout.fileName).canonicalFilePath());
    if (!isPlainFile(target))
        return;
    const std::optional<QByteArray> header = readHeader();
    if (!header)
        return;

    // Writing needs the file and, for SQLite's journal, its folder; a file
    // of a newer SQLite may be read but not written.
    m_newerFormat = uchar(header->at(kWriteVersion)) > kNewestVersion;
    const bool writable = !m_newerFormat && target.isWritable() && QFileInfo(target.absolutePath()).isWritable();
    m_completable = writable && access == OpenFor::Writing;
    if (!openConnection(!writable, !writable && readsAsItStands(*header, target)) || !readStructure())
        return;
    if (access == OpenFor::Reading) {
        m_readOnly = true;
        m_open = true;
        return;
    }
    if (!checkIntegrity() || !completeFields())
        return;
    if (!writable) {
        m_readOnly = true;
        m_problem = m_layout.fileName
            + (m_newerFormat ? QStringLiteral(" ist in einem neueren Format gespeichert, das dieses Programm nur lesen "
                                              "kann: Änderungen werden nicht gespeichert.")
                             : QStringLiteral(" ist schreibgeschützt: Änderungen werden nicht gespeichert."));
    }
    m_open = true;
}

bool TableFile::findOrCreate(OpenFor access)
{
    const QString &name = m_layout.fileName;
    const QFileInfo info(name);
    if (info.isSymLink() && !info.exists()) {
        // Creating the file would write wherever the link points.
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (die Verknüpfung führt zu keiner Datei)")));
        return false;
    }
    // A journal another user put beside the file would be rolled back into
    // it, and a file put into an open folder taken for the operator's own.
    if (const QString why = otherusers::refusal(name); !why.isEmpty()) {
        fail(info.exists() ? unchanged(name + QStringLiteral(" wird nicht geöffnet (") + why + QLatin1Char(')'))
                           : name + QStringLiteral(" wird nicht angelegt (") + why + QStringLiteral(")."));
        return false;
    }
    if (!info.exists() && access == OpenFor::Reading) {
        fail(name + QStringLiteral(" ist nicht vorhanden."));
        return false;
    }
    if (!info.exists()) {
        removeLeftovers();
        return create();
    }
    return true;
}

bool TableFile::isPlainFile(const QFileInfo &target)
{
    if (target.isDir()) {
        fail(unchanged(m_layout.fileName + QStringLiteral(" ist ein Ordner, keine Tabellendatei")));
        return false;
    }
    // A pipe, a socket or a device is never opened: reading a pipe waits
    // for a writer that may never come.
    if (!target.isFile()) {
        fail(unchanged(m_layout.fileName + QStringLiteral(" ist keine gewöhnliche Datei, keine Tabellendatei")));
        return false;
    }
    return true;
}

std::optional<QByteArray> TableFile::readHeader()
{
    // SQLite takes an empty file for a new database and would write into it;
    // a file that is no SQLite database is not handed to SQLite at all. The
    // file is opened without waiting, and read only if it is still a
    // regular file once open.
    const QString &name = m_layout.fileName;
    QByteArray header(100, '\0');
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + systemReason(errno) + QLatin1Char(')')));
        return std::nullopt;
    }
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const ssize_t got = regular ? ::pread(fd, header.data(), header.size(), 0) : 0;
    const int readError = errno;
    ::close(fd);
    if (!regular) {
        fail(unchanged(name + QStringLiteral(" ist keine gewöhnliche Datei, keine Tabellendatei")));
        return std::nullopt;
    }
    if (got < 0) {
        fail(unchanged(name + QStringLiteral(" kann nicht gelesen werden (") + systemReason(readError)
                       + QLatin1Char(')')));
        return std::nullopt;
    }
    if (got <= kReadVersion || !header.startsWith(kMagic)) {
        fail(unchanged(name + QStringLiteral(" ist keine Tabellendatei dieses Programms")));
        return std::nullopt;
    }
    // A format this SQLite cannot read, as SQLite itself would say.
    if (uchar(header.at(kReadVersion)) > kNewestVersion) {
        fail(unchanged(name
                       + QStringLiteral(" kann nicht gelesen werden (die Datei ist beschädigt oder keine "
                                        "Tabellendatei)")));
        return std::nullopt;
    }
    return header;
}

bool TableFile::readsAsItStands(const QByteArray &header, const QFileInfo &target) const
{
    // A reader of a file it could write opens it as a writer would, though it
    // never writes: SQLite then removes the log of a write-ahead-log file when
    // the last reader leaves, where a read-only reader would leave it behind.
    // A reader of a file in write-ahead-log mode would make the log beside
    // it, with the file's permissions, and leave it behind: a write-protected
    // file would then stay unwritable for good once it is allowed again. No
    // log there means no program has the file open, so it is read as it
    // stands.
    const bool logged
        = uchar(header.at(kWriteVersion)) == kNewestVersion || uchar(header.at(kReadVersion)) == kNewestVersion;
    const auto noLog = [](const QString &file) {
        const QFileInfo log(file + QStringLiteral("-wal"));
        return !log.exists() && !log.isSymLink();
    };
    return logged && noLog(m_layout.fileName) && noLog(target.filePath());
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

namespace {

// The beginning of the name of the file a missing table is made in: hidden,
// and with the program's name in it, so that no copy an operator keeps
// beside the table (maschine.mdb.backup, maschine.mdb.kopie1) is ever taken
// for one.
QString newFilePrefix(const QFileInfo &file)
{
    return QLatin1Char('.') + file.fileName() + QStringLiteral(".kalmero-neu.");
}

constexpr int kNewFileSuffixLength = 6;

// A leftover larger than this holds more than an empty table, whatever its
// name says.
constexpr qint64 kLeftoverMaxBytes = 1 << 20;

// The files SQLite keeps beside a database while it writes to it.
const QStringList kCompanions{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// The statements that make the table in a new file.
QStringList creationStatements(const TableLayout &layout)
{
    if (!layout.schema.isEmpty())
        return layout.schema;
    QStringList columns;
    for (const QString &field : layout.fields)
        columns << quoted(field)
                + (layout.textFields.contains(field) ? QStringLiteral(" TEXT") : QStringLiteral(" REAL"));
    return {QStringLiteral("CREATE TABLE ") + quoted(layout.tableName) + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + QStringLiteral(") STRICT")};
}

// A regular file (not a link) of this user's, with its status.
bool ownRegularFile(const QString &path, struct stat &status)
{
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)
        && status.st_uid == ::geteuid();
}

// Makes the layout's table on the open connection, with its first records;
// an empty text, or the reason why not. A table with first records is made
// in one transaction with them.
QString makeTable(QSqlDatabase &db, const TableLayout &layout)
{
    QSqlQuery q(db);
    const bool seeded = !layout.seed.isEmpty();
    const auto failed = [&](const QSqlError &error) {
        const QString why = TableFile::reason(error);
        if (seeded)
            q.exec(QStringLiteral("ROLLBACK"));
        return why;
    };
    if (seeded && !q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return TableFile::reason(q.lastError());
    for (const QString &statement : creationStatements(layout))
        if (!q.exec(statement))
            return failed(q.lastError());
    if (!seeded)
        return {};
    QStringList columns, places;
    for (const QString &field : layout.fields) {
        columns << quoted(field);
        places << QStringLiteral("?");
    }
    const QString insert = QStringLiteral("INSERT INTO ") + quoted(layout.tableName) + QStringLiteral(" (")
        + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + places.join(QStringLiteral(", "))
        + QLatin1Char(')');
    for (const QVariantList &record : layout.seed) {
        if (!q.prepare(insert))
            return failed(q.lastError());
        for (const QVariant &value : record)
            q.addBindValue(value);
        if (!q.exec())
            return failed(q.lastError());
    }
    if (!q.exec(QStringLiteral("COMMIT")))
        return failed(q.lastError());
    return {};
}

// Makes the layout's table in a new file; false when that fails.
bool makeTableIn(const QString &file, const QString &connection, const TableLayout &layout)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        ok = db.open() && makeTable(db, layout).isEmpty();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The objects of a database as SQLite keeps them (kind, name, table and the
// statement that made it), and whether any of its tables holds a row; an
// empty optional when the file cannot be read as a database.
struct Contents
{
    QSet<QStringList> objects;
    // Every row of every table, as text, in the order of the tables' names
    // and their rows.
    QList<QStringList> rows;
};

std::optional<Contents> contentsOf(const QString &file, const QString &connection)
{
    std::optional<Contents> found;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            Contents contents;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            QStringList tables;
            bool ok = q.exec(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
            while (ok && q.next()) {
                const QStringList object{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                         q.value(3).toString()};
                contents.objects.insert(object);
                if (object.first() == QLatin1String("table"))
                    tables << object.at(1);
            }
            ok = ok && !q.lastError().isValid();
            q.finish();
            tables.sort();
            for (const QString &table : tables) {
                ok = ok && q.exec(QStringLiteral("SELECT * FROM ") + quoted(table) + QStringLiteral(" ORDER BY rowid"));
                while (ok && q.next()) {
                    QStringList row{table};
                    for (int c = 0; c < q.record().count(); ++c)
                        row << q.value(c).toString();
                    contents.rows << row;
                }
                ok = ok && !q.lastError().isValid();
                q.finish();
            }
            if (ok)
                found = contents;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

} // namespace

void TableFile::removeLeftovers() const
{
    const QFileInfo file(m_layout.fileName);
    const QString prefix = newFilePrefix(file);
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                      + QStringLiteral("[A-Za-z0-9]{%1}$").arg(kNewFileSuffixLength));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeS);
    const QFileInfoList entries
        = file.absoluteDir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        struct stat status = {};
        if (!leftover.match(entry.fileName()).hasMatch() || !ownRegularFile(entry.filePath(), status)
            || entry.lastModified() >= old)
            continue;
        if (holdsOnlyTheEmptyTable(entry.filePath())) {
            for (const QString &companion : kCompanions)
                if (ownRegularFile(entry.filePath() + companion, status))
                    QFile::remove(entry.filePath() + companion);
            QFile::remove(entry.filePath());
        }
    }
}

bool TableFile::holdsOnlyTheEmptyTable(const QString &path) const
{
    // The file is read in a copy, with the journal or log SQLite may have left
    // beside it, so that taking back an unfinished creation never writes to
    // it; what the creation makes is made once more beside it to compare.
    const QTemporaryDir work;
    if (!work.isValid())
        return false;
    const QString copy = work.filePath(QStringLiteral("leftover"));
    qint64 bytes = 0;
    for (const QString &suffix : QStringList{QString()} + kCompanions) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(path + suffix).constData(), &status) != 0) {
            if (suffix.isEmpty())
                return false;
            continue;
        }
        bytes += status.st_size;
        if (!ownRegularFile(path + suffix, status) || bytes > kLeftoverMaxBytes)
            return false;
        if (suffix != QLatin1String("-shm") && !QFile::copy(path + suffix, copy + suffix))
            return false;
    }
    const QString reference = work.filePath(QStringLiteral("reference"));
    if (!makeTableIn(reference, m_connection + QStringLiteral("-reference"), m_layout))
        return false;
    const std::optional<Contents> expected = contentsOf(reference, m_connection + QStringLiteral("-reference"));
    const std::optional<Contents> found = contentsOf(copy, m_connection + QStringLiteral("-leftover"));
    // A creation that was cut short has made only some of the objects; one
    // cut short after its commit holds the first records, and nothing else.
    return expected && found && (found->rows.isEmpty() || found->rows == expected->rows)
        && expected->objects.contains(found->objects);
}

bool TableFile::create()
{
    const QString &name = m_layout.fileName;
    const auto notCreated = [&](const QString &why) {
        fail(name + QStringLiteral(" kann nicht angelegt werden (") + why + QStringLiteral(")."));
        return false;
    };

    // The table is made in a file of its own and then given the name, so no
    // other program ever sees a half-made file under that name. The file
    // gets the permissions the user's umask leaves of read and write for
    // everybody, as any file the user makes; SQLite gives its journal the
    // same.
    const QFileInfo file(name);
    const QString prefix = file.dir().filePath(newFilePrefix(file));
    static const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString tempName;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName = prefix;
        for (int i = 0; i < kNewFileSuffixLength; ++i)
            tempName += kLetters.at(QRandomGenerator::global()->bounded(int(kLetters.size())));
        fd = ::open(QFile::encodeName(tempName).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return notCreated(systemReason(errno));
    ::close(fd);
    const auto removeTemp = [&] {
        for (const QString &companion : kCompanions)
            QFile::remove(tempName + companion);
        QFile::remove(tempName);
    };

    QString why;
    {
        const QString connection = m_connection + QStringLiteral("-new");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(tempName);
        if (!db.open())
            why = reason(db.lastError());
        else
            why = makeTable(db, m_layout);
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    if (!why.isEmpty()) {
        removeTemp();
        return notCreated(why);
    }

    // The rename never replaces a file: one that another copy of the program
    // created meanwhile is opened instead.
    if (QFile::rename(tempName, name))
        return true;
    removeTemp();
    if (!QFileInfo::exists(name))
        return notCreated(QStringLiteral("die Datei kann nicht umbenannt werden"));
    return true;
}

bool TableFile::openConnection(bool readOnly, bool asItStands)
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
                       + (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw"))
                       + (asItStands ? QStringLiteral("&immutable=1") : QString()));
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
    return findTable() && readColumns() && findBoundFields() && findKey();
}

bool TableFile::unreadable(const QString &why)
{
    fail(unchanged(m_layout.fileName + QStringLiteral(" kann nicht gelesen werden (") + why + QLatin1Char(')')));
    return false;
}

bool TableFile::findTable()
{
    const QString &table = m_layout.tableName;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        return unreadable(reason(q.lastError()));
    q.addBindValue(table);
    if (!q.exec())
        return unreadable(reason(q.lastError()));
    if (!q.next()) {
        if (q.lastError().isValid())
            return unreadable(reason(q.lastError()));
        fail(unchanged(m_layout.fileName + QStringLiteral(" enthält keine Tabelle „") + table + QStringLiteral("“")));
        return false;
    }
    return true;
}

bool TableFile::readColumns()
{
    const QString &table = m_layout.tableName;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT name, type, pk, (SELECT count(*) FROM pragma_table_info(?) WHERE pk > 0) "
                                  "FROM pragma_table_info(?)")))
        return unreadable(reason(q.lastError()));
    q.addBindValue(table);
    q.addBindValue(table);
    if (!q.exec())
        return unreadable(reason(q.lastError()));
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
        return unreadable(reason(q.lastError()));
    return true;
}

Column *TableFile::column(const QString &name)
{
    for (Column &c : m_columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

bool TableFile::findBoundFields()
{
    m_toComplete.clear();
    for (const QString &field : m_layout.fields) {
        Column *c = column(field);
        if (!c && m_layout.addedFields.contains(field) && m_completable) {
            // A table of an earlier version: completed once the file is
            // known to be sound.
            m_toComplete << field;
            continue;
        }
        if (!c) {
            fail(unchanged(QStringLiteral("In ") + m_layout.fileName + QStringLiteral(" fehlt der Tabelle „")
                           + m_layout.tableName + QStringLiteral("“ das Feld „") + field + QStringLiteral("“")));
            return false;
        }
        // A field with a range must hold numbers, or the range checks nothing.
        if (c->text && m_layout.range(field)) {
            fail(unchanged(QStringLiteral("In ") + m_layout.fileName + QStringLiteral(" ist das Feld „") + field
                           + QStringLiteral("“ der Tabelle „") + m_layout.tableName
                           + QStringLiteral("“ für Text angelegt, nicht für Zahlen")));
            return false;
        }
        // A bound field is a number unless its table declares it as text.
        c->numeric = !c->text;
    }
    return true;
}

bool TableFile::completeFields()
{
    for (const QString &field : std::as_const(m_toComplete)) {
        // As a later version would have made it, 0 in every record.
        QSqlQuery q(database());
        if (!q.exec(QStringLiteral("ALTER TABLE ") + quoted(m_layout.tableName) + QStringLiteral(" ADD COLUMN ")
                    + quoted(field) + QStringLiteral(" REAL NOT NULL DEFAULT 0"))) {
            fail(unchanged(QStringLiteral("In ") + m_layout.fileName + QStringLiteral(" fehlt der Tabelle „")
                           + m_layout.tableName + QStringLiteral("“ das Feld „") + field
                           + QStringLiteral("“, und es kann nicht ergänzt werden (") + reason(q.lastError())
                           + QLatin1Char(')')));
            return false;
        }
    }
    if (m_toComplete.isEmpty())
        return true;
    return readColumns() && findBoundFields();
}

bool TableFile::findKey()
{
    // A column may be named like the row id; SQLite then still answers to one
    // of its other names.
    m_key.clear();
    for (const QString &alias : {QStringLiteral("rowid"), QStringLiteral("oid"), QStringLiteral("_rowid_")}) {
        if (!column(alias)) {
            m_key = alias;
            break;
        }
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (m_key.isEmpty() || !q.exec(QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(m_key, quoted(m_layout.tableName))))
        return unreadable(QStringLiteral("die Tabelle hat keine Zeilennummern"));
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
