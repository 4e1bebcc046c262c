#pragma once

#include "firebird/PackedRows.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <memory>

class FbStatement;

// The rows of an open query, fetched in batches as a view scrolls down, so that a large
// result shows its first screen at once and memory grows only with the rows fetched. The
// rows are held packed (PackedRows): a whole result takes little more memory than the
// bytes of its values, and a value is converted only when a view asks for it.
class LazyQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The first batch; a later one fetches at least as many rows, and goes on for up to
    // batchMilliseconds, so that fetching a whole large result takes few rounds while the
    // window stays responsive.
    static constexpr int batchSize = 256;
    static constexpr int batchMilliseconds = 40;

    explicit LazyQueryModel(QObject* parent = nullptr);
    ~LazyQueryModel() override;

    // Takes over an executed statement with a cursor and fetches the first batch (within
    // the reset when the columns change, so the reset already brings the first rows). When the
    // result has the same column names as the columns shown, the columns stay (views keep
    // their column widths and order) and only the rows are replaced; the return value says
    // whether they stayed.
    bool setQuery(std::unique_ptr<FbStatement> statement);
    // Closes the cursor and forgets the rows; the columns stay.
    void close();
    // Closes the cursor and forgets the rows and the columns.
    void clear();
    // Whether all rows of the result have been fetched.
    bool allFetched() const { return !m_statement; }
    QStringList columnNames() const { return m_columns; }
    // The rows fetched so far.
    const PackedRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // All rows are fetched (also after a failed fetch, which keeps the rows fetched before).
    void fetchedAll();
    // A fetch failed, for example because the connection was closed; carries the error text.
    void fetchFailed(const QString& text);

private:
    struct Batch
    {
        int rows = 0;      // fetched into m_rows, not yet shown
        bool last = false; // the result ends with these rows (or the fetch failed)
        QString failure;   // the error of a failed fetch
    };
    // Fetches batchSize rows, and more for up to `milliseconds`; closes the cursor at the end
    // of the result.
    Batch fetchBatch(int milliseconds);
    void reportEnd(const Batch& batch);

    std::unique_ptr<FbStatement> m_statement;
    QStringList m_columns;
    PackedRows m_rows;
    int m_shown = 0; // rows the views know of
};
