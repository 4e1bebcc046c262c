#include "jobeditor/ui/ToolRowsView.h"

#include "jobeditor/ui/ToolRowDelegate.h"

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
    // the columns against the room inside the frame (the viewport's width may lag behind)
    const int columns = horizontalHeader()->length();
    const int scrollBar = columns > width() - 2 * frameWidth() ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->height() + rowHeight * qMax(rows, 1) + 2 * frameWidth() + scrollBar;
}

void ToolRowsView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // a width that needs the scroll bar (or no longer needs it) needs another height: the
    // scroll bar must not lie over the rows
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
