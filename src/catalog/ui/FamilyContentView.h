#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QTreeView>

class FamilyContentModel;
class QMenu;
class QMimeData;

// The family content as a tree: content rows with their running numbers, groups that
// expand to their direct members. A second left press on the same row within 500 ms opens
// a job; a press on a content row followed by a move of more than 5 pixels drags it onto
// another content row (a new position); a catalog row dropped here is added to the
// family; a right press opens the popup with "delete".
class FamilyContentView : public QTreeView
{
    Q_OBJECT
public:
    // What a dragged content row carries: its PART.
    static const char* const contentRowMime;

    explicit FamilyContentView(QWidget* parent = nullptr);

    void setContentModel(FamilyContentModel* model);
    // Shown in place of the rows while there are none.
    void setEmptyText(const QString& text);
    const QString& emptyText() const { return m_emptyText; }
    FamilyContentModel* contentModel() const { return m_model; }
    QAction* deleteAction() const { return m_deleteAction; }
    // The content row under a point of the viewport that accepts a drop of `part` (not a
    // member row, not the row itself); invalid otherwise.
    QModelIndex dropTarget(const QPoint& pos, int part) const;
    // What a drop of `data` at `pos` of the viewport does; false when it is refused.
    bool dropMime(const QMimeData* data, const QPoint& pos);

signals:
    void openJob(int part);
    void catalogRowDropped(int part);
    void moveRequested(int part, int targetSeq);
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void leftPress(QMouseEvent* event);
    bool acceptsDrop(QDropEvent* event) const;

    FamilyContentModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_deleteAction = nullptr;
    QElapsedTimer m_lastPress;
    int m_lastPressPart = 0;
    bool m_dragPending = false;
    QPoint m_pressPoint;
    int m_pressPart = 0;
    QString m_emptyText;
};
