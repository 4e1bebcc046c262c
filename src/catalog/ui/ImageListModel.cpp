#include "catalog/ui/ImageListModel.h"

ImageListModel::ImageListModel(const QMap<QString, QImage>* cache, QObject* parent)
    : QAbstractListModel(parent), m_cache(cache)
{
}

void ImageListModel::reload()
{
    beginResetModel();
    m_keys = m_cache ? m_cache->keys() : QStringList(); // a QMap gives its keys in ascending order
    endResetModel();
}

int ImageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return {};
    const QString& key = m_keys.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::UserRole:
        return key;
    case Qt::DecorationRole:
        return m_cache ? m_cache->value(key) : QImage();
    default:
        return {};
    }
}
