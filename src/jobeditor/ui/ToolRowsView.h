#pragma once

#include <QTableView>

// The grid of an operation's tool rows inside the operations grid: exactly as high as its
// header and rows (and its scroll bar, when the columns do not fit), so that the
// operation's detail row takes no more room than it needs.
//
// Every cell shows its whole text: the columns take the widths their texts need and share
// the grid's width; where the width is short, the tool, program, socket and station texts wrap
// onto further lines of a taller row instead of being cut. The grid scrolls sideways only
// when not even their longest words fit.
class ToolRowsView : public QTableView
{
    Q_OBJECT
public:
    static constexpr int rowHeight = 20;

    explicit ToolRowsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The height for the first `rows` rows (at least one) at the present row heights.
    int heightFor(int rows) const;
    // Sizes the columns and rows to the cells' texts and the grid's width (the texts may
    // have changed without the model saying so).
    void fitToTexts();
    // The text a cell shows.
    QString cellText(const QModelIndex& index) const;
    // Ends a cell edit in progress, keeping what the editor holds.
    void endEdit();
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    // The view's width asks for another height than it has (see heightFor).
    void neededHeightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();
    void fitRows();

    bool m_fitting = false;
};
