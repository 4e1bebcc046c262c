/*
 * Classifies marker bitmaps by sampling single pixels. spotAt sorts one pixel into a spot kind,
 * and spotOf samples it left of the label. selectionRing looks for blue at both ends of the middle
 * row, and boxRun with darkPixels find the label box and count its dark pixels.
 */
#include "MarkerPixels.h"

namespace MarkerPixels {

Spot spotAt(const QImage& bitmap, const QPoint& point)
{
    if (!bitmap.valid(point))
        return Spot::Other;
    const QRgb pixel = bitmap.pixel(point);
    const int alpha = qAlpha(pixel);
    if (alpha < 32)
        return Spot::Transparent;
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    // Channels within 12 of each other with green at least 64 are grey: (120, 125, 118) is Grey at
    // alpha 255 and PaleGrey at alpha 150. Below alpha 200, nothing but grey is recognised.
    if (qAbs(r - g) <= 12 && qAbs(g - b) <= 12 && g >= 64)
        return alpha >= 200 ? Spot::Grey : Spot::PaleGrey;
    if (alpha < 200)
        return Spot::Other;
    // Tested before plain green because (0, 128, 0) also passes the green test below.
    if (r <= 8 && b <= 8 && qAbs(g - 0x80) <= 8)
        return Spot::DarkGreen;
    if (g >= r + 60 && g >= b + 60)
        return Spot::Green;
    return Spot::Other;
}

// For a 70 by 20 bitmap the sample is (10, 10); narrow bitmaps use x = 3 at least.
Spot spotOf(const QImage& bitmap)
{
    // Inside the ring a selected marker wears.
    return spotAt(bitmap, QPoint(qMax(3, bitmap.width() / 7), bitmap.height() / 2));
}

bool selectionRing(const QImage& bitmap)
{
    const auto blue = [&bitmap](int x) {
        const QPoint point(x, bitmap.height() / 2);
        if (!bitmap.valid(point))
            return false;
        const QRgb pixel = bitmap.pixel(point);
        return qAlpha(pixel) >= 128 && qBlue(pixel) >= 160 && qRed(pixel) <= 80 && qGreen(pixel) <= 140;
    };
    // A blue pixel is needed in column 0 or 1 and also in the last or second last column.
    return blue(0) || blue(1) ? blue(bitmap.width() - 1) || blue(bitmap.width() - 2) : false;
}

const char* name(Spot spot)
{
    switch (spot) {
    case Spot::Transparent: return "transparent";
    case Spot::Grey: return "grey";
    case Spot::PaleGrey: return "pale grey";
    case Spot::Green: return "green";
    case Spot::DarkGreen: return "dark green";
    case Spot::Other: break;
    }
    return "other";
}

std::pair<int, int> boxRun(const QImage& bitmap, const QColor& colour)
{
    const int y = bitmap.height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < bitmap.width(); ++x) {
        // Needs an exact colour match at full opacity; first and last span any gaps between
        // matching pixels.
        if (QColor(bitmap.pixel(x, y)) == colour && qAlpha(bitmap.pixel(x, y)) == 255) {
            if (first < 0)
                first = x;
            last = x;
        }
    }
    return {first, last};
}

int darkPixels(const QImage& bitmap, int first, int last)
{
    int dark = 0;
    // Counts only the middle third of rows, with the column range clipped to the image.
    for (int y = bitmap.height() / 3; y < bitmap.height() * 2 / 3; ++y)
        for (int x = qMax(first, 0); x <= last && x < bitmap.width(); ++x)
            dark += qAlpha(bitmap.pixel(x, y)) == 255 && qGray(bitmap.pixel(x, y)) < 64 ? 1 : 0;
    return dark;
}

} // namespace MarkerPixels
