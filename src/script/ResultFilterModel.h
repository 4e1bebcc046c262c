#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// The rows of a query result whose text contains the filter text in any column, without
// regard to letter case (all rows while the filter text is empty). A plain text search per
// cell: a large result is filtered in one pass without a pattern match for every value.
class ResultFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setFilterText(const QString& text);
    const QString& filterText() const { return m_text; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QString m_text;
};
