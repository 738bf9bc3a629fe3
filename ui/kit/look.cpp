#include "ui/kit/look.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>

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
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(ground);
    QSvgRenderer renderer(resource);
    if (renderer.isValid()) {
        QSizeF picture = renderer.defaultSize();
        picture.scale(QSizeF(size) - QSizeF(2 * margin, 2 * margin), Qt::KeepAspectRatio);
        const QPointF corner((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(corner, picture));
    }
    return pixmap;
}

} // namespace kalmero::look
