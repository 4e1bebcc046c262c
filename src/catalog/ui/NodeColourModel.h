#pragma once

#include "firebird/RowSet.h"
#include "firebird/RowSetModel.h"

// A row set's table model whose cells take the group colour (NODE 0) or the job colour
// (NODE 1 or empty) as background; the caption row of a group list (PART 0, SEQ 0) is bold.
class NodeColourModel : public RowSetModel
{
    Q_OBJECT
public:
    using RowSetModel::RowSetModel;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
