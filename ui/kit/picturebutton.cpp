#include "ui/kit/picturebutton.h"

#include "ui/kit/look.h"

#include <QImage>
#include <QResource>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cstring>

namespace kalmero {

namespace {

// The picture as drawn at build time for this size on a screen of the usual
// pixel ratio (see bakepictures.cpp), or a null pixmap where there is none:
// the same pixels, without drawing the SVG at every start.
QPixmap bakedPicture(const QString &picture, const QSize &size, qreal ratio)
{
    if (ratio != 1.0)
        return QPixmap();
    const QResource baked(QStringLiteral("%1.%2x%3.argb").arg(picture).arg(size.width()).arg(size.height()));
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (!baked.isValid() || baked.compressionAlgorithm() != QResource::NoCompression || baked.size() != bytes)
        return QPixmap();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), baked.data() + qint64(y) * size.width() * 4, size.width() * 4);
    return QPixmap::fromImage(std::move(image));
}

} // namespace

PictureButton::PictureButton(const QString &name, const QString &caption, const QString &picture, const QColor &face,
                             QWidget *parent)
    : CommandButton(name, caption, face, parent)
{
    setIconSize(QSize(48, 36));
    if (!picture.isEmpty()) {
        QPixmap pixmap = bakedPicture(picture, iconSize(), devicePixelRatioF());
        if (pixmap.isNull())
            pixmap = look::svgPixmap(picture, iconSize(), Qt::transparent, 0, devicePixelRatioF());
        setIcon(QIcon(pixmap));
    }
}

QRect PictureButton::pictureRect() const
{
    if (icon().isNull())
        return QRect();
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const QSize size = iconSize();
    return QRect(inner.left() + (inner.width() - size.width()) / 2, inner.top(), size.width(), size.height());
}

QRect PictureButton::captionRect() const
{
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const QRect picture = pictureRect();
    const int top = picture.isNull() ? inner.top() : picture.bottom() + 2;
    return QRect(inner.left(), top, inner.width(), inner.bottom() + 1 - top);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // Picture and caption move with the sunken face.
    QPoint shift;
    if (isDown() || isChecked())
        shift = QPoint(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    if (!icon().isNull())
        icon().paint(&painter, pictureRect().translated(shift), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(captionRect().translated(shift), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace kalmero
