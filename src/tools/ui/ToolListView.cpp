#include "tools/ui/ToolListView.h"

#include "datasource/DataController.h"
#include "tools/ToolListModel.h"
#include "tools/ui/ToolListHeader.h"

#include "tools/ui/ToolCellDelegate.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <vector>
#include <QScrollBar>
#include <QSignalBlocker>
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
    const QSignalBlocker quiet(horizontalHeader());
    for (int i = 0; i < m_detail->columnCount(); ++i) {
        const GridColumn& column = m_detail->column(i);
        if (isColumnHidden(i) == column.visible)
            setColumnHidden(i, !column.visible); // each change makes the header measure its captions
        if (column.visible)
            setColumnWidth(i, qMax(column.width, 24));
    }
    widthsSet();
}

void ToolListView::fitColumnsToContent()
{
    // A tool type can have many parameter columns: a text's width is taken as the sum of
    // its letters' widths (measured once each), which is never less than the text drawn
    // with its kerning.
    const QFontMetrics cells(font());
    const QFontMetrics captions(horizontalHeader()->font());
    // Letters of the first 256 code points (nearly every text) in a table, others by hash.
    std::array<int, 256> latin;
    latin.fill(-1);
    QHash<char16_t, int> advances;
    const auto textWidth = [&](const QString& text) {
        int width = 0;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            if (code < latin.size()) {
                int& advance = latin[code];
                if (advance < 0)
                    advance = cells.horizontalAdvance(c);
                width += advance;
                continue;
            }
            auto known = advances.constFind(code);
            if (known == advances.constEnd())
                known = advances.insert(code, cells.horizontalAdvance(c));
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
    const QSignalBlocker quiet(horizontalHeader());
    for (int column = 0; column < m_detail->columnCount(); ++column) {
        if (!m_detail->column(column).visible)
            continue;
        int width = captionWidth(m_detail->column(column).caption) + captionMargin;
        for (int row = 0; row < rows; ++row)
            width = qMax(width, textWidth(m_model->index(row, column).data().toString()) + cellMargin);
        setColumnWidth(column, width);
    }
    widthsSet();
}

void ToolListView::widthsSet()
{
    // The header was quiet while the widths were set: told one by one, the table would
    // lay itself out and paint the columns again on a timer, after the window's next paint.
    // Laid out now, it is painted once, in that paint.
    updateGeometries();
    setUpdatesEnabled(true);
    viewport()->update();
    updateGeometry();
}

// The table's own painting asks the style and the model for every cell; a tool type can
// have many parameter columns. Drawn here as the table and ToolCellDelegate draw them: the
// cells' backgrounds, their texts column by column in one clip each, and the grid lines
// together.
void ToolListView::paintEvent(QPaintEvent* event)
{
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    if (!qobject_cast<ToolCellDelegate*>(itemDelegate()) || alternatingRowColors() || isRightToLeft() || gridStyle() != Qt::SolidLine
        || columnSpan(0, 0) != 1 || rows->count() == 0 || columns->count() == 0) {
        ToolsGrid::paintEvent(event);
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const int grid = showGrid() ? 1 : 0;
    const QItemSelectionModel* selection = selectionModel();
    // The rows and columns end where the last of them ends.
    const QRect filled(0, 0, columns->length() - columns->offset(), rows->length() - rows->offset());
    QPainter painter(viewport());
    struct Row
    {
        int row;
        int y;
        int height;
    };
    std::vector<Row> shown;
    struct Text
    {
        QPoint origin;
        QString text;
        bool selected;
    };
    std::vector<Text> texts;
    QList<QLine> lines;
    const QColor colours[2] = {option.palette.color(group, QPalette::Text),
                               option.palette.color(group, QPalette::HighlightedText)};
    for (const QRect& dirty : event->region()) {
        const QRect area = dirty.intersected(filled);
        if (area.isEmpty())
            continue;
        int left = columns->visualIndexAt(area.left());
        int right = columns->visualIndexAt(area.right());
        int top = rows->visualIndexAt(area.top());
        int bottom = rows->visualIndexAt(area.bottom());
        left = left < 0 ? 0 : left;
        right = right < 0 ? columns->count() - 1 : right;
        bottom = bottom < 0 ? rows->count() - 1 : bottom;
        if (top < 0 || top > bottom)
            continue;
        shown.clear();
        lines.clear();
        for (int visualRow = top; visualRow <= bottom; ++visualRow) {
            const int row = rows->logicalIndex(visualRow);
            if (rows->isSectionHidden(row))
                continue;
            shown.push_back({row, rowViewportPosition(row), rowHeight(row) - grid});
            if (grid)
                lines.append(QLine(area.left(), shown.back().y + shown.back().height, area.right(),
                                   shown.back().y + shown.back().height));
        }
        // Column by column: the backgrounds of its cells, then its texts in one clip (a text
        // never reaches above or below its cell).
        for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
            const int column = columns->logicalIndex(visualColumn);
            if (columns->isSectionHidden(column))
                continue;
            const int x = columnViewportPosition(column);
            const int width = columnWidth(column) - grid;
            texts.clear();
            for (const Row& at : shown) {
                const QModelIndex index = m_model->index(at.row, column);
                const QRect cell(x, at.y, width, at.height);
                const bool selected = selection && selection->isSelected(index);
                bool fits = true;
                QString text = m_model->shownText(index, &fits);
                ToolCellDelegate::fillCell(painter, cell, selected, !fits, option.palette, group);
                if (!text.isEmpty())
                    texts.push_back({ToolCellDelegate::textOrigin(ToolCellDelegate::textRoom(cell), option.fontMetrics),
                                     std::move(text), selected});
            }
            if (!texts.empty()) {
                painter.save();
                painter.setClipRect(ToolCellDelegate::textRoom(QRect(x, area.top(), width, area.height())),
                                    Qt::IntersectClip);
                int pen = -1;
                for (const Text& text : texts) {
                    if (pen != int(text.selected)) {
                        pen = int(text.selected);
                        painter.setPen(colours[pen]);
                    }
                    painter.drawText(text.origin, text.text);
                }
                painter.restore();
            }
            if (grid)
                lines.append(QLine(x + width, area.top(), x + width, area.bottom()));
        }
        // The grid's lines as thin rectangles: a line of the pen is drawn scan line by scan
        // line, which a tall list pays for in every column.
        if (grid) {
            const QColor colour = QColor::fromRgba(uint(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
            for (const QLine& line : std::as_const(lines))
                painter.fillRect(QRect(line.p1(), line.p2()), colour);
        }
    }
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
