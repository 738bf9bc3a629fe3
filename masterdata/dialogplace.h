#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kalmero {

// The place of a master-data dialog of the given size on the screen: its top
// left corner stands where the main window's results panel begins. Their
// layouts, unlike those of the main window, are in pixels throughout.
inline QRect dialogPlace(const QSize &size)
{
    return QRect(QPoint(224, 112), size);
}

} // namespace kalmero
