/*
 * Builds a dialog with a title bar but no close box, fixes its size and position from the given
 * rectangle, fills its background only when a valid colour is given, and ignores close requests.
 */
#include "ui/kit/dialogwindow.h"

#include <QCloseEvent>

namespace kalmero {

DialogWindow::DialogWindow(Window name, const QString &caption, const QRect &place, const QColor &background)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(windowName(name));
    setWindowTitle(caption);
    setFixedSize(place.size());
    move(place.topLeft());
    if (background.isValid()) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, background);
        setPalette(p);
    }
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open.
    event->ignore();
}

} // namespace kalmero
