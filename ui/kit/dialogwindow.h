#pragma once

#include "ui/kit/windownames.h"

#include <QColor>
#include <QRect>
#include <QWidget>

namespace kalmero {

// A dialog of the program: a title bar without close box, a fixed place and
// size on the screen, and its own background colour. Each dialog has its own
// way out (its OK, say), so a close request from the window manager is ignored.
// It is a dialog to the window manager too, which keeps it in front of the
// main window once the registry of windows has made it the main window's.
class DialogWindow : public QWidget
{
    Q_OBJECT

protected:
    // The place is in pixels, from the top left of the screen.
    DialogWindow(Window name, const QString &caption, const QRect &place, const QColor &background = QColor());

    void closeEvent(QCloseEvent *event) override;
};

} // namespace kalmero
