#pragma once

#include <QRect>

namespace kalmero {

// Window layouts are given in twips, 1/1440 inch; 15 twips make one logical pixel.
constexpr int px(int twips)
{
    return (twips + 7) / 15;
}
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

} // namespace kalmero
