/*
 * Skips the tab widget's relayout on a layout request when nothing its layout depends on has
 * changed since the last request that was answered. shape() takes a snapshot of the tab bar's
 * hint, the widget's own hints, the visible corner widgets, the current index, the tab position
 * and document mode, and event() compares it with m_laidOut. Resize, show, change, insert and
 * remove events clear the snapshot, so the next request is answered in full.
 */
#include "app/ui/MainTabs.h"

#include <QEvent>
#include <QTabBar>

MainTabs::MainTabs(QWidget* parent) : QTabWidget(parent)
{
}

bool MainTabs::Shape::operator==(const Shape& other) const
{
    return bar == other.bar && hint == other.hint && least == other.least && corners[0] == other.corners[0]
        && corners[1] == other.corners[1] && current == other.current && position == other.position
        && documentMode == other.documentMode;
}

MainTabs::Shape MainTabs::shape() const
{
    Shape now;
    now.bar = tabBar()->isVisible() ? tabBar()->sizeHint() : QSize();
    now.hint = sizeHint();
    now.least = minimumSizeHint();
    const QWidget* corner[2] = {cornerWidget(Qt::TopLeftCorner), cornerWidget(Qt::TopRightCorner)};
    for (int i = 0; i < 2; ++i)
        now.corners[i] = corner[i] && corner[i]->isVisible() ? corner[i]->sizeHint() : QSize();
    now.current = currentIndex();
    now.position = int(tabPosition());
    now.documentMode = documentMode();
    return now;
}

bool MainTabs::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        const Shape now = shape();
        // A skipped request still goes to QWidget::event, so it is handled without QTabWidget's
        // relayout and repaint.
        if (m_laidOut && *m_laidOut == now)
            return QWidget::event(event); // laid out as it stands; nothing to paint again
        m_laidOut = now;
    }
    return QTabWidget::event(event);
}

void MainTabs::resizeEvent(QResizeEvent* event)
{
    m_laidOut.reset();
    QTabWidget::resizeEvent(event);
}

void MainTabs::showEvent(QShowEvent* event)
{
    m_laidOut.reset();
    QTabWidget::showEvent(event);
}

void MainTabs::changeEvent(QEvent* event)
{
    m_laidOut.reset();
    QTabWidget::changeEvent(event);
}

void MainTabs::tabInserted(int index)
{
    m_laidOut.reset();
    QTabWidget::tabInserted(index);
}

void MainTabs::tabRemoved(int index)
{
    m_laidOut.reset();
    QTabWidget::tabRemoved(index);
}
