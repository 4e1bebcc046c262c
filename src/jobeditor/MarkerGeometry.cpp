#include "jobeditor/MarkerGeometry.h"

#include <cmath>

namespace MarkerGeometry {

QRect imagePanelRect(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0, qMax(width, 0), qMax(height, 0)};
    if (double(height) / double(width) > 0.75) {
        const int h = int(std::trunc(width * 0.75));
        return {0, (height - h) / 2, width, h};
    }
    const int w = int(std::trunc(height * 4.0 / 3.0));
    return {(width - w) / 2, 0, w, height};
}

int markerSide(int boxWidth, int divisor)
{
    return divisor > 0 ? boxWidth / divisor : 0;
}

QPoint markerCorner(const QSize& box, double posX, double posY, int side)
{
    const int half = side / 2;
    return {int(std::trunc(box.width() * posX - half)), int(std::trunc(box.height() * posY - half))};
}

namespace {
int scaled(int divisor, double factor)
{
    return qMax(smallestDivisor, int(std::trunc(divisor * factor)));
}
} // namespace

int clickedDivisor(int divisor, bool ctrl, bool shift)
{
    if (ctrl)
        return scaled(divisor, 1.2);
    if (shift)
        return scaled(divisor, 0.8);
    return divisor;
}

int increasedDivisor(int divisor)
{
    return scaled(divisor, 0.8);
}

int decreasedDivisor(int divisor)
{
    return scaled(divisor, 1.2);
}

bool beyondDragThreshold(const QPoint& start, const QPoint& now)
{
    const double dx = now.x() - start.x();
    const double dy = now.y() - start.y();
    return std::sqrt(dx * dx + dy * dy) >= dragThreshold;
}

bool insideBox(const QPoint& point, const QSize& box)
{
    return point.x() > 0 && point.x() < box.width() && point.y() > 0 && point.y() < box.height();
}

QPointF droppedPosition(const QPoint& corner, int side, const QSize& box)
{
    return {(corner.x() + side * 0.5) / box.width(), (corner.y() + side * 0.5) / box.height()};
}

QPointF pointPosition(const QPoint& point, const QSize& box)
{
    return {double(point.x()) / box.width(), double(point.y()) / box.height()};
}

} // namespace MarkerGeometry
