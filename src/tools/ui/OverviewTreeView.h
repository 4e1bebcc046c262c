#pragma once

#include <QTreeView>

// The tree of the operations overview: group rows drawn across the whole width with their
// text (whatever columns are hidden), data rows as a grid with vertical lines.
class OverviewTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit OverviewTreeView(QWidget* parent = nullptr);

signals:
    // A double click on a data row (not on a group row, the header or empty space).
    void dataRowDoubleClicked(const QModelIndex& index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
