/*
 * A two-level Qt item model of a job's operations. Each top-level row is an OperationRow with its
 * number, name, check flag and six torque and angle values, and it has one detail child whose
 * internal id is its row plus one. Beside the rows, the model keeps m_names (announced by
 * namesChanged), the focused row, and a row whose name is being typed. The add and delete commands
 * write m_targetValues before the rows change, so a database error leaves the list as it was.
 * Edits arrive through setData, which reports refusals by entryRefused and does not throw.
 */
#include "jobeditor/OperationList.h"

#include "jobeditor/JobChecks.h"

#include "base/NumberEntry.h"
#include "base/Translation.h"
#include "datasource/DataController.h"
#include "firebird/FbError.h"
#include "firebird/RowSet.h"
#include "jobeditor/JobError.h"
#include "sequence/OperationNumber.h"
#include "station/TextEntry.h"
#include "station/FreeOperationNumbers.h"

namespace {
// The internal id of top-level indexes; detail ids are row + 1, so they are never 0.
constexpr quintptr topLevel = 0;

// The entry of `name`: the first one spelled exactly so, else the first one equal to it
// without regard to letter case; -1 when none. Two operations whose names differ only in
// letter case each keep their own entry.
int indexOfName(const QStringList& names, const QString& name)
{
    const int exact = int(names.indexOf(name));
    if (exact >= 0)
        return exact;
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
} // namespace

OperationList::OperationList(QObject* parent) : QAbstractItemModel(parent) {}

OperationList::~OperationList() = default;

// This is a linear search, and with duplicate numbers the first row wins.
int OperationList::rowOfNumber(int number) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows[i]->number == number)
            return i;
    }
    return -1;
}

OperationRow& OperationList::appendRow(int number, const QString& name)
{
    const int at = count();
    beginInsertRows(QModelIndex(), at, at);
    auto row = std::make_unique<OperationRow>();
    row->number = number;
    row->name = name;
    OperationRow& added = *row;
    // Rows are held by unique_ptr, so the reference `added` stays valid when m_rows grows; the
    // connection below relies on it.
    m_rows.push_back(std::move(row));
    endInsertRows();
    // A tool row added or removed changes the height of the operation's detail row.
    connect(&added.tools(), &DataController::recordsChanged, this, [this, &added] {
        // The row's position is looked up on each signal, since removing earlier rows shifts it.
        for (int i = 0; i < count(); ++i) {
            if (m_rows[i].get() == &added) {
                const QModelIndex detail = detailIndex(i);
                emit dataChanged(detail, detail);
            }
        }
    });
    return added;
}

void OperationList::removeRow(int index)
{
    if (index < 0 || index >= count())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.erase(m_rows.begin() + index);
    endRemoveRows();
    // An edit in progress on the removed row is dropped, so OperationText no longer returns its
    // typed text.
    if (m_editedRow == index)
        m_editedRow = -1;
    // If focus now lies past the end, it moves to the last row, or -1 when the list is empty.
    // Focus after the removed row shifts up by one. Focus on the removed row itself keeps its
    // index, which now holds the next row.
    if (m_focused >= count())
        setFocusedRow(count() - 1);
    else if (m_focused > index)
        setFocusedRow(m_focused - 1);
}

void OperationList::clear()
{
    beginResetModel();
    m_rows.clear();
    m_focused = -1;
    m_editedRow = -1;
    endResetModel();
    // This is emitted even when focus was already -1, unlike in setFocusedRow.
    emit focusedRowChanged(-1);
}

void OperationList::setFocusedRow(int row)
{
    // Any row outside 0..count-1 becomes -1 (no focus), and nothing is emitted when the focus is
    // unchanged.
    if (row < -1 || row >= count())
        row = -1;
    if (m_focused == row)
        return;
    m_focused = row;
    emit focusedRowChanged(row);
}

void OperationList::setExpanded(int row, bool expanded)
{
    if (row < 0 || row >= count() || m_rows[row]->expanded == expanded)
        return;
    m_rows[row]->expanded = expanded;
    emit expansionChanged(row, expanded);
}

void OperationList::collapseAll()
{
    for (int i = 0; i < count(); ++i)
        setExpanded(i, false);
}

QModelIndex OperationList::detailIndex(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // Row 0's detail gets id 1, which parent() turns back into row 0.
    return createIndex(0, 0, quintptr(row + 1));
}

bool OperationList::isDetail(const QModelIndex& index)
{
    return index.isValid() && index.internalId() != topLevel;
}

// ------------------------------------------------------------------ names

void OperationList::UpdateOperationName(const QString& newName, const QString& oldName)
{
    // An empty or unknown old name adds the new name rather than replacing an entry.
    const int at = oldName.isEmpty() ? -1 : indexOfName(m_names, oldName);
    if (at >= 0)
        m_names[at] = newName;
    else
        m_names.append(newName);
    emit namesChanged();
}

void OperationList::removeName(const QString& name)
{
    const int at = indexOfName(m_names, name);
    if (at >= 0)
        m_names.removeAt(at);
}

QString OperationList::OperationText(int operation) const
{
    if (operation <= 0)
        return QString();
    const int row = rowOfNumber(operation);
    if (row < 0)
        return QString();
    // While a row's name is being typed, callers see the typed text before renameOperation commits
    // it.
    if (row == m_editedRow)
        return m_editedText;
    return m_rows[row]->name;
}

int OperationList::FindOperationByName(const QString& name) const
{
    for (const auto& row : m_rows) {
        // The stored name is trimmed but `name` is not, and the comparison is case-sensitive; the
        // first match wins, and 0 means no operation has that name.
        if (row->name.trimmed() == name)
            return row->number;
    }
    return 0;
}

void OperationList::setEditedName(int row, const QString& text)
{
    m_editedRow = row;
    m_editedText = text;
}

// ------------------------------------------------------------------ commands

int OperationList::unusedNumber() const
{
    // The numbers in use are those of the rows plus any that m_stepOperations reports, when it is
    // set.
    QSet<int> inUse = m_stepOperations ? m_stepOperations() : QSet<int>();
    for (const auto& row : m_rows)
        inUse.insert(row->number);
    const int number = FreeOperationNumbers::lowestUnused(inUse);
    if (number == 0)
        throw JobError(_("No operation number is free: every number from 1 to 32767 is used."));
    return number;
}

int OperationList::newOperation()
{
    const int position = count();
    const QString name = _("Operation ") + QString::number(position + 1);
    if (!m_targetValues || !m_targetValues->isOpen())
        throw JobError(QStringLiteral("CustomDataSource Error!"));
    // The new stored row's VAR1 supplies the number; a value above OperationNumber::maximum is
    // replaced by the lowest unused number and written back before posting.
    m_targetValues->append();
    int number = 0;
    try {
        int drawn = m_targetValues->value(QStringLiteral("VAR1")).toInt();
        if (drawn > OperationNumber::maximum) {
            drawn = unusedNumber();
            m_targetValues->setValue(QStringLiteral("VAR1"), drawn);
        }
        number = OperationNumber::checked(drawn);
        m_targetValues->setValue(QStringLiteral("VORSCHRIFT"), 0);
        m_targetValues->post();
    } catch (const OperationNumberError& error) {
        m_targetValues->cancel();
        throw JobError(error.text());
    } catch (...) {
        // Any other failure cancels only while the row set is still inserting, because post may
        // already have run.
        if (m_targetValues->state() == RowSet::State::Insert)
            m_targetValues->cancel();
        throw;
    }

    OperationRow& row = appendRow(number, name);
    setFocusedRow(position);
    // Only the new operation is left expanded.
    for (int i = 0; i < count(); ++i)
        setExpanded(i, i == position);
    if (!row.tools().source())
        throw JobError(QStringLiteral("CustomDataSource Error!"));
    // The first tool row is created with 1 as its first value; the loosen row added by addRework
    // uses 2.
    row.focusedTool = row.appendToolRow(1, QVariant(), QVariant(), 0, 0);
    UpdateOperationName(name, QString());
    return position;
}

OperationList::DeleteCheck OperationList::checkDeleteOperation()
{
    DeleteCheck check;
    if (m_focused < 0)
        return check;
    OperationRow& op = *m_rows[m_focused];
    const int tools = op.toolCount();
    // With a single tool row, that row is taken as the focused one whatever was focused.
    if (tools == 1)
        op.focusedTool = 0;
    if (op.focusedTool < 0 || op.focusedTool >= tools)
        return check;
    check.row = m_focused;
    check.toolRow = op.focusedTool;
    // With two or more tool rows, only tool row 1 may be deleted, and any other focused row is
    // refused; deleteOperation acts only on a check that carries a question, so a refusal is never
    // carried out.
    if (tools < 2)
        check.question = _("delete tool and operation?");
    else if (op.focusedTool != 1)
        check.refusal = _("First delete loosen operation!");
    else
        check.question = _("delete loosen operation?");
    return check;
}

void OperationList::deleteOperation(const DeleteCheck& check)
{
    // The row and tool row are checked again, since the list may have changed after
    // checkDeleteOperation.
    if (check.row < 0 || check.row >= count() || check.question.isEmpty())
        return;
    OperationRow& op = *m_rows[check.row];
    if (check.toolRow < 0 || check.toolRow >= op.toolCount())
        return;
    if (op.toolCount() == 1) {
        // The operation goes with its last tool row: first its stored row, so that a
        // database error leaves the operation as it was. The row of an operation that
        // other jobs use stays for them.
        const int number = op.number;
        const QString name = op.name;
        // The stored row is removed only when no other job shares the number and locate finds it;
        // otherwise the operation is removed from the list alone.
        if (!m_shared.contains(number) && m_targetValues && m_targetValues->isOpen()
            && m_targetValues->locate(QStringLiteral("VAR1"), number))
            m_targetValues->remove();
        op.removeToolRow(check.toolRow);
        removeRow(check.row);
        removeName(name);
        emit operationRemoved(number);
        emit namesChanged();
    } else {
        op.removeToolRow(check.toolRow);
        // Focus moves to the last remaining tool row.
        op.focusedTool = op.toolCount() - 1;
    }
    // This refocuses the last row when the removal left no focus.
    if (m_focused < 0 && count() > 0)
        setFocusedRow(count() - 1);
}

QString OperationList::addRework()
{
    if (m_focused < 0)
        return QString();
    OperationRow& op = *m_rows[m_focused];
    if (op.toolCount() == 0)
        return QStringLiteral("Define first tightening operation!");
    // At most two tool rows exist: the tightening row and one loosen row.
    if (op.toolCount() >= 2)
        return QStringLiteral("Loosen operation already exists!");
    // The loosen row gets 2 as its first value and empty others.
    op.focusedTool = op.appendToolRow(2, QVariant(), QVariant(), QVariant(), QVariant());
    setExpanded(m_focused, true);
    return QString();
}

QString OperationList::renameOperation(int row, const QString& text)
{
    if (row < 0 || row >= count())
        return QString();
    // The result is the refusal text, or empty on success; names are stored trimmed.
    const QString newName = text.trimmed();
    if (newName.isEmpty())
        return _("invalid operation name");
    const QString problem = TextEntry::problem(newName, TextEntry::operationNameLength, m_codec, _("Operation"));
    if (!problem.isEmpty())
        return problem;
    // Duplicates are compared against the trimmed names of the other rows, with letter case
    // counting.
    for (int i = 0; i < count(); ++i) {
        if (i != row && m_rows[i]->name.trimmed() == newName)
            return QStringLiteral("miltiple definition");
    }
    OperationRow& op = *m_rows[row];
    const QString oldName = op.name;
    op.name = newName;
    // Committing the rename ends the typed edit, so OperationText returns the stored name again.
    if (m_editedRow == row)
        m_editedRow = -1;
    const QModelIndex cell = index(row, NameColumn);
    emit dataChanged(cell, cell);
    emit operationRenamed(op.number);
    UpdateOperationName(newName, oldName);
    return QString();
}

// ------------------------------------------------------------------ item model

QModelIndex OperationList::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return row >= 0 && row < count() ? createIndex(row, column, topLevel) : QModelIndex();
    // Details have no children, and each top-level row has exactly one detail, at row 0.
    if (isDetail(parent) || row != 0 || parent.row() >= count())
        return {};
    return createIndex(0, column, quintptr(parent.row() + 1));
}

QModelIndex OperationList::parent(const QModelIndex& child) const
{
    if (!isDetail(child))
        return {};
    // A detail's parent is column 0 of row id - 1.
    return createIndex(int(child.internalId() - 1), 0, topLevel);
}

int OperationList::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return count();
    // Only column 0 of a top-level row reports its single detail child.
    return !isDetail(parent) && parent.column() == 0 ? 1 : 0;
}

int OperationList::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

QVariant OperationList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || isDetail(index) || index.row() >= count())
        return {};
    const OperationRow& op = *m_rows[index.row()];
    if (role == Qt::CheckStateRole && index.column() == CheckColumn)
        return op.check != 0 ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == ButtonColumn)
        return _("take a stored operation");
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // The six value columns show NumberEntry::shown text for both display and edit roles.
    if (const double* value = targetOf(op, index.column()))
        return NumberEntry::shown(*value); // the cell's editor starts with this text too
    switch (index.column()) {
    case ButtonColumn: return role == Qt::DisplayRole ? QStringLiteral("...") : QVariant();
    case NameColumn: return op.name;
    case CheckColumn: return QVariant();
    case NumberColumn: return op.number;
    default: return {};
    }
}

bool OperationList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || isDetail(index) || index.row() >= count())
        return false;
    OperationRow& op = *m_rows[index.row()];
    if (index.column() == CheckColumn && role == Qt::CheckStateRole) {
        // Any check value other than Qt::Checked stores 0.
        op.check = value.toInt() == Qt::Checked ? 1 : 0;
        emit dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    if (index.column() == NameColumn) {
        const QString refusal = renameOperation(index.row(), value.toString());
        if (!refusal.isEmpty()) {
            emit entryRefused(refusal);
            return false;
        }
        return true;
    }
    double* target = const_cast<double*>(targetOf(op, index.column()));
    if (!target)
        return false;
    // The text is read with two decimals and named by the column header; if the reading fails, the
    // refusal is emitted and the stored value stays as it was.
    const NumberEntry::Reading typed = NumberEntry::read(value.toString(), targetField(index.column()));
    if (!typed.ok) {
        emit entryRefused(typed.refusal);
        return false;
    }
    *target = typed.value; // empty is 0
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags OperationList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Detail rows are enabled but neither selectable nor editable.
    if (isDetail(index))
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    switch (index.column()) {
    case NameColumn:
    case TMinColumn:
    case TColumn:
    case TMaxColumn:
    case AMinColumn:
    case AColumn:
    case AMaxColumn:
        f |= Qt::ItemIsEditable;
        break;
    case CheckColumn:
        f |= Qt::ItemIsUserCheckable;
        break;
    default:
        break;
    }
    return f;
}

const double* OperationList::targetOf(const OperationRow& op, int column)
{
    switch (column) {
    case TMinColumn: return &op.tMin;
    case TColumn: return &op.t;
    case TMaxColumn: return &op.tMax;
    case AMinColumn: return &op.aMin;
    case AColumn: return &op.a;
    case AMaxColumn: return &op.aMax;
    default: return nullptr;
    }
}

NumberEntry::Field OperationList::targetField(int column) const
{
    // Targets and limits are kept in hundredths, as they are read.
    return NumberEntry::decimalField(headerData(column, Qt::Horizontal).toString(), 2);
}

QVariant OperationList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::ToolTipRole) {
        switch (section) {
        case TMinColumn: return _("lower torque limit in Nm (0: none)");
        case TColumn: return _("torque in Nm");
        case TMaxColumn: return _("upper torque limit in Nm (0: none)");
        case AMinColumn: return _("lower angle limit in degrees (0: none)");
        case AColumn: return _("angle in degrees");
        case AMaxColumn: return _("upper angle limit in degrees (0: none)");
        default: return {};
        }
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return JobChecks::caption(section);
}

