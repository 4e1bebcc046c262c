/*
 * Provides the table view used by the tools window's grids: whole-row single selection, rows sized
 * to the font and a stylable header. Before a change is posted, commitPendingEdit writes back
 * whatever cell editor is open, and postRows then posts the change. When the database refuses it,
 * postRows cancels the change and reports the error through the prompt. A double click on a cell
 * is passed on to the usual handling first and then emitted as dataCellDoubleClicked.
 */
#include "tools/ui/ToolsGrid.h"

#include "base/Prompt.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"

#include <QHeaderView>
#include <QMouseEvent>

ToolsGrid::ToolsGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // Each row is the font height plus 8 pixels, so with a 16-pixel font every row is 24 pixels
    // tall.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
}

void ToolsGrid::commitPendingEdit()
{
    // This only acts while the view is in its editing state, so calling it with no editor open
    // does nothing.
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = indexWidget(currentIndex());
    if (!editor)
        return;
    // commitData has the delegate write the editor's value into the model, and closeEditor then
    // removes the editor; NoHint keeps the current cell where it is.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void ToolsGrid::postEdits(RowSet& rows, Prompt& prompt)
{
    commitPendingEdit();
    postRows(rows, prompt);
}

void ToolsGrid::postRows(RowSet& rows, Prompt& prompt)
{
    try {
        // A refused post arrives as an FbError; the pending change is cancelled first and only
        // then is the error text shown.
        rows.checkBrowseMode();
    } catch (const FbError& error) {
        rows.cancel();
        prompt.showError(error.text());
    }
}

void ToolsGrid::setHeaderColour(const QColor& colour)
{
    // The colour is put in as its name, such as "#ffe0a0", so only the background changes; the
    // borders and padding stay fixed.
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; border: 0px; border-right: 1px solid #a0a0a0;"
                       " border-bottom: 1px solid #a0a0a0; padding: 2px; }")
            .arg(colour.name()));
}

void ToolsGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The cell under the pointer is found before the base class handles the click; a click on
    // empty space gives an invalid index and no signal.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mouseDoubleClickEvent(event);
    if (index.isValid())
        emit dataCellDoubleClicked(index);
}
