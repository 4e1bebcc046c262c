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
};
