#include "catalog/ui/CardView.h"

#include "catalog/ui/CardDelegate.h"
#include "catalog/ui/CardModel.h"
#include "catalog/ui/CardPixmapCache.h"
#include "catalog/ui/CatalogDrag.h"

#include <QList>

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>

CardView::CardView(CardModel* model, CardPixmapCache& pictures, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new CardDelegate(pictures, this)), m_pictures(pictures)
{
    setObjectName(QStringLiteral("CardView"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setFlow(QListView::LeftToRight);
    setUniformItemSizes(true);
    setSpacing(6);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setItemDelegate(m_delegate);
    setModel(model);
    setModelColumn(model->nameColumn());
}

int CardView::rowAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() && visualRect(index).contains(pos) ? index.row() : -1;
}

int CardView::pictureRowAt(const QPoint& pos) const
{
    const int row = rowAt(pos);
    if (row < 0)
        return -1;
    const QRect card = visualRect(m_model->index(row, m_model->nameColumn()));
    return m_delegate->pictureRect(card).contains(pos) ? row : -1;
}

int CardView::cardsOnScreen() const
{
    if (!isVisible())
        return 0;
    const QSize card = m_delegate->cardSize() + QSize(spacing(), spacing());
    // The cards wrap at the right edge, so no column is ever cut; a level without a scroll
    // bar may have the scroll bar's width too. Two more rows than fit whole: rows cut at the
    // top and the bottom.
    const int columns = std::max(1, contentsRect().width() / std::max(1, card.width()));
    const int rows = viewport()->height() / std::max(1, card.height()) + 2;
    return columns * rows;
}

void CardView::endEdit()
{
    if (!isEditing())
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return;
    }
    // The editor sits on another card than the current one.
    const QList<QWidget*> editors = viewport()->findChildren<QWidget*>(QStringLiteral("cardNameEditor"));
    for (QWidget* editor : editors) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CardView::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !isEditing() && !(event->modifiers() & ~Qt::KeypadModifier) && currentIndex().isValid()) {
        emit openRequested(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CardView::paintEvent(QPaintEvent* event)
{
    m_exposed = event->rect();
    // The keys of the pictures about to be drawn, read together.
    QList<int> parts;
    const QModelIndex first = indexAt(m_exposed.topLeft());
    for (int row = first.isValid() ? first.row() : 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row, m_model->nameColumn());
        const QRect card = visualRect(index);
        if (card.top() > m_exposed.bottom())
            break; // the cards run left to right, top to bottom
        if (card.intersects(m_exposed))
            parts << index.data(CardModel::PartRole).toInt();
    }
    m_pictures.prepare(parts);
    QListView::paintEvent(event);
    m_exposed = QRect();
}

bool CardView::pictureClick(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = pictureRowAt(pos);
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row, m_model->nameColumn());
    const int part = index.data(CardModel::PartRole).toInt();
    if (event->button() == Qt::RightButton) {
        setCurrentIndex(index);
        emit popupRequested(row, event->globalPosition().toPoint());
        return true;
    }
    if (event->button() != Qt::LeftButton)
        return true;
    setFocus(Qt::MouseFocusReason);
    if (isEditing()) {
        endEdit();
        m_lastClick.start();
        m_lastClickPart = part;
        m_dragPart = 0;
        return true;
    }
    if (m_lastClickPart == part && m_lastClick.isValid() && m_lastClick.elapsed() < doubleClickMs) {
        m_lastClick.invalidate();
        m_lastClickPart = 0;
        m_dragPart = 0;
        setCurrentIndex(index);
        emit openRequested(row);
        return true;
    }
    m_lastClick.start();
    m_lastClickPart = part;
    setCurrentIndex(index);
    m_dragPart = part;
    m_pressPos = pos;
    return true;
}

void CardView::mousePressEvent(QMouseEvent* event)
{
    if (pictureClick(event))
        return;
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos);
    if (row < 0) { // free space: the focus stays where it is
        if (isEditing())
            endEdit();
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() == Qt::RightButton) {
        setCurrentIndex(m_model->index(row, m_model->nameColumn()));
        emit popupRequested(row, event->globalPosition().toPoint());
        return;
    }
    QListView::mousePressEvent(event);
}

void CardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The toolkit's double-click is a second press; on the picture the 500 ms rule decides.
    if (pictureClick(event))
        return;
    if (rowAt(event->position().toPoint()) < 0)
        return;
    QListView::mouseDoubleClickEvent(event);
}

void CardView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragPart != 0 && (event->buttons() & Qt::LeftButton)) {
        if (CatalogDrag::beyondStartDistance(m_pressPos, event->position().toPoint())) {
            const int part = m_dragPart;
            const int row = m_model->rowOfPart(part);
            QImage picture;
            if (row >= 0)
                picture = m_delegate->cardPixmap(part).toImage();
            CatalogDrag::start(this, CatalogDrag::cardMime, QString::number(part), picture);
            m_dragPart = 0;
        }
        return;
    }
    QListView::mouseMoveEvent(event);
}

void CardView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPictureDrag = m_dragPart != 0;
    m_dragPart = 0;
    if (wasPictureDrag)
        return;
    QListView::mouseReleaseEvent(event);
}

bool CardView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (event && (trigger == SelectedClicked || trigger == DoubleClicked)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_delegate->nameRect(visualRect(index)).contains(mouse->position().toPoint()))
            return false;
    }
    return QListView::edit(index, trigger, event);
}

bool CardView::acceptable(const QMimeData* data)
{
    return CatalogDrag::carries(data, CatalogDrag::cardMime) || CatalogDrag::carries(data, CatalogDrag::pictureMime)
           || CatalogDrag::carries(data, CatalogDrag::recycledMime);
}

void CardView::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptable(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CardView::dragMoveEvent(QDragMoveEvent* event)
{
    if (acceptable(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CardView::dropEvent(QDropEvent* event)
{
    if (!acceptable(event->mimeData())) {
        event->ignore();
        return;
    }
    const int row = rowAt(event->position().toPoint());
    if (m_dropHandler)
        m_dropHandler(event->mimeData(), row);
    event->acceptProposedAction();
}
