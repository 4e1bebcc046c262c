#include "jobeditor/ui/PropertyView.h"

#include "base/Prompt.h"
#include "base/ui/RefusedEntry.h"
#include "jobeditor/PropertyList.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

class PropertyDelegate : public QStyledItemDelegate
{
public:
    explicit PropertyDelegate(PropertyView* view) : QStyledItemDelegate(view), m_view(view) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QStringList choices = m_view->choices(index.row());
        if (choices.isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->setObjectName(QStringLiteral("choiceEditor"));
        combo->addItems(choices);
        // A choice is taken at once.
        connect(combo, &QComboBox::activated, this, [this, combo] {
            auto* self = const_cast<PropertyDelegate*>(this);
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }

    // A title drawn on its own background (a value that cannot be edited) keeps a dark text
    // while the list is disabled: the disabled grey vanished on the grey background.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Enabled) && index.data(Qt::BackgroundRole).isValid())
            option->palette.setColor(QPalette::Disabled, QPalette::Text, QColor(80, 80, 80));
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            if (combo->currentIndex() >= 0)
                model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    PropertyView* m_view;
};

} // namespace

PropertyView::PropertyView(PropertyList& list, Prompt& prompt, QWidget* parent) : QTableView(parent), m_list(list)
{
    setModel(&list);
    setItemDelegate(new PropertyDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                    | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(PropertyList::PropertyColumn, QHeaderView::Interactive);
    setColumnWidth(PropertyList::PropertyColumn, 135);
    // Shown once the cell's editor is gone (a box opened while it has the focus would make it
    // commit a second time); the cell is then edited again with the text as typed.
    connect(&list, &PropertyList::entryRefused, this, [this, &prompt](const QString& message) {
        RefusedEntry::editAgain(this, [&prompt, message] { prompt.showError(message); });
    });
}
