#pragma once

#include "firebird/RowSet.h" // QPointer<RowSet> below needs the complete type

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

// A table model over a RowSet for the grids: one model column per named row-set column,
// with its header caption. An edit goes through the row set (edit, set, post), so the
// rules attached to the row set run; an edit that the row set refuses (a rule or the
// database raises an error) is cancelled, the cell keeps its old value and editRefused()
// carries the error text for the window to show.
class RowSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString name;    // the row set's column
        QString caption; // header text
        bool editable = true;
    };

    RowSetModel(RowSet* rowSet, const QList<Column>& columns, QObject* parent = nullptr);

    RowSet* rowSet() const { return m_rowSet; }
    const QList<Column>& columns() const { return m_columns; }
    int columnOf(const QString& name) const; // -1 when the model does not show it

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Runs the edit of a cell: `work` finds the row by its key, sets the value and posts,
    // and can be run again later (a redo). The runner answers what `work` answered and may
    // throw its FbError. Without a runner the edit runs directly.
    using EditWork = std::function<bool()>;
    using EditRunner = std::function<bool(const QModelIndex& index, const EditWork& work)>;
    void setEditRunner(EditRunner runner) { m_runner = std::move(runner); }

signals:
    void editRefused(const QString& text);

private:
    void rowChanged(int row);

    QPointer<RowSet> m_rowSet;
    EditRunner m_runner;
    QList<Column> m_columns;
    bool m_resetting = false;
};
