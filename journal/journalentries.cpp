// What JournalStore does with entries: writes them, reads them back for the
// outbox, takes them out of it, and marks them "ungültig".
#include "journal/journalstore.h"

#include "journal/journalschema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace kalmero::journal {

namespace {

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

} // namespace

QVariantList JournalStore::values(const Entry &entry, const calc::Separators &seps)
{
    QVariantList values{isoTime(entry.time), kindName(entry.kind), text(entry.order)};
    for (int i = 0; i < kQuantityCount; ++i)
        values << numberOrNull(entry.textAsNumber(Quantity(i), seps)) << text(entry.text(Quantity(i)));
    return values << (entry.key.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(entry.key));
}

bool JournalStore::append(const Entry &entry, const calc::Separators &seps, qint64 *id)
{
    return append(values(entry, seps), id);
}

bool JournalStore::append(const QVariantList &values, qint64 *id)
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

bool JournalStore::isUnreachable() const
{
    return m_server && !m_server->setting().unusable && (!m_server->isOpen() || m_connectionLost);
}

QList<std::pair<qint64, QVariantList>> JournalStore::entries(int limit)
{
    QList<std::pair<qint64, QVariantList>> rows;
    if (!isOpen())
        return rows;
    QStringList names;
    for (const QString &c : recordedColumns())
        names << quoted(c);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    const QString part = limit >= 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString();
    if (!q.exec(QStringLiteral("SELECT id, ") + names.join(QStringLiteral(", "))
                + QStringLiteral(" FROM auftragsbuch ORDER BY id") + part)) {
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

std::optional<JournalStore::Extent> JournalStore::extent()
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT count(*), coalesce(max(id), 0) FROM auftragsbuch")) || !q.next()) {
        fail(QStringLiteral("kann nicht gelesen werden"), reason(q.lastError()));
        return std::nullopt;
    }
    return Extent{q.value(0).toInt(), q.value(1).toLongLong()};
}

bool JournalStore::remove(qint64 id)
{
    QSqlQuery q(database());
    if (!isOpen() || !q.prepare(QStringLiteral("DELETE FROM auftragsbuch WHERE id = ?")))
        return fail(QStringLiteral("kann nicht beschrieben werden"), reason(q.lastError()));
    q.addBindValue(id);
    if (!q.exec())
        return fail(QStringLiteral("kann nicht beschrieben werden"), reason(q.lastError()));
    return true;
}

bool JournalStore::tryAppend(const QVariantList &values, qint64 *id, bool &lost)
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
        = m_server ? QStringLiteral(" ON CONFLICT (") + quoted(kKeyColumn) + QStringLiteral(") DO NOTHING") : QString();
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
        if (!q.prepare(QStringLiteral("SELECT id FROM auftragsbuch WHERE ") + quoted(kKeyColumn)
                       + QStringLiteral(" = ?")))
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

bool JournalStore::markInvalid(qint64 id, const QString &reason, const QDateTime &when)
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

} // namespace kalmero::journal
