#include "catalog/ui/CardListView.h"

#include "catalog/ui/PictureCardDelegate.h"
#include "catalog/ui/CatalogDrag.h"

#include <QMouseEvent>

CardListView::CardListView(const char* dragKind, QWidget* parent)
    : QListView(parent), m_dragKind(dragKind), m_delegate(new PictureCardDelegate(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false); // drags are started here, with the catalog's floating copy
    setSpacing(2);
    setItemDelegate(m_delegate);
}

void CardListView::setCardWidth(int width)
{
    m_delegate->setCardWidth(width);
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void CardListView::mousePressEvent(QMouseEvent* event)
{
    QListView::mousePressEvent(event);
    m_pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_delegate->pictureRect(visualRect(index)).contains(event->position().toPoint())) {
        m_pressed = index;
        m_pressPoint = event->position().toPoint();
    }
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed.isValid() && (event->buttons() & Qt::LeftButton)
        && CatalogDrag::beyondStartDistance(m_pressPoint, event->position().toPoint())) {
        const QPersistentModelIndex index = m_pressed;
        m_pressed = QPersistentModelIndex();
        CatalogDrag::start(this, m_dragKind, index.data(Qt::UserRole).toString(),
                           index.data(Qt::DecorationRole).value<QImage>());
        return;
    }
    QListView::mouseMoveEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = QPersistentModelIndex();
    QListView::mouseReleaseEvent(event);
}
