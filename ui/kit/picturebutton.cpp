/*
 * Draws a command button with its picture centred above a word-wrapped caption. The constructor
 * fixes a 48×36 picture size and sets the icon at the widget's pixel ratio. pictureRect and
 * captionRect split the area 4 px inside each edge between the two, and paintEvent paints the
 * bevel through the style and then the picture and caption itself into those rects.
 */
#include "ui/kit/picturebutton.h"

#include "ui/kit/look.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace kalmero {

PictureButton::PictureButton(const QString &name, const QString &caption, const QString &picture, const QColor &face,
                             QWidget *parent)
    : CommandButton(name, caption, face, parent)
{
    setIconSize(QSize(48, 36));
    // Drawn at build time for the usual pixel ratio, so that the start-up
    // need not draw the pictures.
    if (!picture.isEmpty())
        setIcon(QIcon(look::picture(picture, iconSize(), devicePixelRatioF())));
}

QRect PictureButton::pictureRect() const
{
    if (icon().isNull())
        return QRect();
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const QSize size = iconSize();
    // Centred across, at the inner top: a button 105 px wide has an inner width of 97, so the
    // picture's left edge is 4 + (97 − 48) / 2 = 28.
    return QRect(inner.left() + (inner.width() - size.width()) / 2, inner.top(), size.width(), size.height());
}

QRect PictureButton::captionRect() const
{
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    const QRect picture = pictureRect();
    // With no icon, the caption takes the whole inner area; otherwise it starts 2 px under the
    // picture, since bottom() is top + height − 1 (top 4, height 36 gives bottom 39 and a caption
    // top of 41).
    const int top = picture.isNull() ? inner.top() : picture.bottom() + 2;
    return QRect(inner.left(), top, inner.width(), inner.bottom() + 1 - top);
}

void PictureButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Cleared so that the style's bevel carries no text or icon of its own, which would be drawn
    // twice.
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
