/*
 * Colours each row of a row-set table model by NODE and bolds the caption row of a group list;
 * every other role goes to RowSetModel unchanged.
 */
#include "catalog/ui/NodeColourModel.h"

#include "base/ui/Palette.h"
#include "firebird/RowSet.h"

#include <QBrush>
#include <QFont>

QVariant NodeColourModel::data(const QModelIndex& index, int role) const
{
    // The caption row of a group list (PART 0, SEQ 0) stands out in bold.
    if (role == Qt::FontRole && index.isValid() && rowSet() && index.row() < rowSet()->rowCount()
        && rowSet()->valueAt(index.row(), QStringLiteral("PART")).toInt() == 0
        && rowSet()->valueAt(index.row(), QStringLiteral("SEQ")).toInt() == 0) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    if (role != Qt::BackgroundRole)
        return RowSetModel::data(index, role);
    if (!index.isValid() || !rowSet() || index.row() >= rowSet()->rowCount())
        return {};
    const QVariant node = rowSet()->valueAt(index.row(), QStringLiteral("NODE"));
    // A null NODE counts as a job, as does any non-zero value; only an explicit 0 gets the group
    // colour.
    const bool job = node.isNull() || node.toInt() != 0;
    return QBrush(job ? Palette::job() : Palette::group());
}
