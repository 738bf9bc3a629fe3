#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>
#include <QString>

class QWidget;

namespace kalmero {

// The program's look in one place: the colours its windows are painted in and
// the one way an SVG picture becomes a pixmap. It touches no window itself.
namespace look {

// The main window's ground and the panels on it.
inline const QColor mainBlue(0, 0, 255);
inline const QColor panelBlue(192, 192, 255);
// The ground of the dialogs in front of the main window.
inline const QColor dialogBlue(128, 128, 255);
// The button that confirms or starts anew ("OK", "NEU", "DRUCKEN").
inline const QColor okGreen(0, 255, 0);
// A value that was corrected, a button that cancels, a red mark or rule.
inline const QColor red(255, 0, 0);
// The notice's ground.
inline const QColor noticeRed(255, 128, 128);
// The faces of the two measuring buttons, and the master-data notice line.
inline const QColor lightRed(255, 192, 192);
inline const QColor lightYellow(255, 255, 192);
inline const QColor white(255, 255, 255);

// The widget's font, bold, at the given size.
QFont boldFont(const QWidget *widget, qreal points, bool underline = false);

// The ground the widget fills itself with, in the colour: the window colour
// of a panel or label, the base of a field.
void setBackground(QWidget *widget, const QColor &color);

// The SVG resource drawn once on a ground, keeping its proportions, centred
// and kept `margin` pixels from each edge. Drawing it here rather than through
// an icon engine spares the start-up of the program the engine's plugin.
QPixmap svgPixmap(const QString &resource, const QSize &size, const QColor &ground = Qt::transparent, int margin = 0,
                  qreal ratio = 1.0);

// The pixels of the SVG resource drawn at build time at this size on a
// transparent ground (kalmero_bake_pictures), for a screen of the usual pixel
// ratio; a null pixmap where none were drawn or the ratio differs.
QPixmap bakedPixmap(const QString &resource, const QSize &size, qreal ratio = 1.0);
// The SVG resource on a transparent ground: its pixels drawn at build time
// where there are some, else drawn now. The same pixels either way.
QPixmap picture(const QString &resource, const QSize &size, qreal ratio = 1.0);

} // namespace look

} // namespace kalmero
