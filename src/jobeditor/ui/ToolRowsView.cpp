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
    const int scrollBar = horizontalHeader()->length() > viewport()->width() ? horizontalScrollBar()->sizeHint().height() : 0;
    return horizontalHeader()->height() + rowHeight * qMax(rows, 1) + 2 * frameWidth() + scrollBar;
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
