#include "print/jobsheetpdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <array>

namespace kalmero {

namespace {

// The page is laid out in points of the screen (96 to the inch), so that the
// sketch's sizes, drawn for the screen, come out as on the screen; the PDF
// keeps them as vector graphics and text whatever the resolution.
constexpr int kResolution = 96;
constexpr double kMarginMm = 15;
constexpr int kLineHeight = 17;
constexpr int kGap = 14;

QFont pageFont(qreal points, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString germanTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy, HH:mm 'Uhr'"));
}

// Draws the text in the rectangle's left part, cut to it with "…".
void cell(QPainter &p, const QRectF &box, const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    const QString shown = QFontMetricsF(p.font()).elidedText(text, Qt::ElideRight, box.width());
    p.drawText(box, align | Qt::AlignVCenter, shown);
}

} // namespace

QString proposedSheetFileName(const QString &order, const QDate &date)
{
    QString name = order.simplified();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.category() == QChar::Other_Control || c == QChar::Null)
            c = QLatin1Char('-');
    // A leading dot would hide the file.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    const QString day = date.toString(Qt::ISODate);
    return name.isEmpty() ? QStringLiteral("Auftragszettel %1.pdf").arg(day)
                          : QStringLiteral("Auftrag %1 %2.pdf").arg(name, day);
}

QByteArray jobSheetPdf(const JobSheet &sheet)
{
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&bytes);
        pdf.setResolution(kResolution);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        pdf.setTitle(sheet.order.isEmpty() ? QStringLiteral("Auftragszettel")
                                           : QStringLiteral("Auftragszettel, Auftrag %1").arg(sheet.order));
        pdf.setCreator(QStringLiteral("Kalmero"));

        QPainter p(&pdf);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect page = p.viewport();
        const int width = page.width();
        int y = 0;

        // Title, order and the moment the sheet was made.
        p.setFont(pageFont(18, true));
        p.drawText(QRectF(0, y, width, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Auftragszettel"));
        p.setFont(pageFont(9));
        p.drawText(QRectF(0, y, width, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Kalmero"));
        y += 34;
        p.setFont(pageFont(11, true));
        cell(p, QRectF(0, y, width / 2.0, 20),
             QStringLiteral("Auftrag: %1").arg(sheet.order.isEmpty() ? QStringLiteral("–") : sheet.order));
        p.setFont(pageFont(10));
        cell(p, QRectF(width / 2.0, y, width / 2.0, 20), QStringLiteral("Erstellt am %1").arg(germanTime(sheet.made)),
             Qt::AlignRight);
        y += 24;
        p.drawLine(QPointF(0, y), QPointF(width, y));
        y += kGap;

        // The values, caption, value and unit in three columns.
        const double captionWidth = width * 0.45, valueWidth = width * 0.35;
        p.setFont(pageFont(10));
        for (const JobSheetValue &v : sheet.values) {
            cell(p, QRectF(0, y, captionWidth - 8, kLineHeight), v.caption);
            p.setFont(pageFont(10, true));
            cell(p, QRectF(captionWidth, y, valueWidth - 8, kLineHeight), v.value, Qt::AlignRight);
            p.setFont(pageFont(10));
            cell(p, QRectF(captionWidth + valueWidth, y, width - captionWidth - valueWidth, kLineHeight), v.unit);
            y += kLineHeight;
        }
        y += kGap;

        // The sketch of the bend, 4:3, as on the screen.
        if (sheet.sketch) {
            // As large as the page allows, leaving room below for a few
            // measurements and the signature.
            constexpr int kBelowSketch = 60 + 22 + 7 * kLineHeight;
            const int sketchHeight = std::min(width * 3 / 4, page.height() - y - kBelowSketch);
            const int sketchWidth = sketchHeight * 4 / 3;
            const QRect place((width - sketchWidth) / 2, y, sketchWidth, sketchHeight);
            p.save();
            sheet.sketch(p, place);
            p.restore();
            y += sketchHeight + kGap;
        }

        // The order's measurements from the journal.
        p.setFont(pageFont(11, true));
        p.drawText(QRectF(0, y, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Messungen zu diesem Auftrag"));
        y += 22;
        p.setFont(pageFont(10));
        // Where each column of the measurements begins, and the page's end:
        // the reading's head is the longest.
        const std::array<double, 5> columnAt{0, width * 0.23, width * 0.54, width * 0.81, double(width)};
        const auto columnCell = [&columnAt, y = &y](int c) {
            return QRectF(columnAt.at(c), *y, columnAt.at(c + 1) - columnAt.at(c) - 8, kLineHeight);
        };
        if (!sheet.measurements) {
            cell(p, QRectF(0, y, width, kLineHeight), QStringLiteral("Das Auftragsbuch konnte nicht gelesen werden."));
            y += kLineHeight;
        } else if (sheet.measurements->isEmpty()) {
            cell(p, QRectF(0, y, width, kLineHeight),
                 sheet.order.isEmpty() ? QStringLiteral("Ohne Auftragsnummer werden keine Messungen zugeordnet.")
                                       : QStringLiteral("Das Auftragsbuch hat keine Messung zu diesem Auftrag."));
            y += kLineHeight;
        } else {
            p.setFont(pageFont(10, true));
            const QStringList heads{QStringLiteral("Zeit"), QStringLiteral("Messwert (abgelesen) mm"),
                                    QStringLiteral("erreichter Radius mm"), QStringLiteral("Korrektur mm")};
            for (int i = 0; i < heads.size(); ++i)
                cell(p, columnCell(i), heads.at(i), i ? Qt::AlignRight : Qt::AlignLeft);
            y += kLineHeight;
            p.setFont(pageFont(10));
            const int room = page.height() - 60 - y;
            const int fitting = std::max(1, room / kLineHeight);
            const qsizetype count = sheet.measurements->size();
            // The latest ones, when more were taken than the page holds.
            const qsizetype first = std::max<qsizetype>(0, count - fitting);
            if (first > 0) {
                cell(p, QRectF(0, y, width, kLineHeight),
                     QStringLiteral("… %1 frühere Messungen stehen im Auftragsbuch").arg(first));
                y += kLineHeight;
            }
            for (qsizetype i = first; i < count; ++i) {
                const JobSheetMeasurement &m = sheet.measurements->at(i);
                const QStringList texts{germanTime(m.time), m.reading, m.radiusReached, m.correction};
                for (int c = 0; c < texts.size(); ++c)
                    cell(p, columnCell(c), texts.at(c), c ? Qt::AlignRight : Qt::AlignLeft);
                y += kLineHeight;
            }
        }

        // Room for the signature at the foot of the page.
        const int foot = page.height() - 40;
        p.setFont(pageFont(9));
        p.drawLine(QPointF(0, foot), QPointF(width * 0.4, foot));
        p.drawLine(QPointF(width * 0.55, foot), QPointF(width, foot));
        p.drawText(QRectF(0, foot + 3, width * 0.4, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Datum"));
        p.drawText(QRectF(width * 0.55, foot + 3, width * 0.45, 16), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Unterschrift"));
    }
    return bytes.data();
}

} // namespace kalmero
