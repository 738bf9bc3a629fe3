#include "journal/journalstore.h"

#include "journal/journalschema.h"
#include "journal/sectiontext.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <sys/stat.h>

namespace kalmero::journal {

namespace {

// Only one PC makes the tables at a time; another waits and then finds them.
constexpr qint64 kCreateLock = 0x4b616c6d41756674; // "KalmAuft"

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

} // namespace

QString JournalStore::fileName()
{
    return QStringLiteral("auftragsbuch.sqlite");
}

QString JournalStore::outboxName()
{
    return QStringLiteral("auftragsbuch-ausgang.sqlite");
}

TableLayout JournalStore::layout(Place place)
{
    // A file of an earlier version lacks the columns added since.
    QStringList required;
    for (const QString &c : recordedColumns())
        if (!addedLater(c))
            required << c;
    if (place == Place::Outbox)
        return {outboxName(), kEntryTable, required, fileSchema(true)};
    return {fileName(), kEntryTable, required, fileSchema()};
}

QStringList JournalStore::serverSchema()
{
    return makeServerSchema();
}

bool JournalStore::mayExist()
{
    return serverSetting().isSet() || QFileInfo::exists(fileName()) || QFileInfo(fileName()).isSymLink();
}

JournalStore::JournalStore(OpenFor access)
    : JournalStore(Place::AsSet, access)
{
}

JournalStore::JournalStore(Place place, OpenFor access)
    : m_place(place)
    , m_fileName(place == Place::Outbox ? outboxName() : fileName())
{
    const ServerSetting setting = serverSetting();
    if (place == Place::AsSet && setting.isSet())
        openServer(setting, access);
    else
        openFile(access);
}

void JournalStore::openServer(const ServerSetting &setting, OpenFor access)
{
    m_server = std::make_unique<ServerConnection>(setting);
    if (!m_server->isOpen()) {
        m_problem = m_server->problem();
        return;
    }
    QSqlQuery q(database());
    q.setForwardOnly(true);
    bool ok = q.prepare(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"));
    q.addBindValue(quoted(kMarkTable));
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
        if (access == OpenFor::Reading) {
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
    if (!select(columns, kEntryTable)
        || !select({QStringLiteral("eintrag"), QStringLiteral("zeit"), QStringLiteral("grund")}, kMarkTable)) {
        m_problem = name() + QStringLiteral(" ist kein Auftragsbuch dieses Programms; die Tabelle bleibt unverändert.");
        m_server->close();
        return;
    }
    // Best effort: a user who may not make them still writes and reads.
    const auto makeIndexes = [&] {
        if (access == OpenFor::Writing)
            for (const QString &statement : indexStatements())
                q.exec(statement);
    };
    if (select(added, kEntryTable)) {
        makeIndexes();
        return;
    }
    // A journal of an earlier version: completed for writing, read as it is.
    if (access == OpenFor::Reading) {
        m_missing = added;
        return;
    }
    if (!createOnServer()) {
        m_server->close();
        return;
    }
    makeIndexes();
}

bool JournalStore::createOnServer()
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
    q.addBindValue(quoted(kMarkTable));
    if (!q.exec() || !q.next())
        return refused(q.lastError());
    // Another PC may have made them while this one waited; tables of an
    // earlier version are completed.
    const bool completing = q.value(0).toBool();
    const QStringList statements = completing ? serverCompletion() : makeServerSchema();
    q.finish();
    // The structure statements are sent as they are: the server prepares none.
    for (const QString &statement : statements)
        if (!q.exec(statement))
            return refused(q.lastError());
    if (completing)
        fillSectionNumbers();
    if (!db.commit())
        return refused(db.lastError());
    return true;
}

void JournalStore::openFile(OpenFor access)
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
    if (access == OpenFor::Writing && m_file->isReadOnly()) {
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
    if (access == OpenFor::Writing) {
        // A creation killed halfway may have left its file beside an
        // existing journal, which is not created again to take it away.
        m_file->removeLeftovers();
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

void JournalStore::letGoOfMoved()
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

bool JournalStore::completeFile()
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
    if (m_missing.contains(textColumn(Quantity::SectionShape)))
        fillSectionNumbers();
    for (const QString &statement : fileGuards())
        if (!q.exec(statement))
            return refused();
    if (!q.exec(QStringLiteral("COMMIT")))
        return refused();
    m_missing.clear();
    return true;
}

bool JournalStore::fillSectionNumbers()
{
    const auto number = [](Quantity quantity) { return quoted(QString::fromLatin1(quantityColumn(quantity).column)); };
    const auto text = [](Quantity quantity) { return quoted(textColumn(quantity)); };
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // Within the transaction that completes the journal, undone alone when it
    // fails: the journal is then still written, and the experience reads the
    // texts itself.
    if (!q.exec(QStringLiteral("SAVEPOINT querschnitt")))
        return false;
    const auto undone = [&q] {
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT querschnitt"));
        q.exec(QStringLiteral("RELEASE SAVEPOINT querschnitt"));
        return false;
    };
    QList<std::pair<qint64, SectionOfText>> sections;
    if (!q.exec(QStringLiteral("SELECT id, ") + text(Quantity::Section) + QStringLiteral(" FROM ") + quoted(kEntryTable)
                + QStringLiteral(" WHERE ") + text(Quantity::Section) + QStringLiteral(" <> '' AND ")
                + text(Quantity::SectionShape) + QStringLiteral(" = ''")))
        return undone();
    while (q.next())
        if (const std::optional<SectionOfText> section = sectionOfText(q.value(1).toString()))
            sections.append({q.value(0).toLongLong(), *section});
    if (q.lastError().isValid())
        return undone();
    q.finish();
    if (sections.isEmpty())
        return q.exec(QStringLiteral("RELEASE SAVEPOINT querschnitt"));
    // The journal is a record: its guard is lifted for this one change, which
    // only fills columns the entries did not have, and is back before the
    // transaction ends, so no other connection ever sees it lifted.
    const QString lift = m_server ? QStringLiteral("ALTER TABLE ") + quoted(kEntryTable)
            + QStringLiteral(" DISABLE TRIGGER ") + quoted(QStringLiteral("auftragsbuch_bleibt"))
                                  : QStringLiteral("DROP TRIGGER auftragsbuch_bleibt");
    const QString restore = m_server ? QStringLiteral("ALTER TABLE ") + quoted(kEntryTable)
            + QStringLiteral(" ENABLE TRIGGER ") + quoted(QStringLiteral("auftragsbuch_bleibt"))
                                     : fileUpdateGuard();
    if (!q.exec(lift))
        return undone();
    const QString update = QStringLiteral("UPDATE ") + quoted(kEntryTable) + QStringLiteral(" SET ")
        + text(Quantity::SectionShape) + QStringLiteral(" = ?, ") + number(Quantity::SectionHeight)
        + QStringLiteral(" = ?, ") + text(Quantity::SectionHeight) + QStringLiteral(" = ?, ")
        + number(Quantity::SectionWidth) + QStringLiteral(" = ?, ") + text(Quantity::SectionWidth)
        + QStringLiteral(" = ?, ") + number(Quantity::SectionWall) + QStringLiteral(" = ?, ")
        + text(Quantity::SectionWall) + QStringLiteral(" = ? WHERE id = ?");
    const auto value = [](double v, const QString &written) {
        return written.isEmpty() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v);
    };
    // A text column holds '' where a shape has no such number, never NULL.
    const auto written = [](const QString &text) { return text.isEmpty() ? QString(QLatin1String("")) : text; };
    for (const auto &[id, found] : std::as_const(sections)) {
        if (!q.prepare(update))
            return undone();
        q.addBindValue(sectionShapeName(found.section.shape));
        q.addBindValue(found.section.height);
        q.addBindValue(written(found.height));
        q.addBindValue(value(found.section.width, found.width));
        q.addBindValue(written(found.width));
        q.addBindValue(value(found.section.wall, found.wall));
        q.addBindValue(written(found.wall));
        q.addBindValue(id);
        if (!q.exec())
            return undone();
    }
    if (!q.exec(restore))
        return undone();
    return q.exec(QStringLiteral("RELEASE SAVEPOINT querschnitt"));
}

bool JournalStore::isInPlace() const
{
    return m_server || (m_identity && identity(m_fileName) == m_identity);
}

JournalStore::~JournalStore() = default;

bool JournalStore::isOpen() const
{
    return m_problem.isEmpty() && (m_server ? m_server->isOpen() : m_file && m_file->isOpen());
}

QSqlDatabase JournalStore::database() const
{
    return m_server ? m_server->database() : m_file->database();
}

QString JournalStore::name() const
{
    if (m_server)
        return QStringLiteral("„") + kEntryTable + QStringLiteral("“ auf ") + m_server->setting().host();
    return m_fileName;
}

QString JournalStore::reason(const QSqlError &error) const
{
    return m_server ? ServerConnection::reason(error) : TableFile::reason(error);
}

bool JournalStore::fail(const QString &what, const QString &why)
{
    m_problem = name() + QLatin1Char(' ') + what + QStringLiteral(" (") + why + QStringLiteral(").");
    return false;
}

} // namespace kalmero::journal
