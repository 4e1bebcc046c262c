#include "tools/ui/ToolListView.h"

#include "datasource/DataController.h"
#include "tools/ToolListModel.h"
#include "tools/ui/ToolListHeader.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QHash>
#include <QStyle>

ToolListView::ToolListView(DataController* detail, ToolListModel* model, QWidget* parent)
    : ToolsGrid(parent), m_detail(detail), m_model(model)
{
    setHorizontalHeader(new ToolListHeader(this));
    setModel(model);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    setUpdatesEnabled(false);
    for (int i = 0; i < m_detail->columnCount(); ++i) {
        const GridColumn& column = m_detail->column(i);
        if (isColumnHidden(i) == column.visible)
            setColumnHidden(i, !column.visible); // each change makes the header measure its captions
        if (column.visible)
            setColumnWidth(i, qMax(column.width, 24));
    }
    setUpdatesEnabled(true);
    updateGeometry();
}

void ToolListView::fitColumnsToContent()
{
    // A tool type can have many parameter columns: a text's width is taken as the sum of
    // its letters' widths (measured once each), which is never less than the text drawn
    // with its kerning.
    const QFontMetrics cells(font());
    const QFontMetrics captions(horizontalHeader()->font());
    QHash<char16_t, int> advances;
    const auto textWidth = [&](const QString& text) {
        int width = 0;
        for (const QChar c : text) {
            auto known = advances.constFind(c.unicode());
            if (known == advances.constEnd())
                known = advances.insert(c.unicode(), cells.horizontalAdvance(c));
            width += *known;
        }
        return width;
    };
    // Captions are measured whole (their kerning counted), each once per header font: the
    // same parameters come back whenever a tool type is listed again.
    static QHash<QString, QHash<QString, int>> captionWidths; // font key, caption
    QHash<QString, int>& measured = captionWidths[horizontalHeader()->font().key()];
    if (measured.size() > 4096)
        measured.clear();
    const auto captionWidth = [&](const QString& caption) {
        auto known = measured.constFind(caption);
        if (known == measured.constEnd())
            known = measured.insert(caption, captions.horizontalAdvance(caption));
        return *known;
    };
    const int cellMargin = 8 + 2;
    const int captionMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    const int rows = m_model->rowCount();
    setUpdatesEnabled(false);
    for (int column = 0; column < m_detail->columnCount(); ++column) {
        if (!m_detail->column(column).visible)
            continue;
        int width = captionWidth(m_detail->column(column).caption) + captionMargin;
        for (int row = 0; row < rows; ++row)
            width = qMax(width, textWidth(m_model->index(row, column).data().toString()) + cellMargin);
        setColumnWidth(column, width);
    }
    setUpdatesEnabled(true);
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
