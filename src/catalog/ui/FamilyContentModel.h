#pragma once

#include "catalog/FamilyContent.h"

#include <QAbstractItemModel>

// The content of a family as a small tree: the content rows in SEQ order, each group with
// its direct members as children. Column 0 holds the running number, column 1 the name in
// the group or job colour. Not editable.
class FamilyContentModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role { PartRole = Qt::UserRole + 1, SeqRole, IsJobRole, IsMemberRole };

    using QAbstractItemModel::QAbstractItemModel;

    void setRows(const QVector<FamilyContentRow>& rows);
    const QVector<FamilyContentRow>& rows() const { return m_rows; }
    // The content row with this SEQ by the rule of focusing after a change: a negative
    // number gives the first row, a number not below the row count the last one.
    QModelIndex indexBySequence(int seq) const;
    QModelIndex indexOfPart(int part) const; // a content row (not a member)

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVector<FamilyContentRow> m_rows;
};
