/*
 * Draws a button's SVG picture once into a pixmap icon when the button is built, then paints the
 * button by hand: the style's bevel alone, the icon centred at the top, the caption wrapped
 * beneath it and a focus frame around the inner area. setButtonColor sets a button's face colour
 * and black caption text through its palette.
 */
#include "picturebutton.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kalmero {

namespace {

// Draws the SVG picture once, keeping its proportions. Drawing it here
// rather than through an icon engine spares the start-up of the program
// the loading of the engine's plugin.
QIcon renderPicture(const QString &file, const QSize &size, qreal ratio)
{
    QSvgRenderer renderer(file);
    // The pixmap is sized in device pixels and marked with the ratio, so that it paints at the
    // logical size: 48×36 at ratio 2 gives 96×72 pixels.
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QSizeF picture = renderer.defaultSize();
        // Fitting keeps the proportions: a 100×50 picture in 48×36 becomes 48×24, with its corner
        // at (0, 6).
        picture.scale(size, Qt::KeepAspectRatio);
        const QPointF corner((size.width() - picture.width()) / 2, (size.height() - picture.height()) / 2);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(corner, picture));
    }
    return QIcon(pixmap);
}

} // namespace

PictureButton::PictureButton(const QString &name, const QString &caption, const QString &picture,
                             QWidget *parent)
    : QPushButton(caption, parent)
{
    setObjectName(name);
    // Set before the picture is drawn, which takes its size from iconSize().
    setIconSize(QSize(48, 36));
    if (!picture.isEmpty())
        setIcon(renderPicture(picture, iconSize(), devicePixelRatioF()));
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Without text and icon the style draws only the bevel; both are painted below.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect inner = rect().adjusted(4, 4, -4, -4);
    int textTop = inner.top();
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect iconRect(inner.left() + (inner.width() - size.width()) / 2, inner.top(), size.width(),
                             size.height());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        // The caption starts 2 pixels under the icon.
        textTop = iconRect.bottom() + 2;
    }
    const QRect textRect(inner.left(), textTop, inner.width(), inner.bottom() - textTop);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inner;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void setButtonColor(QPushButton *button, const QColor &color)
{
    QPalette p = button->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::ButtonText, Qt::black);
    button->setPalette(p);
}

} // namespace kalmero
