/*
 * Reads an order's valid measurements from the journal: a store opened for reading, the order's
 * 'Messung' rows that no `ungueltig` row marks, in key order, each turned into an OrderMeasurement
 * with its time read as ISO text.
 */
#include "journal/ordermeasurements.h"

#include "journal/entry.h"
#include "journal/journalstore.h"
#include "masterdata/sqlname.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kalmero::journal {

std::optional<QList<OrderMeasurement>> measurementsOfOrder(const QString &order)
{
    QList<OrderMeasurement> found;
    if (order.isEmpty() || !JournalStore::mayExist())
        return found;
    const JournalStore store(OpenFor::Reading);
    // Not open, yet with no problem, means there is nothing to read, so the answer is an empty
    // list.
    if (!store.isOpen())
        return store.problem().isEmpty() ? std::optional(found) : std::nullopt;
    QSqlQuery q(store.database());
    q.setForwardOnly(true);
    const QString statement
        = QStringLiteral("SELECT zeit, %1, %2, %3 FROM auftragsbuch AS a WHERE art = 'Messung' AND auftrag = ? "
                         "AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) ORDER BY id")
              .arg(quoted(textColumn(Quantity::Reading)), quoted(textColumn(Quantity::RadiusReached)),
                   quoted(textColumn(Quantity::Correction)));
    if (!q.prepare(statement))
        return std::nullopt;
    q.addBindValue(order);
    if (!q.exec())
        return std::nullopt;
    while (q.next())
        found << OrderMeasurement{QDateTime::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toString(),
                                  q.value(2).toString(), q.value(3).toString()};
    // A read broken off by an error gives nothing rather than the rows read so far.
    if (q.lastError().isValid())
        return std::nullopt;
    return found;
}

} // namespace kalmero::journal
