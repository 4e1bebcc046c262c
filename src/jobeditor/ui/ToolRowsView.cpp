#include "jobeditor/ui/ToolRowsView.h"

#include "jobeditor/OperationRow.h"
#include "jobeditor/ui/ToolRowDelegate.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The columns whose texts may wrap onto more lines when the width is short.
bool wraps(int column)
{
    return column == OperationRow::ToolTool || column == OperationRow::ToolProgram || column == OperationRow::ToolSocket
        || column == OperationRow::ToolStation;
}

} // namespace

ToolRowsView::ToolRowsView(QWidget* parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("toolRows"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(rowHeight);
    horizontalHeader()->setStretchLastSection(false);
    // the "..." column is narrower than the style's least column
    horizontalHeader()->setMinimumSectionSize(20);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ToolRowsView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &ToolRowsView::fitToTexts, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ToolRowsView::fitToTexts, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ToolRowsView::fitToTexts, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ToolRowsView::fitToTexts, Qt::QueuedConnection);
    connect(model, &QAbstractItemModel::dataChanged, this, &ToolRowsView::fitToTexts, Qt::QueuedConnection);
}

QString ToolRowsView::cellText(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    if (auto* delegate = qobject_cast<ToolRowDelegate*>(itemDelegateForIndex(index)))
        delegate->initStyleOption(&option, index);
    else
        return index.data(Qt::DisplayRole).toString();
    return option.text;
}

int ToolRowsView::heightFor(int rows) const
{
    int body = 0;
    const int shown = model() ? std::min(rows, model()->rowCount()) : 0;
    for (int row = 0; row < shown; ++row)
        body += QTableView::rowHeight(row);
    body += rowHeight * std::max(0, std::max(rows, 1) - shown);
    // the columns against the room inside the frame (the viewport's width may lag behind)
    const int columns = horizontalHeader()->length();
    const int scrollBar = columns > maximumViewportSize().width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->height() + body + 2 * frameWidth() + scrollBar;
}

void ToolRowsView::fitToTexts()
{
    if (m_fitting || !model())
        return;
    m_fitting = true;
    fitColumns();
    fitRows();
    m_fitting = false;
    if (height() != heightFor(model()->rowCount()))
        emit neededHeightChanged();
}

// Each column first as wide as its caption and its longest text on one line. When these do
// not fit, the tool, program, socket and station columns give up width down to their longest
// word, in proportion to what they would give; what is left over goes to the program.
void ToolRowsView::fitColumns()
{
    QHeaderView* header = horizontalHeader();
    const int columns = model()->columnCount();
    if (columns < OperationRow::ToolColumnCount)
        return; // not a tool row's columns (yet)
    const int textMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const QFontMetrics captions(header->font());
    const int captionMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 4;
    QList<int> natural(columns, 0);
    QList<int> least(columns, 0);
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c))
            continue;
        const int caption = captions.horizontalAdvance(model()->headerData(c, Qt::Horizontal).toString()) + captionMargin;
        natural[c] = least[c] = caption;
        for (int row = 0; row < model()->rowCount(); ++row) {
            const QString text = cellText(model()->index(row, c));
            natural[c] = std::max(natural[c], fontMetrics().horizontalAdvance(text) + textMargin);
            if (!wraps(c)) {
                least[c] = natural[c];
                continue;
            }
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                least[c] = std::max(least[c], fontMetrics().horizontalAdvance(word) + textMargin);
        }
        if (c == OperationRow::ToolButton)
            natural[c] = least[c] = std::max(natural[c], 20);
    }
    int naturalSum = 0;
    int leastSum = 0;
    for (int c = 0; c < columns; ++c) {
        naturalSum += natural[c];
        leastSum += least[c];
    }
    const int room = std::max(0, maximumViewportSize().width());
    QList<int> widths = natural;
    if (naturalSum > room) {
        // what the wrapping columns can give, shared out in proportion
        const int give = naturalSum - leastSum;
        const int needed = std::min(give, naturalSum - room);
        int given = 0;
        int lastWrapping = -1;
        for (int c = 0; c < columns; ++c) {
            if (natural[c] == least[c])
                continue;
            const int share = give > 0 ? int(qint64(natural[c] - least[c]) * needed / give) : 0;
            widths[c] = natural[c] - share;
            given += share;
            lastWrapping = c;
        }
        if (lastWrapping >= 0)
            widths[lastWrapping] = std::max(least[lastWrapping], widths[lastWrapping] - (needed - given));
    } else if (!isColumnHidden(OperationRow::ToolProgram)) {
        widths[OperationRow::ToolProgram] += room - naturalSum;
    }
    for (int c = 0; c < columns; ++c)
        if (!isColumnHidden(c) && columnWidth(c) != widths[c])
            setColumnWidth(c, widths[c]);
}

void ToolRowsView::fitRows()
{
    for (int row = 0; row < model()->rowCount(); ++row) {
        const int height = std::max(int(rowHeight), sizeHintForRow(row));
        if (QTableView::rowHeight(row) != height)
            setRowHeight(row, height);
    }
}

void ToolRowsView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // a width that needs the scroll bar or more lines (or no longer needs them) needs
    // another height: the scroll bar must not lie over the rows
    if (!m_fitting && model()) {
        m_fitting = true;
        fitColumns();
        fitRows();
        m_fitting = false;
    }
    if (height() != heightFor(model() ? model()->rowCount() : 1))
        emit neededHeightChanged();
}

QSize ToolRowsView::sizeHint() const
{
    return {QTableView::sizeHint().width(), heightFor(model() ? model()->rowCount() : 1)};
}

void ToolRowsView::endEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    auto* delegate = qobject_cast<ToolRowDelegate*>(itemDelegate());
    if (QWidget* editor = delegate ? delegate->openEditor() : nullptr) {
        // Ended here: the editor's losing the focus as it closes must not end it twice.
        editor->removeEventFilter(delegate);
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}
