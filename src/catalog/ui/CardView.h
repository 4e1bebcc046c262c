#pragma once

#include <QElapsedTimer>
#include <QListView>
#include <QPoint>

#include <functional>

class CardDelegate;
class CardModel;
class CardPixmapCache;
class QMimeData;

// The cards of the current catalog level (a list view in icon mode over the level query).
//
// Mouse rules on a card's picture: a left press focuses the card, remembers the time and
// the entry and prepares a card drag, which starts once the pointer has moved more than 5
// pixels; a second left press on the same entry within 500 ms opens it instead
// (openRequested); Enter on the focused card opens it too. A press on a card whose name is being edited only ends the edit. A right
// press asks for the card popup. The name cell is edited in place (click on the focused
// card's name, double-click on a name, or F2).
//
// Drops: a catalog card, a picture or a recycle-bin entry dropped on the view are handed to
// the drop handler with the row under the pointer (-1 on free space).
class CardView : public QListView
{
    Q_OBJECT
public:
    using DropHandler = std::function<bool(const QMimeData* data, int targetRow)>;

    static constexpr qint64 doubleClickMs = 500;

    CardView(CardModel* model, CardPixmapCache& pictures, QWidget* parent = nullptr);

    using QListView::edit;

    CardModel* cardModel() const { return m_model; }
    CardDelegate* cardDelegate() const { return m_delegate; }
    void setDropHandler(DropHandler handler) { m_dropHandler = std::move(handler); }

    // The row of the card whose picture cell lies under `pos` (viewport coordinates), or -1.
    int pictureRowAt(const QPoint& pos) const;
    // The row of the card under `pos`, or -1 on free space.
    int rowAt(const QPoint& pos) const;
    // Ends an edit of a card's name in progress; the name check decides what is stored.
    void endEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // The entry that a drag from the view carries (0 when no drag is prepared).
    int draggedPart() const { return m_dragPart; }
    // The part of the viewport being painted (empty outside a paint event). The icon-mode
    // layout hands the delegate neighbours of that area too; only cards inside it are drawn.
    const QRect& exposedRect() const { return m_exposed; }
    // How many cards a screen of the view can show at most, parts of cards included; 0 when
    // the view is not shown.
    int cardsOnScreen() const;

signals:
    void openRequested(int row);
    void popupRequested(int row, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter or Return on the focused card opens it (openRequested), as a double click does.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool pictureClick(QMouseEvent* event);
    static bool acceptable(const QMimeData* data);

    CardModel* m_model;
    CardDelegate* m_delegate;
    CardPixmapCache& m_pictures;
    DropHandler m_dropHandler;
    QElapsedTimer m_lastClick;
    int m_lastClickPart = 0;
    int m_dragPart = 0;
    QPoint m_pressPos;
    QRect m_exposed;
};
