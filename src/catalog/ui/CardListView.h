#pragma once

#include <QImage>
#include <QListView>
#include <QPoint>
#include <QPersistentModelIndex>

#include <functional>

class PictureCardDelegate;

// A card view in icon mode whose cards are dragged out as catalog drags: a left press on a
// card's picture remembers it, and the drag starts once the pointer has moved more than
// 5 pixels. What a card carries comes from the model: Qt::UserRole is the dragged value
// (picture name or entry id), the decoration its picture.
class CardListView : public QListView
{
    Q_OBJECT
public:
    explicit CardListView(const char* dragKind, QWidget* parent = nullptr);

    PictureCardDelegate* cardDelegate() const { return m_delegate; }
    void setCardWidth(int width);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const char* m_dragKind;
    PictureCardDelegate* m_delegate;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPoint;
};
