#include "catalog/ui/CardModel.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"

#include <QLocale>

namespace {

QList<RowSetModel::Column> cardColumns()
{
    return {{QStringLiteral("SHORT"), QStringLiteral("SHORT"), true},
            {QStringLiteral("PART"), QStringLiteral("PART"), false},
            {QStringLiteral("SEQ"), QStringLiteral("SEQ"), false},
            {QStringLiteral("NODE"), QStringLiteral("NODE"), false},
            {QStringLiteral("TYP"), QStringLiteral("TYP"), false},
            {QStringLiteral("EXTENDED"), QStringLiteral("EXTENDED"), false}};
}

} // namespace

CardModel::CardModel(RowSet* level, QObject* parent) : RowSetModel(level, cardColumns(), parent)
{
    m_nameColumn = columnOf(QStringLiteral("SHORT"));
}

int CardModel::rowOfSeq(int seq) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row, 0), SeqRole).toInt() == seq)
            return row;
    return -1;
}

int CardModel::rowOfPart(int part) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (data(index(row, 0), PartRole).toInt() == part)
            return row;
    return -1;
}

void CardModel::markSaved(int part, const QTime& at)
{
    m_saved.insert(part, at);
    const int row = rowOfPart(part);
    if (row >= 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

QVariant CardModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::ToolTipRole || role == SavedRole) {
        const int part = data(index, PartRole).toInt();
        if (!m_saved.contains(part))
            return role == Qt::ToolTipRole ? RowSetModel::data(index, role) : QVariant();
        const QTime at = m_saved.value(part);
        if (role == SavedRole)
            return at;
        return _("saved %1").arg(QLocale().toString(at, QStringLiteral("HH:mm")));
    }
    if (role < PartRole || role > ExtendedRole)
        return RowSetModel::data(index, role);
    if (!index.isValid() || index.model() != this || !rowSet() || index.row() >= rowSet()->rowCount())
        return {};
    const RowSet& rows = *rowSet();
    const int row = index.row();
    switch (role) {
    case PartRole: return rows.valueAt(row, QStringLiteral("PART")).toInt();
    case SeqRole: return rows.valueAt(row, QStringLiteral("SEQ")).toInt();
    case NodeRole: return rows.valueAt(row, QStringLiteral("NODE"));
    case IsJobRole: {
        const QVariant node = rows.valueAt(row, QStringLiteral("NODE"));
        return node.isNull() || !node.isValid() || node.toInt() != 0;
    }
    case TypRole: return rows.valueAt(row, QStringLiteral("TYP")).toInt();
    case ExtendedRole: return rows.valueAt(row, QStringLiteral("EXTENDED")).toInt();
    }
    return {};
}

bool CardModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_rename || role != Qt::EditRole || !index.isValid() || index.column() != m_nameColumn)
        return RowSetModel::setData(index, value, role);
    const int part = data(index, PartRole).toInt();
    const QString name = value.toString().trimmed();
    if (part == 0 || name == data(index, Qt::EditRole).toString().trimmed())
        return false;
    return m_rename(part, name);
}
