#include "catalog/ui/GridEditing.h"
#include "base/ui/RefusedEntry.h"

#include "base/Prompt.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>

namespace GridEditing {

void commitEditor(QAbstractItemView* view)
{
    if (!view)
        return;
    // An editor is a widget inside the viewport that has the focus.
    QWidget* editor = QApplication::focusWidget();
    if (!editor || editor == view->viewport() || !view->viewport()->isAncestorOf(editor))
        return;
    while (editor->parentWidget() && editor->parentWidget() != view->viewport())
        editor = editor->parentWidget();
    // The view's own slots store the editor's text and close it.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
}

void post(RowSet& rows, Prompt& prompt)
{
    try {
        rows.checkBrowseMode();
    } catch (const FbError& error) {
        try {
            rows.cancel();
        } catch (const FbError&) {
        }
        prompt.showError(error.text());
    }
}

void showRefusals(RowSetModel* model, QAbstractItemView* view, Prompt& prompt)
{
    QPointer<QAbstractItemView> shownIn(view);
    QObject::connect(model, &RowSetModel::editRefused, model, [&prompt, shownIn](const QString& text) {
        // Shown after the editor closed, so the box does not make it commit again.
        RefusedEntry::editAgain(shownIn.data(), [&prompt, text] { prompt.showError(text); });
    });
}

bool appendAndEdit(RowSet& rows, const QString& column, QAbstractItemView* view, RowSetModel* model,
                   Prompt& prompt)
{
    try {
        rows.checkBrowseMode();
        rows.append();
        rows.setValue(column, QString());
        rows.post();
    } catch (const FbError& error) {
        try {
            rows.cancel();
        } catch (const FbError&) {
        }
        prompt.showError(error.text());
        return false;
    }
    const QModelIndex index = model->index(rows.currentRow(), qMax(0, model->columnOf(column)));
    view->setCurrentIndex(index);
    view->setFocus();
    view->edit(index);
    return true;
}

} // namespace GridEditing
