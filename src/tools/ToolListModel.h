#pragma once

#include "datasource/RecordSourceModel.h"

// The tools of one tool type as the tools window lists them (RecordSourceModel over its
// tool source). A new text in the "Name" column (SHORT) is copied into the hidden NAME
// column as well, so that both stay equal.
class ToolListModel : public RecordSourceModel
{
    Q_OBJECT
public:
    using RecordSourceModel::RecordSourceModel;

    // The model column bound to a TOOL field ("TOOL", "SHORT" ...), or -1.
    int columnOfField(const QString& field) const;

    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Answered true (NotFittingRole) for a cell whose stored value does not fit its
    // column's type, which the view marks; its tool tip says why.
    enum { NotFittingRole = Qt::UserRole + 40 };
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool fitsItsColumn(const QModelIndex& index) const;
    // The text a cell shows (DisplayRole) and whether its stored value fits its column
    // (NotFittingRole negated), from one reading of the value.
    QString shownText(const QModelIndex& index, bool* fits) const;
    // The shown word of a stored yes/no value ("True", "False"); any other text as stored.
    static QString booleanText(const QString& stored);

private:
    // The value type of the index's column; null for an index of no column of this model.
    const QString* valueTypeOf(const QModelIndex& index) const;
};
