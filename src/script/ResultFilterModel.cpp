/*
 * Filters the rows of any source model by a case-insensitive substring test on each column's
 * display text. setFilterText() refilters only when the text actually changes.
 */
#include "script/ResultFilterModel.h"

void ResultFilterModel::setFilterText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidateFilter();
}

bool ResultFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (m_text.isEmpty())
        return true;
    const QAbstractItemModel* source = sourceModel();
    const int columns = source->columnCount(sourceParent);
    for (int c = 0; c < columns; ++c) {
        const QVariant value = source->data(source->index(sourceRow, c, sourceParent), Qt::DisplayRole);
        // Non-text values are matched through toString(), and a row is accepted at its first
        // matching cell.
        if (value.toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
