#pragma once

#include <QStyledItemDelegate>

class RowSet;

// The editors of the parameter definitions: the tool type chosen from the tool types
// (shown by name, the list sorted by name), the value type from the fixed list, the
// sequence (1..32), length (0..128) and subset (0..32) with spin boxes, texts up to their
// column's length.
class ParamsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Column { ToolType, ParamType, Name, Description, Seq, Length, Subset };
    // The value types a parameter column can have.
    static const QStringList& valueTypes();

    ParamsDelegate(RowSet& toolTypes, QObject* parent = nullptr);

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QString typeName(const QVariant& fid) const;

    RowSet& m_toolTypes;
};
