#include "base/ui/RefusedEntry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMetaProperty>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

// The editor among the viewport's children: the one with the focus, else the only one shown.
QWidget* openEditor(QAbstractItemView* view)
{
    QWidget* viewport = view->viewport();
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != viewport && viewport->isAncestorOf(focus)) {
        while (focus->parentWidget() && focus->parentWidget() != viewport)
            focus = focus->parentWidget();
        return focus;
    }
    QWidget* found = nullptr;
    for (QWidget* child : viewport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // a grid shown in a row (an operation's tool rows) is not a cell's editor
        if (!child->isVisibleTo(viewport) || qobject_cast<QAbstractItemView*>(child))
            continue;
        if (found)
            return nullptr; // not one editor: nothing to reopen
        found = child;
    }
    return found;
}

// The entry last given back for correction. Committed again unchanged from the editor it
// was given back in, it is dropped without another message: the planner has read why, and
// leaves the cell as it was. Once that editor is gone (Esc), the same text typed anew is
// refused anew.
struct GivenBack
{
    QPointer<QAbstractItemView> view;
    QPersistentModelIndex index;
    QVariant text;
    QPointer<QWidget> editor;
};
GivenBack& givenBack()
{
    static GivenBack last;
    return last;
}

void later(QObject* context, std::function<void()> step)
{
    QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

void editAgainIn(QAbstractItemView* view, QWidget* editor, std::function<void()> tell)
{
    const QMetaProperty property = editor ? editor->metaObject()->userProperty() : QMetaProperty();
    if (!view || !editor || !property.isValid()) {
        later(view ? static_cast<QObject*>(view) : qApp, std::move(tell));
        return;
    }
    const QVariant typed = property.read(editor);
    // The editor lies over its cell.
    const QPersistentModelIndex index = view->indexAt(editor->geometry().center());
    GivenBack& last = givenBack();
    if (last.view == view && last.editor == editor && last.index == index && last.text == typed) {
        last = GivenBack();
        return;
    }
    last = GivenBack{view, index, typed};
    QPointer<QAbstractItemView> alive(view);
    later(view, [alive, index, typed, tell = std::move(tell)]() {
        tell();
        if (!alive || !index.isValid() || !(index.flags() & Qt::ItemIsEditable))
            return;
        alive->setCurrentIndex(index);
        alive->setFocus();
        alive->edit(index);
        if (QWidget* again = alive->indexWidget(index)) {
            const QMetaProperty text = again->metaObject()->userProperty();
            if (text.isValid())
                text.write(again, typed);
            GivenBack& last = givenBack();
            if (last.view == alive && last.index == index)
                last.editor = again;
        }
    });
}

} // namespace

namespace RefusedEntry {

void editAgain(QAbstractItemView* view, std::function<void()> tell)
{
    // The cell given back for correction, still open, is the one that commits (also when
    // the focus has already gone elsewhere and the grid shows other widgets in its rows).
    // (Still open means not hidden in its grid: the grid itself may be on a panel not shown.)
    const GivenBack& last = givenBack();
    QWidget* editor = view && last.view == view && last.editor && last.editor->isVisibleTo(view->viewport())
        ? last.editor.data()
        : nullptr;
    editAgainIn(view, editor ? editor : view ? openEditor(view) : nullptr, std::move(tell));
}

void editAgain(QWidget* editor, std::function<void()> tell)
{
    QWidget* viewport = editor ? editor->parentWidget() : nullptr;
    auto* view = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
    editAgainIn(view, view ? editor : nullptr, std::move(tell));
}

} // namespace RefusedEntry
