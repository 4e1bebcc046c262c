#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QVector>
#include <memory>

class RowSet;

// The tightening operations overview: every distinct combination of an operation's
// targets and limits with a tool assignment that an action links, sorted by name, held as
// a snapshot until it is read again.
//
// The row filter is always on: with an operation type filter (not 0) only rows of that
// type are shown; otherwise, when limited to the focused tool, only rows of that tool
// (an empty tool or type counts as 0). Rows may be grouped by columns (nested in the order
// given); group rows carry GroupRole and their text in the first column.
class OperationsOverviewModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { Id, Operation, Tool, Prg, TMin, Torque, TMax, AMin, Angle, AMax, Socket, Check, Type, ColumnCount };
    static constexpr int GroupRole = Qt::UserRole + 1;

    explicit OperationsOverviewModel(QObject* parent = nullptr);
    ~OperationsOverviewModel() override;

    // Reads the rows again from `tighten` (closed and opened). The view is told once, at
    // the end, also when an error interrupts the reading; the error then reaches the caller.
    void load(RowSet& tighten);
    int dataRowCount() const { return int(m_rows.size()); }
    QVariant value(int dataRow, Column column) const;

    void setFilter(int operationTypeFilter, bool focusedToolOnly, int focusedTool);
    // Evaluates the filter again (the focused tool or the filter's inputs changed).
    void applyFilter();
    bool rowShown(int dataRow) const;
    QList<int> shownDataRows() const;

    void setGrouping(const QList<int>& columns);
    const QList<int>& grouping() const { return m_grouping; }
    // After a change of grouping every column but the first is shown, then the grouped
    // ones are hidden again: which columns are hidden.
    static QList<bool> hiddenColumnsForGrouping(const QList<int>& grouping);

    // The data row behind an index; -1 for a group row or an invalid index.
    int dataRow(const QModelIndex& index) const;
    QModelIndex indexOfDataRow(int dataRow) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Node;
    void rebuild();
    const Node* nodeOf(const QModelIndex& index) const;

    QVector<QVector<QVariant>> m_rows;
    int m_typeFilter = 0;
    bool m_toolOnly = true;
    int m_focusedTool = 0;
    QList<int> m_grouping;
    std::unique_ptr<Node> m_root;
};
