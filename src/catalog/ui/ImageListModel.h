#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QMap>
#include <QStringList>

// The cards of the "Images" page: one per picture of the image cache, in ascending key
// order. Display and Qt::UserRole: the picture name; decoration: the picture.
class ImageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ImageListModel(const QMap<QString, QImage>* cache, QObject* parent = nullptr);

    // Takes the cache's keys again (after a load or after the cache was emptied).
    void reload();
    QString keyAt(int row) const { return m_keys.value(row); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const QMap<QString, QImage>* m_cache;
    QStringList m_keys;
};
