#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>

class RowSet;
class ThumbnailCache;

// The cards of the recycle bin over its query (sorted by picture name): display the
// entry's name (SHORT), Qt::UserRole its PART id, decoration its picture from the
// thumbnail cache. Follows the query when it is reopened.
class RecycleBinModel : public QAbstractListModel
{
    Q_OBJECT
public:
    RecycleBinModel(RowSet* bin, ThumbnailCache* pictures, QObject* parent = nullptr);

    int partAt(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    // A card's picture could not be read: the error text followed by "-9-".
    void drawingFailed(const QString& text) const;

private:
    QPointer<RowSet> m_bin;
    ThumbnailCache* m_pictures;
    mutable QSet<int> m_failed;
};
