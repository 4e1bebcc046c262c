/*
 * Shows an OperationList as a tree. Each operation row has one detail child whose first-column
 * cell spans the row and holds an embedded table of that operation's tools. Model and view are
 * kept in step both ways: expansion, the focused row and the current index go back and forth
 * through the list, and m_syncing stops the view from writing back what it has just taken from the
 * model. Tool tables are attached by attachToolViews after a reset or an insert, and detail rows
 * take their height from the delegate, which asks the embedded table. Tab walks the editable cells
 * across rows, and a refused entry reopens its editor.
 */
#include "jobeditor/ui/OperationsGrid.h"
#include "base/ui/RefusedEntry.h"

#include "base/ProgramSettings.h"
#include "base/Prompt.h"
#include "base/ui/Palette.h"
#include "datasource/DataController.h"
#include "datasource/RecordSourceModel.h"
#include "jobeditor/OperationList.h"
#include "jobeditor/ui/TToolPrgForm.h"
#include "jobeditor/ui/ToolRowDelegate.h"
#include "jobeditor/ui/ToolRowsView.h"
#include "tools/ui/TToolsForm.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace {

constexpr int gridRowHeight = 20;
constexpr int pickButtonWidth = 22;
constexpr int leastNameWidth = 70;

QRect screenRect(const QWidget* widget, const QRect& rect)
{
    // Mapping only the corner is enough, because going to screen coordinates moves the rectangle
    // without changing its size.
    return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

int toolViewHeight(int rows)
{
    // One row of height for the header, 4 pixels of margin, and one row per tool with at least
    // one. Three tools give 20+4+60=84; zero tools give 44.
    return gridRowHeight + 4 + gridRowHeight * qMax(rows, 1);
}

// Row heights of the detail rows, the money green of the names, and the editor's text
// while a name is edited.
class OperationDelegate : public QStyledItemDelegate
{
public:
    OperationDelegate(OperationList& operations, QTreeView* grid)
        : QStyledItemDelegate(grid), m_operations(operations), m_grid(grid)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (OperationList::isDetail(index)) {
            // The detail index's internal id is read as its operation row plus one.
            const int row = int(index.internalId()) - 1;
            // A detail row with its table attached uses that table's own height for the tool
            // count; until then the estimate from toolViewHeight applies.
            if (const auto* view = qobject_cast<const ToolRowsView*>(m_grid->indexWidget(index)))
                return QSize(0, view->heightFor(m_operations.row(row).toolCount()));
            return QSize(0, toolViewHeight(m_operations.row(row).toolCount()));
        }
        // Keeps the base width but fixes operation rows at 20 pixels.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), gridRowHeight);
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the name cells of operation rows get the green background; detail cells keep
        // theirs.
        if (!OperationList::isDetail(index) && index.column() == OperationList::NameColumn)
            option->backgroundBrush = Palette::moneyGreen();
        if (index.column() == OperationList::ButtonColumn)
            option->displayAlignment = Qt::AlignCenter;
    }

    // The "..." of an operation row is drawn as the button it is.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (OperationList::isDetail(index) || index.column() != OperationList::ButtonColumn) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The button is always drawn enabled and raised, never pressed; the click itself is
        // handled in the grid's clicked handler.
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.palette = option.palette;
        button.fontMetrics = option.fontMetrics;
        // Without a widget in the option, the application's style draws the button.
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only the line editor of the name column reports its text while typing.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == OperationList::NameColumn) {
            const int row = index.row();
            OperationList* operations = &m_operations;
            // The row is captured by value when the editor is made, and that editor only ever
            // edits that one row.
            connect(line, &QLineEdit::textEdited, line, [operations, row](const QString& text) {
                operations->setEditedName(row, text);
            });
            // Runs when the editor is destroyed, whether its text was committed or not, so the
            // list always drops the pending name.
            connect(line, &QObject::destroyed, operations, [operations] { operations->clearEditedName(); });
        }
        return editor;
    }

private:
    OperationList& m_operations;
    QTreeView* m_grid;
};

} // namespace

OperationsGrid::OperationsGrid(OperationList& operations, Prompt& prompt, const ProgramSettings& settings, QWidget* parent)
    : QTreeView(parent), m_operations(operations), m_prompt(prompt), m_settings(settings)
{
    setObjectName(QStringLiteral("operationsGrid"));
    setModel(&operations);
    setItemDelegate(new OperationDelegate(operations, this));
    // Detail rows vary in height with their tool count, so the rows cannot be uniform.
    setUniformRowHeights(false);
    setRootIsDecorated(true);
    setIndentation(12);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabKeyNavigation(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignCenter);
    applyColumns();

    // A refusal is shown once the cell's editor is gone: a box opened while the editor still
    // has the focus would make it commit (and be refused) a second time. The cell is then
    // edited again with the text as typed.
    connect(&operations, &OperationList::entryRefused, this, [this](const QString& text) {
        // The error box is deferred through RefusedEntry and the cell is opened again with the
        // refused text.
        RefusedEntry::editAgain(this, [this, text] { m_prompt.showError(text); });
    });
    connect(&operations, &OperationList::expansionChanged, this, &OperationsGrid::syncExpansion);
    connect(&operations, &QAbstractItemModel::modelReset, this, [this] {
        // The cached tool texts are dropped, column widths are set again from the possibly new
        // captions, and detail rows without a table get one.
        m_texts.clear();
        applyColumns();
        attachToolViews();
    });
    connect(&operations, &QAbstractItemModel::rowsInserted, this, [this] { attachToolViews(); });
    connect(&operations, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& first) {
        // The layout is queued for the next turn of the event loop, so heights are read again only
        // after the change is complete.
        if (OperationList::isDetail(first))
            QTimer::singleShot(0, this, [this] { doItemsLayout(); });
    });
    connect(&operations, &OperationList::focusedRowChanged, this, [this](int row) {
        // Returns early when the current index already sits on that operation row, so the current
        // column is kept. A row of -1 changes nothing.
        if (row >= 0 && currentIndex().parent().isValid() == false && currentIndex().row() == row)
            return;
        if (row >= 0)
            setCurrentIndex(m_operations.index(row, OperationList::NameColumn));
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // While m_syncing is set, the expansion came from the model, so it is not written back.
        if (!m_syncing && !OperationList::isDetail(index))
            m_operations.setExpanded(index.row(), true);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (!m_syncing && !OperationList::isDetail(index))
            m_operations.setExpanded(index.row(), false);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // Detail cells do not move the focused row; only cells of operation rows do.
        if (current.isValid() && !OperationList::isDetail(current))
            m_operations.setFocusedRow(current.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on "..." reports the name cell's rectangle in screen coordinates, so whatever
        // opens there can be placed over it.
        if (!OperationList::isDetail(index) && index.column() == OperationList::ButtonColumn)
            emit operationPickRequested(index.row(), screenRect(viewport(), visualRect(index.siblingAtColumn(OperationList::NameColumn))));
    });
}

void OperationsGrid::applyColumns()
{
    // The first column holds the expand arrow and, right of it, the "..." button.
    // Value columns as narrow as their captions allow, so that they all stay in sight in a
    // narrow window.
    const int widths[OperationList::ColumnCount] = {indentation() + pickButtonWidth, 100, 36, 36, 36, 36, 36, 36, 36, 0};
    const QFontMetrics captions(header()->font());
    for (int c = 0; c < OperationList::ColumnCount; ++c) {
        const QString caption = m_operations.headerData(c, Qt::Horizontal).toString();
        // Columns without a caption keep their preset width.
        setColumnWidth(c, caption.isEmpty() ? widths[c] : qMax(widths[c], captions.horizontalAdvance(caption) + 10));
    }
    setColumnHidden(OperationList::NumberColumn, true);
    header()->setMinimumSectionSize(20);
    // The name takes what the value columns leave, so that they stay in sight.
    header()->setSectionResizeMode(OperationList::NameColumn, QHeaderView::Stretch);
}

QSize OperationsGrid::sizeHint() const
{
    // The name column is counted at its least width of 70, not its stretched size, so the hint
    // does not grow with the window.
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < OperationList::ColumnCount; ++c) {
        if (!isColumnHidden(c))
            width += c == OperationList::NameColumn ? leastNameWidth : header()->sectionSize(c);
    }
    return {width, QTreeView::sizeHint().height()};
}

QModelIndex OperationsGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    // Only Tab and Backtab (MoveNext and MovePrevious) are handled here; every other move uses the
    // tree's own behaviour.
    if (cursorAction != MoveNext && cursorAction != MovePrevious)
        return QTreeView::moveCursor(cursorAction, modifiers);
    const int rows = m_operations.count();
    if (rows == 0)
        return QModelIndex();
    // The cells a person types into, in order; the "..." button is a click, not a cell.
    constexpr int first = OperationList::NameColumn;
    constexpr int last = OperationList::CheckColumn;
    QModelIndex current = currentIndex();
    // From a tool table's detail cell, navigation continues from the operation row that owns it.
    while (current.isValid() && OperationList::isDetail(current))
        current = current.parent();
    int row = current.isValid() ? current.row() : 0;
    // The column is clamped to one step outside the editable range. A current cell left of it
    // makes Tab land on the first editable column; a cell right of it makes Backtab land on the
    // last.
    int column = current.isValid() ? qBound(first - 1, current.column(), last + 1) : first - 1;
    const int step = cursorAction == MoveNext ? 1 : -1;
    // The bound exceeds one full cycle through every editable cell of every row. If all of them
    // are hidden, the current index is returned unchanged.
    for (int tries = 0; tries < rows * (last - first + 2); ++tries) {
        column += step;
        if (column > last) {
            column = first;
            // Past the last column, Tab moves to the next row and wraps from the last row to the
            // first; Backtab does the reverse.
            row = (row + 1) % rows;
        } else if (column < first) {
            column = last;
            row = (row + rows - 1) % rows;
        }
        if (!isColumnHidden(column))
            return m_operations.index(row, column);
    }
    return current;
}

QTableView* OperationsGrid::toolView(int row) const
{
    // Null when the detail row has no widget yet or the widget is not a table.
    return qobject_cast<QTableView*>(indexWidget(m_operations.detailIndex(row)));
}

void OperationsGrid::commitEdits()
{
    if (state() == QAbstractItemView::EditingState) {
        // The open editor is committed and closed, and focus returns to the grid; then each tool
        // table ends its own edit.
        if (QWidget* editor = indexWidget(currentIndex()))
            commitData(editor);
        closePersistentEditor(currentIndex());
        setFocus();
    }
    for (int row = 0; row < m_operations.count(); ++row) {
        if (auto* view = qobject_cast<ToolRowsView*>(toolView(row)))
            view->endEdit();
    }
}

void OperationsGrid::setToolPicker(TToolPrgForm* picker)
{
    m_picker = picker;
    if (picker) {
        m_texts.setDescribe([this](int tool, int program) {
            // m_picker is looked up on every call, so a later setToolPicker takes effect. Without
            // a tools form, an empty tToolOperation is described.
            TToolsForm* tools = m_picker ? m_picker->toolsForm() : nullptr;
            return tools ? tools->ToolDescription(tool, program) : tToolOperation();
        });
    } else {
        m_texts.setDescribe(nullptr);
    }
    // Texts cached under the previous describe function are cleared and every table is refitted.
    refreshToolTexts();
}

void OperationsGrid::refreshToolTexts()
{
    m_texts.clear();
    for (int row = 0; row < m_operations.count(); ++row) {
        if (auto* view = qobject_cast<ToolRowsView*>(toolView(row))) {
            // Each table refits its columns to texts that will be described anew, and is
            // repainted.
            view->fitToTexts();
            view->viewport()->update();
        }
    }
}

QTableView* OperationsGrid::makeToolView(int row)
{
    OperationRow& op = m_operations.row(row);
    auto* view = new ToolRowsView;
    // The model is parented to the view and goes with it.
    auto* model = new RecordSourceModel(&op.tools(), view);
    view->setModel(model);
    // The tools form is fetched when the delegate needs it, not when the table is made, because
    // the picker may be set later.
    view->setItemDelegate(new ToolRowDelegate(m_texts, m_prompt, [this] { return m_picker ? m_picker->toolsForm() : nullptr; }, view));
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setColumnHidden(OperationRow::ToolSeq, true);
    // The socket and station columns follow the program settings.
    view->setColumnHidden(OperationRow::ToolSocket, !m_settings.SOCKETS_IN_USE);
    view->setColumnHidden(OperationRow::ToolStation, !m_settings.MULTIPLE_STATIONS);
    for (int c = 0; c < op.tools().columnCount(); ++c)
        view->setColumnWidth(c, op.tools().column(c).width);
    // Fitting waits for the next turn of the event loop, after the table has been placed in the
    // grid.
    QTimer::singleShot(0, view, &ToolRowsView::fitToTexts);
    OperationRow* operation = &op;
    // When the table needs another height, a delayed layout makes the detail row ask the
    // delegate's sizeHint again.
    connect(view, &ToolRowsView::neededHeightChanged, this, [this] { scheduleDelayedItemsLayout(); });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
            [operation](const QModelIndex& current) { operation->focusedTool = current.row(); });
    connect(model, &RecordSourceModel::editRefused, this, [this, view](const QString& text) {
        RefusedEntry::editAgain(view, [this, text] { m_prompt.showError(text); });
    });
    connect(view, &QAbstractItemView::clicked, this, [this, operation, view](const QModelIndex& index) {
        // The operation's row is found by its number on each click, because rows may have moved
        // since the table was made. A negative result means the operation is gone, and the click
        // is ignored.
        const int at = m_operations.rowOfNumber(operation->number);
        if (at < 0)
            return;
        m_operations.setFocusedRow(at);
        if (index.column() == OperationRow::ToolButton)
            emit toolPickRequested(at, index.row(), screenRect(view->viewport(), view->visualRect(index.siblingAtColumn(OperationRow::ToolTool))));
    });
    // Restores the stored focused tool, but only while it is still within the tool count.
    if (op.focusedTool >= 0 && op.focusedTool < op.toolCount())
        view->setCurrentIndex(model->index(op.focusedTool, OperationRow::ToolTool));
    return view;
}

void OperationsGrid::attachToolViews()
{
    // Set for the whole loop, so the expanded and collapsed handlers do not write the model's own
    // state back to it.
    m_syncing = true;
    for (int row = 0; row < m_operations.count(); ++row) {
        const QModelIndex detail = m_operations.detailIndex(row);
        // Only detail rows without a widget get a table, so tables that already exist and their
        // state survive an insert.
        if (!indexWidget(detail)) {
            if (QTableView* tools = makeToolView(row))
                setIndexWidget(detail, tools);
            // Row 0 under the operation spans all columns, so the tool table gets the grid's full
            // width.
            setFirstColumnSpanned(0, m_operations.index(row, 0), true);
        }
        // The expansion kept in the model is applied to every row, including rows that already had
        // a table.
        setExpanded(m_operations.index(row, 0), m_operations.row(row).expanded);
    }
    m_syncing = false;
}

void OperationsGrid::syncExpansion(int row, bool expanded)
{
    m_syncing = true;
    // Guarded like attachToolViews, so applying the model's expansion does not echo back into the
    // model.
    setExpanded(m_operations.index(row, 0), expanded);
    m_syncing = false;
}
