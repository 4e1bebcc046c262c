/*
 * Presents a family's content rows as a two-level tree. Top-level indexes carry internal id 0, and
 * a member's index carries its group's row + 1, so parent() and data() find the owning row without
 * stored pointers. setRows replaces everything through a model reset. The lookups by SEQ and by
 * PART search only the top-level rows.
 */
#include "catalog/ui/FamilyContentModel.h"

#include "base/ui/Palette.h"

#include <QBrush>

// Content rows carry internal id 0; a member carries the row number of its group + 1.

void FamilyContentModel::setRows(const QVector<FamilyContentRow>& rows)
{
    // A reset drops every index, expansion and the current index in attached views, so callers
    // refocus afterwards, for example through indexBySequence.
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

QModelIndex FamilyContentModel::indexBySequence(int seq) const
{
    if (m_rows.isEmpty())
        return {};
    // With rows carrying SEQ 1, 2, 3: seq -1 gives row 0; seq 3 gives row 2, because the clamp
    // compares against the row count and not the highest SEQ; seq 2 is searched and gives row 1. A
    // number below the row count that no row carries gives an invalid index.
    if (seq < 0)
        return index(0, 0);
    if (seq >= m_rows.size())
        return index(int(m_rows.size()) - 1, 0);
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).seq == seq)
            return index(row, 0);
    return {};
}

QModelIndex FamilyContentModel::indexOfPart(int part) const
{
    // A part that appears only as a member of a group is not found here.
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).part == part)
            return index(row, 0);
    return {};
}

QModelIndex FamilyContentModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    // Example: the third member of the group in row 4 gets row 2 and id 5. Id 0 stays free for
    // top-level rows.
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex FamilyContentModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    // Decoding the id: id 5 gives parent row 4, column 0.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int FamilyContentModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    // Member cells and column 1 have no children, so the tree stays two levels deep.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    return int(m_rows.at(parent.row()).members.size());
}

int FamilyContentModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return 2;
}

QVariant FamilyContentModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    int part = 0, seq = 0, number = 0;
    bool job = true;
    QString name;
    const bool member = index.internalId() != 0;
    if (member) {
        // The id minus one is the group's row, and index.row() is the position in its members.
        const FamilyMember& m = m_rows.at(int(index.internalId() - 1)).members.at(index.row());
        part = m.part;
        name = m.name;
        job = m.isJob;
        number = m.number;
    } else {
        const FamilyContentRow& r = m_rows.at(index.row());
        part = r.part;
        seq = r.seq;
        name = r.name;
        job = r.isJob;
        number = r.number;
    }
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(number) : QVariant(name);
    case Qt::BackgroundRole:
        return QBrush(index.column() == 0 ? Palette::sequence() : (job ? Palette::job() : Palette::group()));
    case Qt::TextAlignmentRole:
        return index.column() == 0 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case PartRole:
        return part;
    case SeqRole:
        // Members have no SEQ of their own, so SeqRole is null for them and they cannot name a
        // move target.
        return member ? QVariant() : QVariant(seq);
    case IsJobRole:
        return job;
    case IsMemberRole:
        return member;
    default:
        return {};
    }
}

Qt::ItemFlags FamilyContentModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only top-level rows can be dragged or take drops.
    if (index.internalId() != 0)
        f |= Qt::ItemNeverHasChildren;
    else
        f |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return f;
}
