#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

class FbStatement;

// The rows of an open query, fetched in batches as a view scrolls down, so that a large
// result shows its first screen at once and memory grows only with the rows fetched.
class LazyQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int batchSize = 256;

    explicit LazyQueryModel(QObject* parent = nullptr);
    ~LazyQueryModel() override;

    // Takes over an executed statement with a cursor and fetches the first batch.
    void setQuery(std::unique_ptr<FbStatement> statement);
    // Closes the cursor and forgets the rows.
    void clear();
    // Whether all rows of the result have been fetched.
    bool allFetched() const { return !m_statement; }
    QStringList columnNames() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    void fetchedAll();
    void fetchFailed(const QString& text);

private:
    std::unique_ptr<FbStatement> m_statement;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
};
