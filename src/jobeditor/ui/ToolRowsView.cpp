#include "jobeditor/ui/ToolRowsView.h"

#include <QHeaderView>
#include <QScrollBar>

ToolRowsView::ToolRowsView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("toolRows"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(rowHeight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int ToolRowsView::heightFor(int rows) const
{
    const int scrollBar = horizontalHeader()->length() > viewport()->width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->height() + rowHeight * qMax(rows, 1) + 2 * frameWidth() + scrollBar;
}

QSize ToolRowsView::sizeHint() const
{
    return {QTableView::sizeHint().width(), heightFor(model() ? model()->rowCount() : 1)};
}
