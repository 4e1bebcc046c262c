#include "base/ui/GridKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QTableView>
#include <QTreeView>

namespace GridKeys {

namespace {

// The first and last column a planner sees.
void shownColumns(const QAbstractItemView* view, int& first, int& last)
{
    first = last = -1;
    const QAbstractItemModel* model = view->model();
    if (const auto* list = qobject_cast<const QListView*>(view)) {
        first = last = list->modelColumn();
        return;
    }
    for (int c = 0; model && c < model->columnCount(view->rootIndex()); ++c) {
        bool hidden = false;
        if (const auto* table = qobject_cast<const QTableView*>(view))
            hidden = table->isColumnHidden(c);
        else if (const auto* tree = qobject_cast<const QTreeView*>(view))
            hidden = tree->isColumnHidden(c);
        if (hidden)
            continue;
        if (first < 0)
            first = c;
        last = c;
    }
}

// A cell editor of `view` has the focus.
bool editing(const QAbstractItemView* view)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != view->viewport() && view->viewport()->isAncestorOf(focus);
}

bool rowAtEnd(const QAbstractItemView* view, const QModelIndex& current, bool forward)
{
    if (const auto* tree = qobject_cast<const QTreeView*>(view))
        return !(forward ? tree->indexBelow(current) : tree->indexAbove(current)).isValid();
    const QAbstractItemModel* model = view->model();
    const auto* table = qobject_cast<const QTableView*>(view);
    const int rows = model->rowCount(current.parent());
    for (int row = current.row() + (forward ? 1 : -1); row >= 0 && row < rows; row += forward ? 1 : -1)
        if (!table || !table->isRowHidden(row))
            return false;
    return true;
}

class PlusAdds : public QObject
{
public:
    PlusAdds(QAbstractItemView* view, std::function<void()> add) : QObject(view), m_view(view), m_add(std::move(add)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_view || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Plus || (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)))
            return false;
        m_add();
        // The new row is the current one: its cell opens for the entry.
        if (!editing(m_view)) {
            const QModelIndex current = m_view->currentIndex();
            if (current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
                m_view->setFocus();
                m_view->edit(current);
            }
        }
        return true;
    }

private:
    QAbstractItemView* m_view;
    std::function<void()> m_add;
};

} // namespace

bool atEnd(const QAbstractItemView* view, bool forward)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->model())
        return true;
    int first = -1;
    int last = -1;
    shownColumns(view, first, last);
    if (current.column() != (forward ? last : first) && first >= 0)
        return false;
    return rowAtEnd(view, current, forward);
}

QWidget* nextTabStop(QWidget* widget, bool forward)
{
    QWidget* next = widget;
    for (;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (!next || next == widget)
            return nullptr;
        if (next->window() == widget->window() && !widget->isAncestorOf(next) && next->isVisible()
            && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy())
            return next;
    }
}

bool TabLeavesGrids::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* view = qobject_cast<QAbstractItemView*>(watched);
    if (!view || !view->tabKeyNavigation() || editing(view))
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
    const bool backward = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if ((!forward && !backward) || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (!atEnd(view, forward))
        return false;
    if (QWidget* next = nextTabStop(view, forward)) {
        next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

void plusAdds(QAbstractItemView* view, std::function<void()> add)
{
    view->installEventFilter(new PlusAdds(view, std::move(add)));
}

} // namespace GridKeys
