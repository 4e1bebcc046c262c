/*
 * A flat table model over a list of Row values, in which Accept and Copy are the only columns the
 * user can tick. Ticking Copy asks m_askName for a name, passing the current destination name and
 * those of the other rows. An answer becomes the row's destName; a cancel leaves copy off.
 * Unticking Copy puts sourceName back as the destination name. Each change reports the whole row,
 * because one flag changes how other cells look.
 */
#include "catalog/ui/CopyGroupModel.h"

#include "base/ui/Palette.h"
#include "base/Translation.h"

#include <QBrush>
#include <QColor>

CopyGroupModel::CopyGroupModel(QObject* parent) : QAbstractTableModel(parent) {}

void CopyGroupModel::setRows(const QList<Row>& rows)
{
    // The list is replaced as a whole, so views drop their indexes instead of receiving per-row
    // signals.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

bool CopyGroupModel::copyEditable(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return false;
    const Row& r = m_rows.at(row);
    // Of the node values, only 1 makes the copy cell editable, and only while the row is accepted.
    return r.accept && r.node == 1;
}

int CopyGroupModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children: any valid parent answers 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CopyGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CopyGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows.at(index.row());
    switch (index.column()) {
    case SourceName:
    case DestName:
        if (role == Qt::DisplayRole) {
            if (index.column() == SourceName)
                return r.sourceName;
            // A row that is not accepted shows an empty destination, but its destName is kept, so
            // ticking Accept again brings it back.
            return r.accept ? r.destName : QString();
        }
        if (role == Qt::BackgroundRole)
            return QBrush(r.node != 0 ? Palette::job() : Palette::group());
        return {};
    case Copy:
        // Only an accepted job can be copied; elsewhere the cell is plain white.
        if (!copyEditable(index.row()))
            return role == Qt::BackgroundRole ? QVariant(QBrush(Qt::white)) : QVariant();
        if (role == Qt::CheckStateRole)
            return r.copy ? Qt::Checked : Qt::Unchecked;
        return {};
    case Accept:
        if (role == Qt::CheckStateRole)
            return r.accept ? Qt::Checked : Qt::Unchecked;
        return {};
    case SourceId:
        return role == Qt::DisplayRole ? QVariant(r.part) : QVariant();
    case SourceKind:
        return role == Qt::DisplayRole ? QVariant(r.node) : QVariant();
    default:
        return {};
    }
}

QStringList CopyGroupModel::otherDestinationNames(int row) const
{
    QStringList names;
    // Every other row's destName is counted as taken, accepted or not.
    for (int i = 0; i < m_rows.size(); ++i)
        if (i != row)
            names.append(m_rows.at(i).destName);
    return names;
}

bool CopyGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::CheckStateRole)
        return false;
    const int row = index.row();
    Row& r = m_rows[row];
    // Only Qt::Checked counts as ticked; a partial state counts as unticked.
    const bool ticked = value.toInt() == Qt::Checked;
    if (index.column() == Accept) {
        // Accept can change on any row; copy and destName are left as they are.
        r.accept = ticked;
        rowChanged(row);
        return true;
    }
    if (index.column() != Copy || !copyEditable(row))
        return false;
    // Unticking undoes the renaming: the destination takes the source name again.
    if (!ticked) {
        r.destName = r.sourceName;
        r.copy = false;
        rowChanged(row);
        return true;
    }
    // Without m_askName the answer is always empty, so ticking Copy is never accepted.
    const QString answer = m_askName ? m_askName(r.destName, otherDestinationNames(row)) : QString();
    // The row may have been replaced while the name dialog was open.
    if (row >= m_rows.size())
        return false;
    // r is no longer used after the dialog, because the list may have been replaced while it was
    // open; the row is looked up again by position.
    if (answer.isEmpty()) {
        m_rows[row].copy = false;
    } else {
        m_rows[row].destName = answer;
        m_rows[row].copy = true;
    }
    rowChanged(row);
    // false tells the view that the tick was not taken.
    return !answer.isEmpty();
}

Qt::ItemFlags CopyGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Accept is checkable on every row, Copy only where copyEditable allows it.
    if (index.column() == Accept || (index.column() == Copy && copyEditable(index.row())))
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CopyGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SourceName: return _("Job/Group (source)");
    case Copy: return _("copy");
    case Accept: return _("accept");
    case DestName: return _("Job/Group (dest.)");
    case SourceId: return QStringLiteral("PART");
    case SourceKind: return QStringLiteral("NODE");
    default: return {};
    }
}

void CopyGroupModel::rowChanged(int row)
{
    // The whole row is reported because the Accept flag changes what DestName and Copy show and
    // whether Copy is checkable.
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}
