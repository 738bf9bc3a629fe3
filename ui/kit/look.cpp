/*
 * Supplies pictures and small styling helpers for widgets. svgPixmap renders an SVG resource
 * centred on a filled ground inside a margin, and bakedPixmap copies raw premultiplied ARGB pixels
 * prepared at build time. picture tries the baked copy first and draws from the SVG only when
 * there is none. Baked data is found by appending the size to the resource name, as in
 * "name.svg.40x20.argb".
 */
#include "ui/kit/look.h"

#include <QImage>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QWidget>

#include <cstring>

namespace kalmero::look {

QFont boldFont(const QWidget *widget, qreal points, bool underline)
{
    QFont f = widget->font();
    f.setPointSizeF(points);
    f.setBold(true);
    f.setUnderline(underline);
    return f;
}

void setBackground(QWidget *widget, const QColor &color)
{
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(widget->backgroundRole(), color);
    widget->setPalette(p);
}

QPixmap svgPixmap(const QString &resource, const QSize &size, const QColor &ground, int margin, qreal ratio)
{
    // For size 40x20 at ratio 2 the pixmap holds 80x40 device pixels, while the device pixel ratio
    // keeps its logical size at 40x20.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(ground);
    QSvgRenderer renderer(resource);
    // An unreadable SVG leaves a pixmap of the plain ground colour.
    if (renderer.isValid()) {
        QSizeF picture = renderer.defaultSize();
        // Default size 100x50, size 40x40 and margin 2 give 36x36 room, so the picture becomes
        // 36x18 with its corner at (2, 11).
        picture.scale(QSizeF(size) - QSizeF(2 * margin, 2 * margin), Qt::KeepAspectRatio);
        const QPointF corner((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(corner, picture));
    }
    return pixmap;
}

QPixmap bakedPixmap(const QString &resource, const QSize &size, qreal ratio)
{
    // Only ratio 1 is baked; any other ratio returns a null pixmap so that picture draws instead.
    if (ratio != 1.0)
        return QPixmap();
    const QResource baked(QStringLiteral("%1.%2x%3.argb").arg(resource).arg(size.width()).arg(size.height()));
    const qint64 row = qint64(size.width()) * 4;
    // For 40x20 a row is 160 bytes and the data must be exactly 3200 bytes; compressed data would
    // not be raw pixels.
    if (!baked.isValid() || baked.compressionAlgorithm() != QResource::NoCompression
        || baked.size() != row * size.height())
        return QPixmap();
    // Copied row by row: resource data need not be aligned as an image's rows.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), baked.data() + y * row, row);
    return QPixmap::fromImage(std::move(image));
}

QPixmap picture(const QString &resource, const QSize &size, qreal ratio)
{
    QPixmap pixmap = bakedPixmap(resource, size, ratio);
    // The fallback draws on a transparent ground with no margin.
    return pixmap.isNull() ? svgPixmap(resource, size, Qt::transparent, 0, ratio) : pixmap;
}

} // namespace kalmero::look
