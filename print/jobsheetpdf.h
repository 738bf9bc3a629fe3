#pragma once

#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kalmero {

// A measurement of the order as the journal keeps it, its values as the
// fields showed them.
struct JobSheetMeasurement
{
    QDateTime time;
    QString reading, radiusReached, correction;
};

// One value of the job: its German caption, its value as the field shows it
// (marked where it is outdated) and its unit.
struct JobSheetValue
{
    QString caption, value, unit;
};

// Paints the sketch of the bend into a rectangle of the page; any thread.
using SketchPainter = std::function<void(QPainter &, const QRect &)>;

// Everything the PDF job sheet shows, gathered on the window's thread.
struct JobSheet
{
    QString order;
    QDateTime made;
    QList<JobSheetValue> values;
    SketchPainter sketch;
    // None when the journal could not be read: the sheet says so.
    std::optional<QList<JobSheetMeasurement>> measurements;
};

// The job sheet as an A4 page of a PDF: title, date and time, order number,
// every value with caption and unit, the sketch as vector graphics, the
// order's measurements from the journal and room for a signature. Its text
// is text, findable in the PDF; the document has a title and names the
// program as its creator. Safe to call on any thread.
QByteArray jobSheetPdf(const JobSheet &sheet);

// The file name proposed for a sheet: "Auftrag 4711 2026-12-14.pdf", or
// "Auftragszettel 2026-12-14.pdf" without an order; characters that would
// lead elsewhere in the file system or are no name's are replaced.
QString proposedSheetFileName(const QString &order, const QDate &date);

} // namespace kalmero
