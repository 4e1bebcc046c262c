#include "base/ui/ClippedStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Draws with the painter clipped to the element's rectangle (within any clip it has).
template <typename Draw>
void insideItsRectangle(QPainter* painter, const QStyleOption* option, Draw draw)
{
    if (!painter || !option || option->rect.isEmpty()) {
        draw();
        return;
    }
    painter->save();
    painter->setClipRect(option->rect, Qt::IntersectClip);
    draw();
    painter->restore();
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

} // namespace

ClippedStyle::ClippedStyle(QStyle* base) : QProxyStyle(base)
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
    insideItsRectangle(painter, option, [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
}
