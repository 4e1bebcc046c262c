#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <utility>

// A marker's bitmap read from its pixels alone, for checks that must not ask the painter
// what it would draw.
namespace MarkerPixels {

// The spots a marker is drawn on: the grey one (a bolt without a step in the view), the
// green one (with a step), and their selected forms (a pale, half transparent grey spot, a
// flat dark green disc 0x008000).
enum class Spot { Transparent, Grey, PaleGrey, Green, DarkGreen, Other };
Spot spotAt(const QImage& bitmap, const QPoint& point);
// The spot beside the label: left of the label box, halfway down.
Spot spotOf(const QImage& bitmap);
// Whether the marker wears the ring of a selected marker: its edges, halfway down, in the
// ring's blue.
bool selectionRing(const QImage& bitmap);
const char* name(Spot spot);

// The first and last pixel of the middle row in exactly `colour` (the label box's
// background); {-1, -1} when there is none.
std::pair<int, int> boxRun(const QImage& bitmap, const QColor& colour);
// Pixels darker than a quarter grey inside [first, last] of the middle rows: the label.
int darkPixels(const QImage& bitmap, int first, int last);

} // namespace MarkerPixels
