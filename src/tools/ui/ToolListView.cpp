#include "tools/ui/ToolListView.h"

#include "datasource/DataController.h"
#include "tools/ToolListModel.h"

#include <QHeaderView>
#include <QScrollBar>

ToolListView::ToolListView(DataController* detail, ToolListModel* model, QWidget* parent)
    : ToolsGrid(parent), m_detail(detail), m_model(model)
{
    setModel(model);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setStretchLastSection(false);
    setSortingEnabled(false);
    connect(model, &QAbstractItemModel::modelReset, this, &ToolListView::applyColumns);
    connect(model, &QAbstractItemModel::rowsInserted, this, &QWidget::updateGeometry);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &QWidget::updateGeometry);
    applyColumns();
}

void ToolListView::applyColumns()
{
    for (int i = 0; i < m_detail->columnCount(); ++i) {
        const GridColumn& column = m_detail->column(i);
        setColumnHidden(i, !column.visible);
        if (column.visible)
            setColumnWidth(i, qMax(column.width, 24));
    }
    updateGeometry();
}

void ToolListView::fitColumnsToContent()
{
    for (int i = 0; i < m_detail->columnCount(); ++i)
        if (m_detail->column(i).visible)
            resizeColumnToContents(i);
    updateGeometry();
}

QSize ToolListView::sizeHint() const
{
    int width = 2 * frameWidth();
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        if (!isColumnHidden(i))
            width += columnWidth(i);
    int height = 2 * frameWidth() + horizontalHeader()->sizeHint().height();
    for (int row = 0; row < model()->rowCount(); ++row)
        height += rowHeight(row) > 0 ? rowHeight(row) : verticalHeader()->defaultSectionSize();
    return {width, height};
}
