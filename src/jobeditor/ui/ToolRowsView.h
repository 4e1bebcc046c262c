#pragma once

#include <QTableView>

// The grid of an operation's tool rows inside the operations grid: exactly as high as its
// header and rows (and its scroll bar, when the columns do not fit), so that the
// operation's detail row takes no more room than it needs.
class ToolRowsView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 20;

    explicit ToolRowsView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The height for `rows` rows (at least one).
    int heightFor(int rows) const;
    // Ends a cell edit in progress, keeping what the editor holds.
    void endEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The view's width asks for another height than it has (see heightFor).
    void neededHeightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
