/*
 * Pure arithmetic that turns a bolt marker's stored fractions and size divisor into paint-box
 * pixels and back, keeping no state. markerRect is the drawing path: drawnSide bounds the side
 * through usableDivisor, then placedCorner keeps the square inside the box. The resize commands
 * scale the divisor and clamp it to smallestDivisor..largestDivisor, and droppedPosition and
 * pointPosition turn pixels back into fractions.
 */
#include "jobeditor/MarkerGeometry.h"

#include <cmath>

namespace MarkerGeometry {

QRect imagePanelRect(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0, qMax(width, 0), qMax(height, 0)};
    // For example, an 800 x 700 area has a ratio of 0.875, so h = 600 and the panel is (0, 50,
    // 800, 600); an 800 x 500 area gives w = trunc(666.67) = 666 and the panel (67, 0, 666, 500).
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

bool plausibleDivisor(int divisor)
{
    return divisor >= smallestDivisor && divisor <= largestDivisor;
}

bool plausiblePosition(double fraction)
{
    return std::isfinite(fraction) && fraction >= 0.0 && fraction <= 1.0;
}

int usableDivisor(int divisor)
{
    return plausibleDivisor(divisor) ? divisor : defaultDivisor;
}

int drawnSide(int boxWidth, int divisor)
{
    const int side = qMax(markerSide(boxWidth, usableDivisor(divisor)), leastDrawnSide);
    // For a box 30 wide with divisor 20, the side is 30/20 = 1, raised to 8, then capped at 30/6 =
    // 5; the outer qMax keeps a side of at least 1 in boxes narrower than 6.
    return qMax(1, qMin(side, boxWidth / smallestDivisor));
}

namespace {

// The corner coordinate of a marker of `side` centred at `fraction` of `length`, inside 0..length.
int placedCorner(int length, double fraction, int side)
{
    if (std::isnan(fraction))
        fraction = 0.5;
    // Clamping the fraction to -1..2 keeps infinities out of the product, and the corner is then
    // pulled into 0..length-side, so a marker is never drawn partly outside the box.
    const double corner = std::trunc(double(length) * qBound(-1.0, fraction, 2.0) - side / 2);
    return int(qBound(0.0, corner, double(qMax(0, length - side))));
}

int scaled(int divisor, double factor)
{
    // For example, 20 x 1.2 = 24 and 20 x 0.8 = 16, while 7 x 0.8 = 5.6 truncates to 5 and is
    // raised to 6.
    return qBound(smallestDivisor, int(std::trunc(usableDivisor(divisor) * factor)), largestDivisor);
}

} // namespace

QRect markerRect(const QSize& box, double posX, double posY, int divisor)
{
    const int side = drawnSide(box.width(), divisor);
    return {placedCorner(box.width(), posX, side), placedCorner(box.height(), posY, side), side, side};
}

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
    // This uses a real half side, unlike markerCorner's integer half: side 9 at corner 10 gives a
    // centre of 14.5.
    return {(corner.x() + side * 0.5) / box.width(), (corner.y() + side * 0.5) / box.height()};
}

QPointF pointPosition(const QPoint& point, const QSize& box)
{
    return {double(point.x()) / box.width(), double(point.y()) / box.height()};
}

} // namespace MarkerGeometry
