#pragma once

// Layer jobeditor: the job model behind the editor window (bolts and their markers,
// operations, properties, loading and saving); its widgets live in ui/.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

// The arithmetic of the job picture and its bolt markers, in paint-box pixels. Positions
// are fractions of the painted picture; a marker is a square whose side is the picture's
// width divided (integer division) by the bolt's size divisor.
namespace MarkerGeometry {

// A new bolt's size divisor, and the smallest and largest one a resize command leaves.
constexpr int defaultDivisor = 20;
constexpr int smallestDivisor = 6;
constexpr int largestDivisor = 200;
// The least side a marker is drawn with, however small its divisor makes it.
constexpr int leastDrawnSide = 8;
// How far the pointer must travel before a pressed marker starts to move.
constexpr double dragThreshold = 3.0;

// The picture panel inside an area of `width` x `height` (the centre column without the
// strip under the picture): 4:3, as large as fits; centred vertically when the area is
// relatively taller than 4:3, else horizontally and at the top.
QRect imagePanelRect(int width, int height);

// The side of a marker, 0 for a divisor of 0 or less.
int markerSide(int boxWidth, int divisor);

// The marker's top-left corner: the centre at the fractions, less half the side
// (integer half), truncated toward zero.
QPoint markerCorner(const QSize& box, double posX, double posY, int side);

// The divisor after a click with a modifier: Ctrl makes the marker smaller (divisor x 1.2),
// Shift larger (x 0.8), Ctrl winning when both are held; never below smallestDivisor.
// Without either the divisor is returned unchanged.
int clickedDivisor(int divisor, bool ctrl, bool shift);
// The marker menu's "increase size" (x 0.8) and "decrease size" (x 1.2).
int increasedDivisor(int divisor);
int decreasedDivisor(int divisor);

// Stored marker values the editor could have made: a divisor from smallestDivisor to
// largestDivisor, a position (fraction) from 0 to 1.
bool plausibleDivisor(int divisor);
bool plausiblePosition(double fraction);
// The divisor a marker is drawn and resized with: the stored one when it is plausible,
// else the one of a new bolt.
int usableDivisor(int divisor);
// The side a marker is drawn with: from its usable divisor, at least leastDrawnSide and at
// most the box's width divided by smallestDivisor.
int drawnSide(int boxWidth, int divisor);
// Where a marker is drawn: a square of drawnSide with its centre at the fractions, moved
// wholly inside the box (a position that is no number is taken as the middle).
QRect markerRect(const QSize& box, double posX, double posY, int divisor);

// Whether the pointer has moved far enough from `start` for a drag to begin.
bool beyondDragThreshold(const QPoint& start, const QPoint& now);

// Strictly inside the paint box: 0 < x < width and 0 < y < height.
bool insideBox(const QPoint& point, const QSize& box);

// The fractions of a marker dropped with its top-left corner at `corner`: the centre with
// real halves of the side.
QPointF droppedPosition(const QPoint& corner, int side, const QSize& box);

// The fractions of a point of the paint box (a new bolt placed there).
QPointF pointPosition(const QPoint& point, const QSize& box);

} // namespace MarkerGeometry
