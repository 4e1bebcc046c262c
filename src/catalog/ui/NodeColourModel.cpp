#include "catalog/ui/NodeColourModel.h"

#include "app/ui/Palette.h"
#include "db/RowSet.h"

#include <QBrush>

QVariant NodeColourModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole)
        return RowSetModel::data(index, role);
    if (!index.isValid() || !rowSet() || index.row() >= rowSet()->rowCount())
        return {};
    const QVariant node = rowSet()->valueAt(index.row(), QStringLiteral("NODE"));
    const bool job = node.isNull() || node.toInt() != 0;
    return QBrush(job ? Palette::job() : Palette::group());
}
