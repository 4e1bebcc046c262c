/*
 * Presents each row of the recycle-bin row set as a list item: the trimmed SHORT text for display
 * and tooltip, the PART id as text under Qt::UserRole, and a thumbnail from the cache as
 * decoration. A reset, insert or remove in the row set resets the whole model and empties the set
 * of failed parts, so a picture that failed is tried again after the next reset. A change to a
 * single row refreshes only that row.
 */
#include "catalog/ui/RecycleBinModel.h"

#include "pictures/ThumbnailCache.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"

#include <QImage>

RecycleBinModel::RecycleBinModel(RowSet* bin, ThumbnailCache* pictures, QObject* parent)
    : QAbstractListModel(parent), m_bin(bin), m_pictures(pictures)
{
    auto reset = [this] {
        beginResetModel();
        m_failed.clear();
        endResetModel();
    };
    connect(bin, &RowSet::rowsReset, this, reset);
    connect(bin, &RowSet::rowsInserted, this, reset);
    connect(bin, &RowSet::rowsRemoved, this, reset);
    connect(bin, &RowSet::rowChanged, this, [this](int row) { emit dataChanged(index(row), index(row)); });
}

int RecycleBinModel::partAt(int row) const
{
    // A closed set or a row out of range answers 0 instead of reading the row set.
    if (!m_bin || !m_bin->isOpen() || row < 0 || row >= m_bin->rowCount())
        return 0;
    return m_bin->valueAt(row, QStringLiteral("PART")).toInt();
}

int RecycleBinModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_bin || !m_bin->isOpen())
        return 0;
    return m_bin->rowCount();
}

QVariant RecycleBinModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int part = partAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return m_bin->valueAt(index.row(), QStringLiteral("SHORT")).toString().trimmed();
    case Qt::UserRole:
        return QString::number(part);
    case Qt::DecorationRole:
        // Parts in m_failed are not read again on every repaint, so drawingFailed is emitted at
        // most once per part until the next reset.
        if (!m_pictures || m_failed.contains(part))
            return QImage();
        try {
            return m_pictures->picture(part);
        } catch (const FbError& error) {
            // The cell stays plain; the failure is told once.
            m_failed.insert(part);
            emit drawingFailed(error.text() + QStringLiteral("-9-"));
            return QImage();
        }
    default:
        return {};
    }
}
