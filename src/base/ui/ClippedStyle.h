#pragma once

#include <QProxyStyle>

// The platform's style, with scroll bars and frames painted inside a clip of their own
// rectangle. The pixels are the platform style's own; only the way to them is shorter.
//
// Why: a scroll bar or a frame is drawn with thin lines, many of them semi-transparent. On a
// painter without a clip of its own, the raster engine blends such a line one pixel at a
// time, and each of those blends asks the shared thread pool whether it should split the
// work; a line of a thousand pixels hands dozens of tiny pieces to other threads and waits
// for them. A wide horizontal scroll bar took about 0.2 ms of processor time that way and
// as much again of waiting; inside a clip the same pixels are blended in spans and take
// 0.02 ms. Fusion's plain frame, a one-pixel outline, is filled side by side in a clip of
// each side's own instead of stroked: the same pixels in about a fifth of the instructions
// (a stroked side is blended one pixel a row, through the clip of the widget's region).
// Nothing else of the style changes: every other element is drawn as the platform style
// draws it.
class ClippedStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Takes ownership of base (nullptr: the platform's default style).
    explicit ClippedStyle(QStyle* base = nullptr);

    // Puts the application's present style under a ClippedStyle (once; a later call leaves
    // it). Called by every program right after it made its application object.
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;

private:
    const bool m_fusion; // the platform style is Fusion
};
