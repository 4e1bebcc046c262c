/*
 * Supplies the editors for the tool parameter grid, picking the editor and its limits by column
 * number as listed in ParamsDelegate::Column. It reads the tool types from a shared RowSet, which
 * it does not own. That RowSet turns stored FIDs into names for display and builds the tool type
 * choice list. createEditor, setEditorData and setModelData must agree on the editor kind per
 * column. The combo and spin box branches in the last two are chosen by the editor's class, not by
 * its column.
 */
#include "tools/ui/ParamsDelegate.h"

#include "firebird/RowSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

const QStringList& ParamsDelegate::valueTypes()
{
    static const QStringList types{QStringLiteral("Boolean"), QStringLiteral("Currency"), QStringLiteral("DateTime"),
                                   QStringLiteral("Float"),   QStringLiteral("Integer"),  QStringLiteral("Smallint"),
                                   QStringLiteral("String")};
    return types;
}

ParamsDelegate::ParamsDelegate(RowSet& toolTypes, QObject* parent) : QStyledItemDelegate(parent), m_toolTypes(toolTypes) {}

// The lookup is a linear scan over the tool types. A null FID shows as empty, and an FID with no
// matching row shows as its own number.
QString ParamsDelegate::typeName(const QVariant& fid) const
{
    if (fid.isNull())
        return {};
    for (int row = 0; row < m_toolTypes.rowCount(); ++row)
        if (m_toolTypes.valueAt(row, QStringLiteral("FID")).toInt() == fid.toInt())
            return m_toolTypes.valueAt(row, QStringLiteral("NAME")).toString();
    return fid.toString();
}

void ParamsDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The tool type column stores an FID, but the cell shows the matching type name.
    if (index.column() == ToolType)
        option->text = typeName(index.data(Qt::EditRole));
}

QWidget* ParamsDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    switch (index.column()) {
    case ToolType: {
        auto* combo = new QComboBox(parent);
        // The tool type combo is sorted by locale-aware name comparison. Each item reads "name
        // (fid)" and carries the FID as its data, which is what setEditorData finds and
        // setModelData stores.
        QList<QPair<QString, int>> types;
        for (int row = 0; row < m_toolTypes.rowCount(); ++row)
            types.append({m_toolTypes.valueAt(row, QStringLiteral("NAME")).toString(),
                          m_toolTypes.valueAt(row, QStringLiteral("FID")).toInt()});
        std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
        for (const auto& [name, fid] : types)
            combo->addItem(QStringLiteral("%1  (%2)").arg(name).arg(fid), fid);
        return combo;
    }
    case ParamType: {
        auto* combo = new QComboBox(parent);
        combo->addItems(valueTypes());
        return combo;
    }
    case Seq:
    case Length:
    case Subset: {
        auto* spin = new QSpinBox(parent);
        // Example: Seq gets 1..32, Length gets 0..128 and Subset gets 0..32. The minimum is 1 only
        // for Seq, and the maximum is 128 only for Length.
        spin->setRange(index.column() == Seq ? 1 : 0, index.column() == Length ? 128 : 32);
        return spin;
    }
    default: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        // The Name text is limited to 32 characters, and every other text column to 128.
        line->setMaxLength(index.column() == Name ? 32 : 128);
        return line;
    }
    }
    Q_UNUSED(option);
}

void ParamsDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // The tool type is found by its FID data and the value type by its text. A value with no
        // match gives -1, which becomes 0 and selects the first entry.
        const int at = index.column() == ToolType ? combo->findData(value.toInt()) : combo->findText(value.toString());
        combo->setCurrentIndex(qMax(0, at));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Going through text accepts both a number and a numeric string such as SUBSET's "5". Any
        // other text gives 0, which the spin box clamps into its range, for example to 1 for Seq.
        spin->setValue(value.toString().toInt());
    } else {
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void ParamsDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, index.column() == ToolType ? combo->currentData() : QVariant(combo->currentText()));
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // interpretText takes digits that were typed but not yet accepted, so they are not lost
        // when the editor closes.
        spin->interpretText();
        // SUBSET is kept as text, the others as numbers.
        model->setData(index, index.column() == Subset ? QVariant(QString::number(spin->value())) : QVariant(spin->value()));
    } else {
        QStyledItemDelegate::setModelData(editor, model, index);
    }
}
