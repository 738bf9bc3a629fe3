#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kalmero::journal {

// A measurement of an order as the journal keeps it, its values as the
// fields showed them.
struct OrderMeasurement
{
    QDateTime time;
    QString reading, radiusReached, correction;
};

// The valid measurements recorded for the order, oldest first; an empty
// list for no order or none recorded, nothing when the journal cannot be
// read. It opens a connection of its own and may wait for the disk or the
// server: it is called off the window's thread.
std::optional<QList<OrderMeasurement>> measurementsOfOrder(const QString &order);

} // namespace kalmero::journal
