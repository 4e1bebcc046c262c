/*
 * Keeps a sequence column as a table model whose records stay in insertion order while the view
 * shows them sorted by step number. Each record's data sits in m_rows, and its step, bolt and
 * stage are also copied into parallel arrays that the scans read. m_steps holds the authoritative
 * step, and m_rows' copy is refreshed lazily after bulk changes. m_order and m_position map
 * displayed positions to records and back, and a stable sort rebuilds them when invalid. Changes
 * that can reorder rows pass through beginStepChange and endStepChange so that persistent indexes
 * follow their records.
 */
#include "sequence/tStaffel.h"

#include "base/Translation.h"
#include "sequence/OperationNumber.h"
#include "sequence/SequenceHost.h"
#include "sequence/StepDescription.h"
#include "sequence/tTighteningFrame.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <numeric>

tStaffel::tStaffel(tTighteningFrame& owner, int slot)
    : QAbstractTableModel(&owner), m_owner(owner), m_slot(slot), m_selection(new QItemSelectionModel(this, this))
{
}

tStaffel::~tStaffel() = default;

// --- rows

int tStaffel::append(const SequenceStep& row)
{
    // The row is announced after every row with a step at or below its own, where the stable sort
    // puts a new record: with steps 1, 2, 2, 3 a new step 2 goes to position 3.
    return insertAt(insertPosition(row.step), row);
}

int tStaffel::appendLast(const SequenceStep& row)
{
    return insertAt(int(m_rows.size()), row);
}

int tStaffel::insertAt(int position, const SequenceStep& row)
{
    // The row is always appended to the record arrays, and `position` only tells the view where it
    // appears. Qt needs the begin call before the arrays change. Answers the new record index.
    beginInsertRows(QModelIndex(), position, position);
    m_rows.append(row);
    m_steps.append(row.step);
    m_bolts.append(row.bolt);
    m_stages.append(row.stage);
    m_orderValid = false;
    endInsertRows();
    return int(m_steps.size()) - 1;
}

const SequenceStep& tStaffel::record(int record) const
{
    // The step may be stale after a bulk change, so it is copied from m_steps before the reference
    // is handed out; the reference holds until the rows change.
    SequenceStep& row = m_rows[record];
    row.step = m_steps.at(record);
    return row;
}

const QVector<SequenceStep>& tStaffel::records() const
{
    // Refreshes every row's step only when a bulk change left them stale.
    if (m_rowStepsStale) {
        for (int r = 0; r < m_rows.size(); ++r)
            m_rows[r].step = m_steps[r];
        m_rowStepsStale = false;
    }
    return m_rows;
}

void tStaffel::removeRecordAt(int record)
{
    // All four arrays lose the same index to stay aligned; later record indices drop by one.
    m_rows.removeAt(record);
    m_steps.removeAt(record);
    m_bolts.removeAt(record);
    m_stages.removeAt(record);
}

int tStaffel::append(int step, int n, int bolt, int operation, int stage, const QByteArray& description)
{
    SequenceStep row;
    row.step = step;
    row.n = n;
    row.bolt = bolt;
    row.operation = OperationNumber::checked(operation);
    row.stage = stage;
    row.description = description;
    return append(row);
}

void tStaffel::remove(int record)
{
    // The position is taken before the record goes, because the view must learn which position
    // disappears.
    const int position = positionOf(record);
    beginRemoveRows(QModelIndex(), position, position);
    removeRecordAt(record);
    m_orderValid = false;
    endRemoveRows();
}

void tStaffel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_steps.clear();
    m_bolts.clear();
    m_stages.clear();
    m_rowStepsStale = false;
    m_orderValid = false;
    endResetModel();
}

void tStaffel::setOperation(int record, int operation)
{
    // checked throws before the assignment, so an out-of-range number leaves the row untouched.
    m_rows[record].operation = OperationNumber::checked(operation);
    rowChanged(record, OperationColumn);
}

void tStaffel::setDescription(int record, const QByteArray& description)
{
    m_rows[record].description = description;
    rowChanged(record, DescriptionColumn);
}

void tStaffel::setStepNumber(int record, int step)
{
    // One changed number can move the row in the displayed order; m_rows is updated as well, so
    // nothing goes stale.
    const Remembered remembered = beginStepChange();
    m_steps[record] = step;
    m_rows[record].step = step;
    endStepChange(remembered);
}

void tStaffel::swapContents(int a, int b)
{
    if (a == b)
        return;
    // Whole rows swap, then their step fields swap back, and m_steps stays: content moves, numbers
    // stay. Records 2 (step 5, bolt 7) and 4 (step 5, bolt 9) end with bolt 9 at record 2, both
    // still step 5.
    std::swap(m_rows[a], m_rows[b]);
    std::swap(m_rows[a].step, m_rows[b].step);
    std::swap(m_bolts[a], m_bolts[b]);
    std::swap(m_stages[a], m_stages[b]);
    // Same step numbers at the same records: the displayed order stands, the texts change.
    const int first = std::min(positionOf(a), positionOf(b));
    const int last = std::max(positionOf(a), positionOf(b));
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

void tStaffel::rowChanged(int record, int column)
{
    // The view addresses positions, so the record is mapped to its position first.
    const QModelIndex cell = index(positionOf(record), column);
    emit dataChanged(cell, cell);
}

// --- step numbers

int tStaffel::highestStep() const
{
    const int* steps = m_steps.constData();
    const int count = int(m_steps.size());
    // Starts at 0, so an empty column answers 0.
    int highest = 0;
    for (int r = 0; r < count; ++r)
        highest = std::max(highest, steps[r]);
    return highest;
}

int tStaffel::findRecord(int bolt, int stage) const
{
    const int* bolts = m_bolts.constData();
    const int count = int(m_bolts.size());
    // For Stage::Any the bolt's first record of any stage, else the first matching bolt and stage;
    // -1 when none.
    if (stage == Stage::Any) {
        const int* found = std::find(bolts, bolts + count, bolt);
        return found == bolts + count ? -1 : int(found - bolts);
    }
    const int* stages = m_stages.constData();
    for (int r = 0; r < count; ++r) {
        if (bolts[r] == bolt && stages[r] == stage)
            return r;
    }
    return -1;
}

// Counts every row with the record's step, itself included; more than one means a group.
bool tStaffel::hasPartner(int record) const
{
    const int step = m_steps.at(record);
    const int* steps = m_steps.constData();
    const int count = int(m_steps.size());
    int same = 0; // the record itself among them
    for (int r = 0; r < count; ++r)
        same += int(steps[r] == step);
    return same > 1;
}

int tStaffel::GroupLeader(int record) const
{
    // Rows of one step number are displayed in record order: the lowest record stands highest.
    const int step = m_steps.at(record);
    // The first other record found is the lowest other one, and the min adds `record` itself. With
    // steps [3, 5, 3, 3], records 3 and 0 both answer 0; a step without partners answers -1.
    int leader = -1;
    for (int r = 0; r < m_steps.size(); ++r) {
        if (r != record && m_steps[r] == step) {
            leader = std::min(r, record);
            break;
        }
    }
    return leader;
}

void tStaffel::MoveStep(int record, int newStep)
{
    const int from = m_steps.at(record);
    if (from == newStep)
        return;
    const Remembered remembered = beginStepChange();
    // The rows of the old number take the new one; those between move one place toward the
    // gap. Without branches: the numbers come in any order, so branches would mostly guess wrong.
    const bool upward = newStep < from;
    // Example with steps 2 to 5: moving 5 to 2 gives low 2, high 4, shift +1, so 2, 3, 4 become 3,
    // 4, 5 and 5 becomes 2. Moving 2 to 5 shifts 3, 4, 5 down by one.
    const int low = upward ? newStep : from + 1;   // the numbers that move: low .. high
    const int high = upward ? from - 1 : newStep;
    const int shift = upward ? 1 : -1;
    int* steps = m_steps.data();
    const int count = int(m_steps.size());
    for (int r = 0; r < count; ++r) {
        const int step = steps[r];
        steps[r] = step == from ? newStep : step + shift * int((step >= low) & (step <= high));
    }
    // Only m_steps changed, so record() and records() must refresh the rows' step fields.
    m_rowStepsStale = true;
    endStepChange(remembered);
}

void tStaffel::raiseStepsFrom(int step)
{
    // Every step at or above `step` rises by one, freeing `step`: 1, 2, 3 raised from 2 give 1, 3,
    // 4.
    int* steps = m_steps.data();
    const int count = int(m_steps.size());
    for (int r = 0; r < count; ++r)
        steps[r] += int(steps[r] >= step);
    stepColumnChanged(); // the order among the rows stands
}

void tStaffel::lowerStepsAbove(int step)
{
    // Closes a gap: 1, 3, 4 lowered above 2 give 1, 2, 3. Expects no row left at `step`, or the
    // next number's rows would join them.
    int* steps = m_steps.data();
    const int count = int(m_steps.size());
    for (int r = 0; r < count; ++r)
        steps[r] -= int(steps[r] > step);
    stepColumnChanged();
}

void tStaffel::stepColumnChanged()
{
    // The shifted rows move together, so the cached order stays valid and only the step column is
    // repainted; an empty column emits nothing.
    m_rowStepsStale = true;
    if (!m_steps.isEmpty())
        emit dataChanged(index(0, StepColumn), index(int(m_steps.size()) - 1, StepColumn));
}

tStaffel::Remembered tStaffel::beginStepChange()
{
    // Must come before m_steps changes. Each persistent index is tied to the record it shows under
    // the current order, with its column, so endStepChange can find the record again. Invalid
    // indexes become -1.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Remembered remembered;
    remembered.indexes = persistentIndexList();
    if (remembered.indexes.isEmpty())
        return remembered;
    ensureOrder();
    for (const QModelIndex& index : std::as_const(remembered.indexes)) {
        remembered.records.append(index.isValid() ? m_order.at(index.row()) : -1);
        remembered.columns.append(index.column());
    }
    return remembered;
}

void tStaffel::endStepChange(const Remembered& remembered)
{
    // The order is rebuilt and each remembered record gets its new position in the same column; Qt
    // wants this before layoutChanged.
    m_orderValid = false;
    if (!remembered.indexes.isEmpty()) {
        ensureOrder();
        QModelIndexList moved;
        moved.reserve(remembered.indexes.size());
        for (int i = 0; i < remembered.indexes.size(); ++i) {
            const int record = remembered.records.at(i);
            moved.append(record < 0 ? QModelIndex() : index(m_position.at(record), remembered.columns.at(i)));
        }
        changePersistentIndexList(remembered.indexes, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// --- displayed order

void tStaffel::ensureOrder() const
{
    if (m_orderValid && m_order.size() == m_steps.size())
        return;
    // A stable sort keeps partners in record order: steps [2, 1, 2] give m_order [1, 0, 2] and
    // m_position [1, 0, 2].
    m_order.resize(m_steps.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    const int* steps = m_steps.constData();
    std::stable_sort(m_order.begin(), m_order.end(), [steps](int a, int b) { return steps[a] < steps[b]; });
    m_position.resize(m_steps.size());
    for (int p = 0; p < m_order.size(); ++p)
        m_position[m_order[p]] = p;
    m_orderValid = true;
}

int tStaffel::positionOf(int record) const
{
    if (m_orderValid && m_position.size() == m_steps.size())
        return m_position.at(record);
    // Without the order at hand, counting is cheaper than sorting.
    const int step = m_steps.at(record);
    const int* steps = m_steps.constData();
    const int count = int(m_steps.size());
    // Counts the rows sorting before this one, lower step or same step and lower record: with
    // steps [2, 1, 2], record 2 counts records 1 and 0, position 2.
    int position = 0;
    for (int r = 0; r < count; ++r)
        position += int(steps[r] < step) | (int(steps[r] == step) & int(r < record));
    return position;
}

int tStaffel::recordAt(int position) const
{
    ensureOrder();
    return m_order.at(position);
}

int tStaffel::insertPosition(int step) const
{
    const int* steps = m_steps.constData();
    const int count = int(m_steps.size());
    int position = 0;
    for (int r = 0; r < count; ++r)
        position += int(steps[r] <= step);
    return position;
}

bool tStaffel::partnerAtPosition(int position) const
{
    // Partners stand side by side in the sorted order, so the two neighbours are enough.
    ensureOrder();
    const int step = m_steps[m_order[position]];
    return (position > 0 && m_steps[m_order[position - 1]] == step)
        || (position + 1 < m_order.size() && m_steps[m_order[position + 1]] == step);
}

// --- focus and selection

int tStaffel::focusedRecord() const
{
    const QModelIndex current = m_selection->currentIndex();
    return current.isValid() ? recordAt(current.row()) : -1;
}

QList<int> tStaffel::selectedRecords() const
{
    // Marking positions first counts overlapping ranges once and clamps them to the rows; walking
    // the marks yields records top to bottom, leaving out rows flags() makes unselectable.
    QVector<bool> marked(m_steps.size(), false);
    for (const QItemSelectionRange& range : m_selection->selection()) {
        for (int p = std::max(range.top(), 0); p <= range.bottom() && p < marked.size(); ++p)
            marked[p] = true;
    }
    QList<int> records;
    for (int p = 0; p < marked.size(); ++p) {
        if (marked[p] && (flags(index(p, 0)) & Qt::ItemIsSelectable))
            records.append(recordAt(p));
    }
    return records;
}

void tStaffel::focusRecord(int record)
{
    const QModelIndex cell = index(positionOf(record), StepColumn);
    // The record's whole row becomes current and the only selection.
    m_selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void tStaffel::selectRecords(const QList<int>& records)
{
    QItemSelection selection;
    for (int record : records) {
        const int p = positionOf(record);
        // Each record spans every column; the earlier selection is dropped, and the current index
        // stays.
        selection.select(index(p, 0), index(p, ColumnCount - 1));
    }
    m_selection->select(selection, QItemSelectionModel::ClearAndSelect);
}

void tStaffel::removeFocus()
{
    m_selection->clearSelection();
    m_selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

// --- item model

int tStaffel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

int tStaffel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant tStaffel::data(const QModelIndex& index, int role) const
{
    // View rows are positions; record() refreshes the step before it is read.
    if (!index.isValid() || index.row() >= m_steps.size())
        return {};
    const SequenceStep& row = record(recordAt(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::EditRole:
        switch (index.column()) {
        case StepColumn: return row.step;
        case NColumn: return row.n;
        case BoltColumn: return row.bolt;
        case OperationColumn: return int(row.operation);
        case StageColumn: return row.stage;
        default: return row.description;
        }
    case Qt::TextAlignmentRole:
        return index.column() == StepColumn || index.column() == NColumn ? QVariant(Qt::AlignCenter) : QVariant();
    // These roles answer for whatever column is asked; RecordRole gives the record behind the
    // displayed row.
    case StageRole:
        return row.stage;
    case BoltRole:
        return row.bolt;
    case RecordRole:
        return recordAt(index.row());
    default:
        return {};
    }
}

QVariant tStaffel::text(const SequenceStep& row, int column) const
{
    // The editor answers for bolts and operations; what it throws is reported with the
    // code of the column and the cell stays empty.
    const SequenceHost& host = m_owner.host();
    switch (column) {
    case StepColumn:
        return row.step;
    // With a bolt record the host's current list number shows, otherwise the number loaded with
    // the row, and nothing for 0.
    case NColumn:
        try {
            if (host.boltName(row.bolt))
                return host.BoltNumber(row.bolt);
            return row.n != 0 ? QVariant(row.n) : QVariant();
        } catch (...) {
            m_owner.reportDisplayFailure(tTighteningFrame::FailedNumber);
            return {};
        }
    case BoltColumn:
        try {
            // Without a record the bolt id shows as text.
            return host.boltName(row.bolt).value_or(QString::number(row.bolt));
        } catch (...) {
            m_owner.reportDisplayFailure(tTighteningFrame::FailedBoltLabel);
            return {};
        }
    case OperationColumn:
        try {
            return host.OperationText(row.operation);
        } catch (...) {
            m_owner.reportDisplayFailure(tTighteningFrame::FailedOperationText);
            return {};
        }
    case StageColumn:
        return row.stage;
    default:
        return m_owner.decodeDescription(row.description);
    }
}

QVariant tStaffel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return {}; // the row indicator carries no text
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NColumn: return _("N");
    case BoltColumn: return _("Task seq.");
    case OperationColumn: return _("Operation");
    default: return QString();
    }
}

Qt::ItemFlags tStaffel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    try {
        // Rows sharing their step with a neighbour are not selectable, so selectedRecords and the
        // commands built on it act on single steps only. If the check throws, the row stays
        // selectable.
        if (partnerAtPosition(index.row()))
            return Qt::ItemIsEnabled;
    } catch (...) {
        m_owner.reportDisplayFailure(tTighteningFrame::FailedSelectable);
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
