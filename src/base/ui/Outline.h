#pragma once

#include <QRect>

#include <array>

// The four one-pixel sides of a rectangle's outline: top and bottom with the corners, then
// left and right between them. Filled, they give the pixels a one-pixel pen's stroke of the
// rectangle gives, without the stroker (which blends a vertical side one pixel a row).
inline std::array<QRect, 4> outlineSides(const QRect& r)
{
    return {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.bottom(), r.width(), 1),
            QRect(r.left(), r.top() + 1, 1, r.height() - 2), QRect(r.right(), r.top() + 1, 1, r.height() - 2)};
}
