#include "journal/journalfile.h"

#include "ui/kit/fieldtext.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cmath>

#include <sys/stat.h>

namespace kalmero::journal {

namespace {

const QString kTable = QStringLiteral("auftragsbuch");
const QString kMarks = QStringLiteral("ungueltig");

// The tolerances within which an earlier job counts as a like one.
constexpr double kMaterialTolerance = 0.05;
constexpr double kRadiusTolerance = 0.10;

// The key an entry keeps wherever it is written (see Entry::key).
const QString kKey = QStringLiteral("schluessel");

QStringList recordedColumns()
{
    QStringList columns{QStringLiteral("zeit"), QStringLiteral("art"), QStringLiteral("auftrag")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column);
        columns << textColumn(Quantity(i));
    }
    return columns << kKey;
}

// A column a journal of an earlier version lacks: it is added when the
// journal is opened for writing, and read as empty where it is only read.
struct AddedColumn
{
    QString name;
    QString fileType;
    QString serverType;
};

QList<AddedColumn> addedColumns()
{
    QList<AddedColumn> added;
    const auto quantity = [&added](Quantity q) {
        added << AddedColumn{QString::fromLatin1(quantityColumn(q).column), QStringLiteral("REAL"),
                             QStringLiteral("double precision")}
              << AddedColumn{textColumn(q), QStringLiteral("TEXT NOT NULL DEFAULT ''"),
                             QStringLiteral("text NOT NULL DEFAULT ''")};
    };
    quantity(Quantity::NetReading);
    added << AddedColumn{kKey, QStringLiteral("TEXT"), QStringLiteral("text")};
    // The springback window's values and the writer's PC and user.
    for (const Quantity q : {Quantity::Section, Quantity::Grade, Quantity::Batch, Quantity::InfeedSet,
                             Quantity::EffectiveYield, Quantity::Host, Quantity::User})
        quantity(q);
    return added;
}

bool addedLater(const QString &column)
{
    for (const AddedColumn &added : addedColumns())
        if (column == added.name)
            return true;
    return false;
}

// What keeps the file a record beyond its update and delete triggers: an
// INSERT OR REPLACE would delete the row it replaces without running a
// delete trigger, and SQLite holds a mark to its entry only where a
// connection asks for foreign keys. In a BEFORE INSERT trigger a key left to
// SQLite reads as -1, so the check looks at keys above 0 and an AFTER INSERT
// trigger, which sees the key given, refuses any other. The same statements
// make a new file and complete one of an earlier version.
QStringList fileGuards()
{
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS auftragsbuch_einmalig BEFORE INSERT ON auftragsbuch "
                       "WHEN NEW.id > 0 AND EXISTS (SELECT 1 FROM auftragsbuch WHERE id = NEW.id) "
                       "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht ersetzt'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS auftragsbuch_nummer AFTER INSERT ON auftragsbuch "
                       "WHEN NEW.id < 1 BEGIN SELECT RAISE(ABORT, 'Einträge werden ab 1 nummeriert'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS ungueltig_einmalig BEFORE INSERT ON ungueltig "
                       "WHEN EXISTS (SELECT 1 FROM ungueltig WHERE eintrag = NEW.eintrag) "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht ersetzt'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS ungueltig_mit_eintrag BEFORE INSERT ON ungueltig "
                       "WHEN NOT EXISTS (SELECT 1 FROM auftragsbuch WHERE id = NEW.eintrag) "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen gelten nur vorhandenen Einträgen'); END"),
    };
}

// The file's statements; the outbox's entries leave it once the server has
// them, so there an entry may be deleted.
QStringList schema(bool outbox = false)
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("zeit TEXT NOT NULL"),
                        QStringLiteral("art TEXT NOT NULL CHECK (art IN ('Messung', 'Druck'))"),
                        QStringLiteral("auftrag TEXT NOT NULL DEFAULT ''")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column) + QStringLiteral(" REAL");
        columns << textColumn(Quantity(i)) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    }
    columns << kKey + QStringLiteral(" TEXT");
    const QString deleted = outbox ? QStringLiteral("WHEN 0 ") : QString();
    return QStringList{
               // Readers (the journal window) never hold up the writer, and a commit
               // needs no wait for the disk: an entry costs a fraction of a
               // millisecond instead of the tens that a synced commit takes. A power
               // cut may lose the last entries, never the file.
               QStringLiteral("PRAGMA journal_mode = WAL"),
               QStringLiteral("CREATE TABLE auftragsbuch (") + columns.join(QStringLiteral(", "))
                   + QStringLiteral(") STRICT"),
               QStringLiteral("CREATE TABLE ungueltig (eintrag INTEGER PRIMARY KEY REFERENCES auftragsbuch (id), "
                              "zeit TEXT NOT NULL, grund TEXT NOT NULL CHECK (grund <> '')) STRICT"),
               // The experience looks for the machine and the roll; the count of the
               // journal window reads this small index instead of the whole table.
               QStringLiteral("CREATE INDEX auftragsbuch_maschine ON auftragsbuch (abstand, rolle)"),
               // The journal is a record: what was entered stays as it was.
               QStringLiteral("CREATE TRIGGER auftragsbuch_bleibt BEFORE UPDATE ON auftragsbuch "
                              "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht geändert'); END"),
               QStringLiteral("CREATE TRIGGER auftragsbuch_vollstaendig BEFORE DELETE ON auftragsbuch ") + deleted
                   + QStringLiteral("BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht gelöscht'); END"),
               QStringLiteral("CREATE TRIGGER ungueltig_bleibt BEFORE UPDATE ON ungueltig "
                              "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht geändert'); END"),
               QStringLiteral("CREATE TRIGGER ungueltig_vollstaendig BEFORE DELETE ON ungueltig "
                              "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht gelöscht'); END"),
           }
    + fileGuards();
}

// The journal's tables as the server makes them: the same columns as the
// file's, numbers as double precision, texts (the time too) as text. The
// time stays the ISO text with the writer's UTC offset that the file keeps:
// a timestamptz would come back in the server's time zone and form, and the
// window's date filter, its times and the export would differ from the
// file's.
// An entry sent again after its answer was lost is stored once: its key is
// found and nothing is written.
QString keyIndex()
{
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + quoted(QStringLiteral("auftragsbuch_schluessel"))
        + QStringLiteral(" ON ") + quoted(kTable) + QStringLiteral(" (") + quoted(kKey) + QLatin1Char(')');
}

QStringList makeServerSchema()
{
    const auto q = [](const QString &name) { return quoted(name); };
    QStringList columns{q(QStringLiteral("id"))
                            + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"),
                        q(QStringLiteral("zeit")) + QStringLiteral(" text NOT NULL"),
                        q(QStringLiteral("art")) + QStringLiteral(" text NOT NULL CHECK (") + q(QStringLiteral("art"))
                            + QStringLiteral(" IN ('Messung', 'Druck'))"),
                        q(QStringLiteral("auftrag")) + QStringLiteral(" text NOT NULL DEFAULT ''")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << q(QString::fromLatin1(quantityColumn(Quantity(i)).column)) + QStringLiteral(" double precision");
        columns << q(textColumn(Quantity(i))) + QStringLiteral(" text NOT NULL DEFAULT ''");
    }
    columns << q(kKey) + QStringLiteral(" text");
    const QString table = q(kTable), marks = q(kMarks);
    const QString refuse = q(QStringLiteral("auftragsbuch_bleibt"));
    // The journal is a record there too. A trigger rather than the user's
    // rights: the PCs usually share one user, who owns the tables it made and
    // could always grant itself the right to change them again; the trigger
    // holds for every user, the owner included.
    const auto guard = [&](const QString &on, const QString &what) {
        const QString name = q(on + QStringLiteral("_bleibt"));
        const QString whole = q(on + QStringLiteral("_vollstaendig"));
        return QStringList{
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral(" ON ") + q(on),
            QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE UPDATE OR DELETE ON ") + q(on)
                + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + refuse + QStringLiteral("('") + what
                + QStringLiteral(" werden nicht geändert oder gelöscht')"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + whole + QStringLiteral(" ON ") + q(on),
            QStringLiteral("CREATE TRIGGER ") + whole + QStringLiteral(" BEFORE TRUNCATE ON ") + q(on)
                + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION ") + refuse + QStringLiteral("('") + what
                + QStringLiteral(" werden nicht gelöscht')"),
        };
    };
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + marks + QStringLiteral(" (") + q(QStringLiteral("eintrag"))
            + QStringLiteral(" bigint PRIMARY KEY REFERENCES ") + table + QStringLiteral(" (") + q(QStringLiteral("id"))
            + QStringLiteral("), ") + q(QStringLiteral("zeit")) + QStringLiteral(" text NOT NULL, ")
            + q(QStringLiteral("grund")) + QStringLiteral(" text NOT NULL CHECK (") + q(QStringLiteral("grund"))
            + QStringLiteral(" <> ''))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ") + q(QStringLiteral("auftragsbuch_maschine"))
            + QStringLiteral(" ON ") + table + QStringLiteral(" (") + q(QStringLiteral("abstand"))
            + QStringLiteral(", ") + q(QStringLiteral("rolle")) + QLatin1Char(')'),
        QStringLiteral("CREATE OR REPLACE FUNCTION ") + refuse
            + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%', TG_ARGV[0] "
                             "USING ERRCODE = 'restrict_violation'; END $$"),
    };
    statements << keyIndex() << guard(kTable, QStringLiteral("Einträge"))
               << guard(kMarks, QStringLiteral("Markierungen"));
    return statements;
}

// What a journal of an earlier version gets on the server when it is opened
// for writing.
QStringList serverCompletion()
{
    QStringList statements;
    for (const AddedColumn &added : addedColumns())
        statements << QStringLiteral("ALTER TABLE ") + quoted(kTable) + QStringLiteral(" ADD COLUMN IF NOT EXISTS ")
                + quoted(added.name) + QLatin1Char(' ') + added.serverType;
    return statements << keyIndex();
}

// The indexes the window's filters and the experience use: by the time, and
// by machine, roll, material and radius, and by grade and section. Made when
// the journal is opened for writing, so that a journal of an earlier version
// gets them too, once it has its columns.
QStringList indexStatements()
{
    const auto q = [](const QString &name) { return quoted(name); };
    const auto index = [&](const char *name, const QStringList &columns) {
        QStringList quotedColumns;
        for (const QString &c : columns)
            quotedColumns << q(c);
        return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + q(QString::fromLatin1(name)) + QStringLiteral(" ON ")
            + q(kTable) + QStringLiteral(" (") + quotedColumns.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    return {index("auftragsbuch_zeit", {QStringLiteral("zeit")}),
            index("auftragsbuch_erfahrung",
                  {QString::fromLatin1(quantityColumn(Quantity::ShaftDistance).column),
                   QString::fromLatin1(quantityColumn(Quantity::RollRadius).column),
                   QString::fromLatin1(quantityColumn(Quantity::Material).column),
                   QString::fromLatin1(quantityColumn(Quantity::DesiredRadius).column)}),
            // The springback experience looks for the grade and the section.
            index("auftragsbuch_werkstoff", {textColumn(Quantity::Grade), textColumn(Quantity::Section)})};
}

// Only one PC makes the tables at a time; another waits and then finds them.
constexpr qint64 kCreateLock = 0x4b616c6d41756674; // "KalmAuft"

QVariant numberOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// An empty text is stored as an empty text: the toolkit would bind an
// empty field's text as NULL.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

// The write-ahead log and its index beside the file.
const QStringList kLogSuffixes{QStringLiteral("-wal"), QStringLiteral("-shm")};

// The device and inode of the file under the name, if there is one.
std::optional<std::pair<quint64, quint64>> identity(const QString &name)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(name).constData(), &status) != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>(status.st_dev, status.st_ino);
}

bool hasFileColumn(const TableFile &file, const QString &name)
{
    for (const Column &c : file.columns())
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString signedNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded first, so that a tiny negative mean shows as 0,0 without a sign.
    const double rounded = std::round(value * 10) / 10;
    const QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 1);
    return rounded > 0 ? QLatin1Char('+') + text : text;
}

} // namespace

QString JournalFile::fileName()
{
    return QStringLiteral("auftragsbuch.sqlite");
}

QString JournalFile::outboxName()
{
    return QStringLiteral("auftragsbuch-ausgang.sqlite");
}

TableLayout JournalFile::layout(Place place)
{
    // A file of an earlier version lacks the columns added since.
    QStringList required;
    for (const QString &c : recordedColumns())
        if (!addedLater(c))
            required << c;
    if (place == Place::Outbox)
        return {outboxName(), kTable, required, schema(true)};
    return {fileName(), kTable, required, schema()};
}

QStringList JournalFile::serverSchema()
{
    return makeServerSchema();
}

bool JournalFile::mayExist()
{
    return serverSetting().isSet() || QFileInfo::exists(fileName()) || QFileInfo(fileName()).isSymLink();
}

JournalFile::JournalFile(TableFile::Access access)
    : JournalFile(Place::AsSet, access)
{
}

JournalFile::JournalFile(Place place, TableFile::Access access)
    : m_place(place)
    , m_fileName(place == Place::Outbox ? outboxName() : fileName())
{
    const ServerSetting setting = serverSetting();
    if (place == Place::AsSet && setting.isSet())
        openServer(setting, access);
    else
        openFile(access);
}

void JournalFile::openServer(const ServerSetting &setting, TableFile::Access access)
{
    m_server = std::make_unique<ServerConnection>(setting);
    if (!m_server->isOpen()) {
        m_problem = m_server->problem();
        return;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    q.addBindValue(quoted(kMarks));
    if (!ok || !q.exec() || !q.next()) {
        m_connectionLost = ServerConnection::isConnectionLost(q.lastError());
        fail(QStringLiteral("kann nicht gelesen werden"), reason(q.lastError()));
        m_server->close();
        return;
    }
    const bool found = q.value(0).toBool();
    q.finish();
    if (!found) {
        // Reading finds an empty journal; the first entry makes the tables.
        if (access == TableFile::Access::Read) {
            m_server->close();
            return;
        }
        if (!createOnServer()) {
            m_server->close();
            return;
        }
    }
    QStringList columns, added;
    for (const QString &c : recordedColumns())
        (addedLater(c) ? added : columns) << c;
    const auto select = [&](const QStringList &names, const QString &table) {
        QStringList quotedNames;
        for (const QString &n : names)
            quotedNames << quoted(n);
        return q.exec(QStringLiteral("SELECT ") + quotedNames.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                      + quoted(table) + QStringLiteral(" LIMIT 0"));
    };
    if (!select(columns, kTable)
        || !select({QStringLiteral("eintrag"), QStringLiteral("zeit"), QStringLiteral("grund")}, kMarks)) {
        m_problem = name() + QStringLiteral(" ist kein Auftragsbuch dieses Programms; die Tabelle bleibt unverändert.");
        m_server->close();
        return;
    }
    // Best effort: a user who may not make them still writes and reads.
    const auto makeIndexes = [&] {
        if (access == TableFile::Access::Write)
            for (const QString &statement : indexStatements())
                q.exec(statement);
    };
    if (select(added, kTable)) {
        makeIndexes();
        return;
    }
    // A journal of an earlier version: completed for writing, read as it is.
    if (access == TableFile::Access::Read) {
        m_missing = added;
        return;
    }
    if (!createOnServer()) {
        m_server->close();
        return;
    }
    makeIndexes();
}

bool JournalFile::createOnServer()
{
    QSqlDatabase db = database();
    const auto refused = [&](const QSqlError &error) {
        m_connectionLost = ServerConnection::isConnectionLost(error);
        const QString why = reason(error);
        db.rollback();
        return fail(QStringLiteral("kann nicht angelegt werden"), why);
    };
    if (!db.transaction())
        return refused(db.lastError());
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)")))
        return refused(q.lastError());
    q.addBindValue(kCreateLock);
    if (!q.exec())
        return refused(q.lastError());
    q.finish();
    if (!q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL")))
        return refused(q.lastError());
    q.addBindValue(quoted(kMarks));
    if (!q.exec() || !q.next())
        return refused(q.lastError());
    // Another PC may have made them while this one waited; tables of an
    // earlier version are completed.
    const QStringList statements = q.value(0).toBool() ? serverCompletion() : makeServerSchema();
    q.finish();
    // The structure statements are sent as they are: the server prepares none.
    for (const QString &statement : statements)
        if (!q.exec(statement))
            return refused(q.lastError());
    if (!db.commit())
        return refused(db.lastError());
    return true;
}

void JournalFile::openFile(TableFile::Access access)
{
    m_file = std::make_unique<TableFile>(layout(m_place), access);
    if (!m_file->isOpen()) {
        m_problem = m_file->problem();
        return;
    }
    // A table of the same name in a file of another program is not enough:
    // the marks belong to a journal too.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT eintrag, zeit, grund FROM ungueltig LIMIT 0"))) {
        m_problem
            = m_fileName + QStringLiteral(" ist kein Auftragsbuch dieses Programms; die Datei bleibt unverändert.");
        m_file->close();
        return;
    }
    if (access == TableFile::Access::Write && m_file->isReadOnly()) {
        if (m_file->isNewerFormat())
            m_problem = m_fileName
                + QStringLiteral(" ist in einem neueren Format gespeichert, das dieses Programm nur lesen kann; die "
                                 "Datei bleibt unverändert.");
        else
            m_problem = m_fileName + QStringLiteral(" oder ihr Ordner ist schreibgeschützt.");
        m_file->close();
        return;
    }
    for (const QString &added : recordedColumns())
        if (addedLater(added) && !hasFileColumn(*m_file, added))
            m_missing << added;
    if (access == TableFile::Access::Write) {
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        if (!completeFile()) {
            m_file->close();
            return;
        }
        for (const QString &statement : indexStatements())
            q.exec(statement);
    }
    // The file this connection writes to, to see later whether it is still
    // the one under the journal's name, and its log and index beside it.
    m_identity = identity(m_fileName);
    for (const QString &suffix : kLogSuffixes)
        m_logIdentities << identity(m_fileName + suffix);
}

void JournalFile::letGoOfMoved()
{
    if (m_file)
        m_file->close();
    // SQLite leaves the log of a file that was deleted or replaced under its
    // name behind (it has no file to write it back into); a file opened under
    // that name next would take that log for its own, and the old entries
    // would come back over it. The log and index this connection used are
    // removed, another program's never.
    for (int i = 0; i < kLogSuffixes.size(); ++i) {
        const QString name = m_fileName + kLogSuffixes.at(i);
        if (m_logIdentities.value(i) && identity(name) == m_logIdentities.at(i))
            QFile::remove(name);
    }
}

bool JournalFile::completeFile()
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    QStringList triggers;
    for (const QString &statement : fileGuards())
        triggers << QStringLiteral("'") + statement.section(QLatin1Char(' '), 5, 5) + QStringLiteral("'");
    if (m_missing.isEmpty()
        && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name IN (")
                  + triggers.join(QStringLiteral(", ")) + QLatin1Char(')'))
        && q.next() && q.value(0).toInt() == triggers.size())
        return true;
    q.finish();
    const auto refused = [&] {
        const QString why = reason(q.lastError());
        q.exec(QStringLiteral("ROLLBACK"));
        return fail(QStringLiteral("kann nicht beschrieben werden"), why);
    };
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return refused();
    for (const AddedColumn &added : addedColumns())
        if (m_missing.contains(added.name)
            && !q.exec(QStringLiteral("ALTER TABLE auftragsbuch ADD COLUMN ") + quoted(added.name) + QLatin1Char(' ')
                       + added.fileType))
            return refused();
    for (const QString &statement : fileGuards())
        if (!q.exec(statement))
            return refused();
    if (!q.exec(QStringLiteral("COMMIT")))
        return refused();
    m_missing.clear();
    return true;
}

bool JournalFile::isInPlace() const
{
    return m_server || (m_identity && identity(m_fileName) == m_identity);
}

JournalFile::~JournalFile() = default;

bool JournalFile::isOpen() const
{
    return m_problem.isEmpty() && (m_server ? m_server->isOpen() : m_file && m_file->isOpen());
}

QSqlDatabase JournalFile::database() const
{
    return m_server ? m_server->database() : m_file->database();
}

QString JournalFile::name() const
{
    if (m_server)
        return QStringLiteral("„") + kTable + QStringLiteral("“ auf ") + m_server->setting().host();
    return m_fileName;
}

QString JournalFile::reason(const QSqlError &error) const
{
    return m_server ? ServerConnection::reason(error) : TableFile::reason(error);
}

bool JournalFile::fail(const QString &what, const QString &why)
{
    m_problem = name() + QLatin1Char(' ') + what + QStringLiteral(" (") + why + QStringLiteral(").");
    return false;
}

QVariantList JournalFile::values(const Entry &entry, const calc::Separators &seps)
{
    QVariantList values{isoTime(entry.time), kindName(entry.kind), text(entry.order)};
    for (int i = 0; i < kQuantityCount; ++i)
        values << numberOrNull(entry.number(Quantity(i), seps)) << text(entry.text(Quantity(i)));
    return values << (entry.key.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.key));
}

bool JournalFile::append(const Entry &entry, const calc::Separators &seps, qint64 *id)
{
    return append(values(entry, seps), id);
}

bool JournalFile::append(const QVariantList &values, qint64 *id)
{
    // A journal that could not be opened keeps the reason it was given.
    if (!isOpen())
        return false;
    m_connectionLost = false;
    bool lost = false;
    if (tryAppend(values, id, lost))
        return true;
    // A server that restarted since the last entry: the connection is taken
    // up again once, as the entry did not reach the journal.
    if (!lost || !m_server || !m_server->reopen())
        return false;
    m_problem.clear();
    m_connectionLost = false;
    lost = false;
    return tryAppend(values, id, lost);
}

bool JournalFile::isUnreachable() const
{
    return m_server && !m_server->setting().unusable && (!m_server->isOpen() || m_connectionLost);
}

QList<std::pair<qint64, QVariantList>> JournalFile::entries()
{
    QList<std::pair<qint64, QVariantList>> rows;
    if (!isOpen())
        return rows;
    QStringList names;
    for (const QString &c : recordedColumns())
        names << quoted(c);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, ") + names.join(QStringLiteral(", "))
                + QStringLiteral(" FROM auftragsbuch ORDER BY id"))) {
        fail(QStringLiteral("kann nicht gelesen werden"), reason(q.lastError()));
        return rows;
    }
    while (q.next()) {
        QVariantList values;
        for (int i = 1; i <= names.size(); ++i)
            values << q.value(i);
        rows.append({q.value(0).toLongLong(), values});
    }
    if (q.lastError().isValid()) {
        fail(QStringLiteral("kann nicht gelesen werden"), reason(q.lastError()));
        rows.clear();
    }
    return rows;
}

bool JournalFile::remove(qint64 id)
{
    QSqlQuery q(database());
    if (!isOpen() || !q.prepare(QStringLiteral("DELETE FROM auftragsbuch WHERE id = ?")))
        return fail(QStringLiteral("kann nicht beschrieben werden"), reason(q.lastError()));
    q.addBindValue(id);
    if (!q.exec())
        return fail(QStringLiteral("kann nicht beschrieben werden"), reason(q.lastError()));
    return true;
}

bool JournalFile::tryAppend(const QVariantList &values, qint64 *id, bool &lost)
{
    QSqlDatabase db = database();
    const QStringList columns = recordedColumns();
    QStringList names, marks;
    for (const QString &c : columns) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!db.transaction()) {
        lost = ServerConnection::isConnectionLost(db.lastError());
        m_connectionLost = lost;
        return fail(QStringLiteral("kann nicht beschrieben werden"), reason(db.lastError()));
    }
    // Before the commit, a lost connection has taken the transaction with it;
    // at the commit, the entry may have been stored or not, and only its key
    // makes sending it again safe.
    const auto rollBack = [&](const QSqlError &error, bool beforeCommit = true) {
        m_connectionLost = ServerConnection::isConnectionLost(error);
        lost = beforeCommit && m_connectionLost;
        const QString why = reason(error);
        q.finish();
        db.rollback();
        return fail(QStringLiteral("kann nicht beschrieben werden"), why);
    };
    // On the server an entry whose key is there already was stored by an
    // earlier send; it is not stored again.
    const QString once
        = m_server ? QStringLiteral(" ON CONFLICT (") + quoted(kKey) + QStringLiteral(") DO NOTHING") : QString();
    if (!q.prepare(QStringLiteral("INSERT INTO auftragsbuch (") + names.join(QStringLiteral(", "))
                   + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')') + once
                   + QStringLiteral(" RETURNING id")))
        return rollBack(q.lastError());
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec())
        return rollBack(q.lastError());
    if (q.next()) {
        if (id)
            *id = q.value(0).toLongLong();
    } else if (q.lastError().isValid() || !m_server) {
        return rollBack(q.lastError());
    } else if (id) {
        q.finish();
        if (!q.prepare(QStringLiteral("SELECT id FROM auftragsbuch WHERE ") + quoted(kKey) + QStringLiteral(" = ?")))
            return rollBack(q.lastError());
        q.addBindValue(values.last());
        if (!q.exec() || !q.next())
            return rollBack(q.lastError());
        *id = q.value(0).toLongLong();
    }
    q.finish();
    if (!db.commit())
        return rollBack(db.lastError(), false);
    return true;
}

bool JournalFile::markInvalid(qint64 id, const QString &reason, const QDateTime &when)
{
    if (!isOpen())
        return false;
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (?, ?, ?)")))
        return fail(QStringLiteral("kann nicht beschrieben werden"), this->reason(q.lastError()));
    q.addBindValue(id);
    q.addBindValue(isoTime(when));
    q.addBindValue(reason);
    if (!q.exec())
        return fail(QStringLiteral("kann nicht beschrieben werden"), this->reason(q.lastError()));
    return true;
}

std::optional<Experience> JournalFile::experience(const ExperienceQuery &query)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT korrektur, zeit FROM auftragsbuch AS a WHERE art = 'Messung' AND abstand = ? AND rolle = ? "
            "AND material BETWEEN ? AND ? AND radius BETWEEN ? AND ? AND korrektur IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) ORDER BY id DESC")))
        return std::nullopt;
    const double m = qAbs(query.material), r = qAbs(query.desiredRadius);
    q.addBindValue(query.shaftDistance);
    q.addBindValue(query.rollRadius);
    q.addBindValue(m * (1 - kMaterialTolerance));
    q.addBindValue(m * (1 + kMaterialTolerance));
    q.addBindValue(r * (1 - kRadiusTolerance));
    q.addBindValue(r * (1 + kRadiusTolerance));
    if (!q.exec())
        return std::nullopt;
    Experience e;
    double sum = 0;
    while (q.next()) {
        const double correction = q.value(0).toDouble();
        if (e.count == 0) {
            e.lastCorrection = correction;
            e.lastDate = QDate::fromString(q.value(1).toString().left(10), Qt::ISODate);
        }
        sum += correction;
        ++e.count;
    }
    if (e.count == 0)
        return std::nullopt;
    e.meanCorrection = sum / e.count;
    return e;
}

QString experienceLine(const Experience &experience)
{
    const QString measurements
        = experience.count == 1 ? QStringLiteral("1 Messung") : QStringLiteral("%1 Messungen").arg(experience.count);
    return QStringLiteral("Erfahrung: %1, Korrektur im Mittel %2 mm (zuletzt %3 mm am %4)")
        .arg(measurements, signedNumber(experience.meanCorrection), signedNumber(experience.lastCorrection),
             experience.lastDate.toString(QStringLiteral("dd.MM.yyyy")));
}

std::optional<SpringbackExperience> JournalFile::springbackExperience(const SpringbackQuery &query)
{
    if (!isOpen() || query.grade.trimmed().isEmpty() || query.section.isEmpty())
        return std::nullopt;
    const QString yieldColumn = QString::fromLatin1(quantityColumn(Quantity::EffectiveYield).column);
    // A journal of an earlier version, read as it is, knows no springback.
    if (!hasColumn(yieldColumn))
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT ") + quoted(yieldColumn) + QStringLiteral(", ")
                   + quoted(textColumn(Quantity::Batch))
                   + QStringLiteral(" FROM auftragsbuch AS a WHERE art = 'Messung' AND ")
                   + quoted(textColumn(Quantity::Grade)) + QStringLiteral(" = ? AND ")
                   + quoted(textColumn(Quantity::Section)) + QStringLiteral(" = ? AND ") + quoted(yieldColumn)
                   + QStringLiteral(" IS NOT NULL AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) "
                                    "ORDER BY id")))
        return std::nullopt;
    q.addBindValue(query.grade);
    q.addBindValue(query.section);
    if (!q.exec())
        return std::nullopt;
    QList<std::pair<double, QString>> measured;
    while (q.next())
        measured.append({q.value(0).toDouble(), q.value(1).toString()});
    if (q.lastError().isValid() || measured.isEmpty())
        return std::nullopt;

    const QString batch = query.batch.trimmed();
    QList<double> ofBatch, all;
    // The grade's effective yields from before the batch's first measurement,
    // of other batches.
    QList<double> earlier;
    std::optional<double> first;
    for (const auto &[yield, b] : std::as_const(measured)) {
        all << yield;
        if (!batch.isEmpty() && b.trimmed() == batch) {
            if (!first)
                first = yield;
            ofBatch << yield;
        } else if (!first) {
            earlier << yield;
        }
    }
    SpringbackExperience e;
    const QList<double> &counted = ofBatch.isEmpty() ? all : ofBatch;
    if (!ofBatch.isEmpty())
        e.batch = batch;
    e.count = int(counted.size());
    double sum = 0;
    for (const double y : counted)
        sum += y;
    e.meanYield = sum / e.count;
    e.decimals = query.decimals;
    calc::BendJob job = query.job;
    job.material.yieldStrength = e.meanYield;
    if (const std::optional<calc::PassAdvice> part = calc::InfeedForNextPart(job, query.settings, e.meanYield);
        part && part->kind == calc::PassAdviceKind::Bend)
        e.infeed = part->infeed;

    // The scatter of the grade: a first measurement of the batch outside the
    // mean ± 2 standard deviations (the sample's, n − 1) of at least three
    // earlier measurements of the grade and section is named. Fewer earlier
    // ones give no scatter worth the name; two standard deviations hold about
    // 95 % of normally scattered batches, so about one ordinary batch in
    // twenty is named.
    constexpr int kLeastEarlier = 3;
    constexpr double kScatterWidth = 2;
    if (first && earlier.size() >= kLeastEarlier) {
        double mean = 0;
        for (const double y : std::as_const(earlier))
            mean += y;
        mean /= double(earlier.size());
        double squares = 0;
        for (const double y : std::as_const(earlier))
            squares += (y - mean) * (y - mean);
        const double deviation = std::sqrt(squares / double(earlier.size() - 1));
        if (*first > mean + kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Stronger;
        else if (*first < mean - kScatterWidth * deviation)
            e.deviation = SpringbackExperience::Deviation::Weaker;
    }
    return e;
}

QString experienceLine(const SpringbackExperience &experience)
{
    // As the springback window writes its numbers.
    const calc::Separators seps = separators();
    const auto number = [&seps](double value, int decimals) {
        return QString::fromStdString(calc::FormatReal(calc::RoundHalfEven(value, decimals), seps));
    };
    const QString measurements
        = experience.count == 1 ? QStringLiteral("1 Messung") : QStringLiteral("%1 Messungen").arg(experience.count);
    QString line = QStringLiteral("Erfahrung: ");
    if (!experience.batch.isEmpty())
        line += QStringLiteral("Charge %1, ").arg(experience.batch);
    line += QStringLiteral("wirksame Streckgrenze %1 N/mm² aus %2").arg(number(experience.meanYield, 0), measurements);
    if (experience.infeed)
        line += QStringLiteral(" → Zustellung ") + number(*experience.infeed, experience.decimals);
    switch (experience.deviation) {
    case SpringbackExperience::Deviation::Stronger:
        line += QStringLiteral("; diese Charge federt stärker zurück als bisher");
        break;
    case SpringbackExperience::Deviation::Weaker:
        line += QStringLiteral("; diese Charge federt schwächer zurück als bisher");
        break;
    case SpringbackExperience::Deviation::None: break;
    }
    return line;
}

} // namespace kalmero::journal
