#include "base/ui/ClippedStyle.h"

#include "base/ui/Outline.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Draws with the painter clipped to the element's rectangle (within any clip it has).
template <typename Draw>
void insideItsRectangle(QPainter* painter, const QRect& rect, Draw draw)
{
    if (!painter || rect.isEmpty()) {
        draw();
        return;
    }
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    draw();
    painter->restore();
}

template <typename Draw>
void insideItsRectangle(QPainter* painter, const QStyleOption* option, Draw draw)
{
    insideItsRectangle(painter, option ? option->rect : QRect(), draw);
}

// The frames a widget draws around itself, all inside the widget's rectangle.
bool isFrame(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_Frame:
    case QStyle::PE_FrameLineEdit:
    case QStyle::PE_FrameWindow:
    case QStyle::PE_FrameGroupBox:
    case QStyle::PE_FrameTabWidget:
        return true;
    default:
        return false;
    }
}

// Fusion's plain frame (PE_Frame) is a one-pixel outline of the frame's rectangle in the
// palette's window colour, darkened by 140 and lightened by 108, filled here side by side,
// each side in a clip of its own (the widget's region around an opaque viewport is a ring of
// rectangles; clipped to one side, the fill is one rectangle again). Only where the outline
// lands on whole pixels: no antialiasing, no transformation beyond a move.
bool fillFusionFrame(const QStyleOption* option, QPainter* painter, const QWidget* widget)
{
    if (!painter || !option || option->rect.width() < 2 || option->rect.height() < 2)
        return false;
    if (painter->testRenderHint(QPainter::Antialiasing) || painter->worldTransform().type() > QTransform::TxTranslate)
        return false;
    if (widget && widget->inherits("QComboBoxPrivateContainer")) // Fusion draws a menu panel there
        return false;
    const QColor color = option->palette.window().color().darker(140).lighter(108);
    for (const QRect& side : outlineSides(option->rect))
        insideItsRectangle(painter, side, [&] { painter->fillRect(side, color); });
    return true;
}

} // namespace

ClippedStyle::ClippedStyle(QStyle* base) : QProxyStyle(base), m_fusion(baseStyle()->name() == QLatin1String("fusion"))
{
}

void ClippedStyle::install()
{
    QStyle* present = QApplication::style();
    if (!present || qobject_cast<ClippedStyle*>(present))
        return;
    // A style of its own for the proxy (the application deletes the present one when it
    // takes the new), chosen as the application chose it (the platform or -style).
    QStyle* base = QStyleFactory::create(present->name());
    if (!base)
        return; // a style the factory cannot make again: left as it is
    QApplication::setStyle(new ClippedStyle(base));
}

void ClippedStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    insideItsRectangle(painter, option,
                       [&] { QProxyStyle::drawComplexControl(control, option, painter, widget); });
}

void ClippedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (element != CE_ShapedFrame) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    insideItsRectangle(painter, option, [&] { QProxyStyle::drawControl(element, option, painter, widget); });
}

void ClippedStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (!isFrame(element)) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (element == PE_Frame && m_fusion && fillFusionFrame(option, painter, widget))
        return;
    insideItsRectangle(painter, option, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}
