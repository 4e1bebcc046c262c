/*
 * Holds a snapshot of operation rows read from a row set and shows the rows that pass the filter
 * as a Qt tree, optionally nested under group rows. load copies each row into m_rows with its
 * values converted by column, then rebuild makes a new tree of Nodes: the shown rows are split by
 * each grouping column in turn, and each leaf refers back to m_rows by index. Every model index
 * carries a Node pointer as its internal pointer, so each rebuild happens between beginResetModel
 * and endResetModel to keep views from holding pointers into a freed tree. A filter change that
 * alters the shown rows, and any grouping change, rebuild the whole tree.
 */
#include "tools/OperationsOverviewModel.h"

#include "base/Translation.h"
#include "firebird/RowSet.h"

#include <algorithm>
#include <functional>
#include <map>

// A tree node: the root, a group row or a leaf. Children are owned by their parent, so replacing
// m_root frees the whole previous tree.
struct OperationsOverviewModel::Node
{
    Node* parent = nullptr;
    int dataRow = -1;      // a data row, or -1 for a group
    int groupColumn = -1;  // the column a group stands for
    QVariant key;
    // The node's position among its parent's children, used as the row of its model index; set
    // just before the node is pushed, so it equals its index in children.
    int rowInParent = 0;
    std::vector<std::unique_ptr<Node>> children;
    // Counts the data rows under a node through all nested levels: a leaf counts 1 and a group
    // without children 0. It is called for each group label, so its cost grows with the group's
    // size.
    int leafCount() const
    {
        if (dataRow >= 0)
            return 1;
        int n = 0;
        for (const auto& child : children)
            n += child->leafCount();
        return n;
    }
};

namespace {

// Columns as the data set names them, in the order of OperationsOverviewModel::Column.
const char* const kFields[] = {"ID", "NAME", "TOOL", "PRG", "T_MIN", "T", "T_MAX", "A_MIN", "A", "A_MAX",
                               "BIT", "PARAM", "SEQ"};

// TMin through AMax, in the order of the Column enum, are the six torque and angle values; load
// stores these as doubles.
bool isFloatColumn(int column)
{
    using M = OperationsOverviewModel;
    return column >= M::TMin && column <= M::AMax;
}

// Groups are ordered by their value: numbers as numbers, texts as texts, empty first.
bool keyLess(const QVariant& a, const QVariant& b)
{
    // A null key sorts before any non-null key, and two nulls are equal, so all empty values share
    // one group placed first.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    // Compared as numbers only when both convert and the first is not a string; load stores
    // strings only in Operation, so numeric columns put 9 before 10, where a text comparison would
    // put "10" first.
    if (okA && okB && a.typeId() != QMetaType::QString)
        return x < y;
    return a.toString() < b.toString();
}

// Lets std::map order the groups with keyLess.
struct KeyLess
{
    bool operator()(const QVariant& a, const QVariant& b) const { return keyLess(a, b); }
};

} // namespace

OperationsOverviewModel::OperationsOverviewModel(QObject* parent)
    : QAbstractItemModel(parent), m_root(std::make_unique<Node>())
{
}

OperationsOverviewModel::~OperationsOverviewModel() = default;

void OperationsOverviewModel::load(RowSet& tighten)
{
    beginResetModel();
    m_rows.clear();
    try {
        tighten.close();
        tighten.open();
        int columns[ColumnCount];
        // Column positions are looked up once by field name in the order of Column, so kFields
        // must keep that order.
        for (int c = 0; c < ColumnCount; ++c)
            columns[c] = tighten.columnIndex(QLatin1String(kFields[c]));
        tighten.fetchAll();
        for (int r = 0; r < tighten.rowCount(); ++r) {
            QVector<QVariant> row(ColumnCount);
            for (int c = 0; c < ColumnCount; ++c) {
                const QVariant v = tighten.valueAt(r, columns[c]);
                // A null value leaves the cell an invalid QVariant, which keyLess sorts first and
                // data returns as it is.
                if (v.isNull())
                    continue;
                if (c == Operation)
                    row[c] = v.toString();
                else if (isFloatColumn(c))
                    row[c] = v.toDouble();
                else
                    row[c] = v.toInt();
            }
            m_rows.append(row);
        }
    } catch (...) {
        rebuild();
        endResetModel();
        throw;
    }
    rebuild();
    endResetModel();
}

// A row out of range gives an invalid QVariant; column must be below ColumnCount.
QVariant OperationsOverviewModel::value(int dataRow, Column column) const
{
    if (dataRow < 0 || dataRow >= m_rows.size())
        return {};
    return m_rows.at(dataRow).at(column);
}

void OperationsOverviewModel::setFilter(int operationTypeFilter, bool focusedToolOnly, int focusedTool)
{
    // The shown rows are taken under the old filter before the members change, so that they can be
    // compared with those under the new one.
    const QList<int> before = shownDataRows();
    m_typeFilter = operationTypeFilter;
    m_toolOnly = focusedToolOnly;
    m_focusedTool = focusedTool;
    // The same operations shown as before (another tool without operations, the same
    // filter again): the tree stays as it is, its groups opened or closed as they were.
    if (shownDataRows() == before)
        return;
    applyFilter();
}

void OperationsOverviewModel::applyFilter()
{
    beginResetModel();
    rebuild();
    endResetModel();
}

// Both conditions apply in turn: a nonzero type filter drops other types, then, when limited to
// the focused tool, only that tool's rows remain. Example: filter 3, tool only, focused tool 5: a
// type 3 row of tool 2 is hidden. Null cells read as 0; dataRow must be a valid index.
bool OperationsOverviewModel::rowShown(int dataRow) const
{
    const QVector<QVariant>& row = m_rows.at(dataRow);
    if (m_typeFilter != 0 && row.at(Type).toInt() != m_typeFilter)
        return false;
    if (m_toolOnly)
        return row.at(Tool).toInt() == m_focusedTool;
    return true;
}

// The indices come in ascending order, so two lists are equal exactly when the same rows are
// shown.
QList<int> OperationsOverviewModel::shownDataRows() const
{
    QList<int> shown;
    for (int r = 0; r < m_rows.size(); ++r)
        if (rowShown(r))
            shown.append(r);
    return shown;
}

// Keeps each valid column once, in the order given, and drops Id and numbers out of range: {Tool,
// Id, Tool, Prg} becomes {Tool, Prg}.
void OperationsOverviewModel::setGrouping(const QList<int>& columns)
{
    QList<int> grouping;
    for (int c : columns)
        if (c > Id && c < ColumnCount && !grouping.contains(c))
            grouping.append(c);
    beginResetModel();
    m_grouping = grouping;
    rebuild();
    endResetModel();
}

// Id is always hidden and each grouped column in range as well; grouping {Tool} hides Id and Tool.
QList<bool> OperationsOverviewModel::hiddenColumnsForGrouping(const QList<int>& grouping)
{
    QList<bool> hidden(ColumnCount, false);
    hidden[Id] = true;
    for (int c : grouping)
        if (c >= 0 && c < ColumnCount)
            hidden[c] = true;
    return hidden;
}

void OperationsOverviewModel::rebuild()
{
    // Replacing the root frees every previous node; each call in this file happens between
    // beginResetModel and endResetModel.
    m_root = std::make_unique<Node>();
    const QList<int> shown = shownDataRows();
    // Recursively split the rows by the grouped columns, in their order.
    std::function<void(Node*, const QList<int>&, int)> fill = [&](Node* node, const QList<int>& rows, int level) {
        if (level >= m_grouping.size()) {
            for (int r : rows) {
                auto leaf = std::make_unique<Node>();
                leaf->parent = node;
                leaf->dataRow = r;
                leaf->rowInParent = int(node->children.size());
                node->children.push_back(std::move(leaf));
            }
            return;
        }
        const int column = m_grouping.at(level);
        // The map orders the groups by keyLess, and each group keeps its rows ascending because
        // they are appended in the order received.
        std::map<QVariant, QList<int>, KeyLess> groups;
        for (int r : rows)
            groups[m_rows.at(r).at(column)].append(r);
        for (const auto& [key, members] : groups) {
            auto group = std::make_unique<Node>();
            group->parent = node;
            group->groupColumn = column;
            group->key = key;
            // Taken before push_back; the recursive fill adds only to the group's own children, so
            // this remains the group's index in node->children.
            group->rowInParent = int(node->children.size());
            fill(group.get(), members, level + 1);
            node->children.push_back(std::move(group));
        }
    };
    fill(m_root.get(), shown, 0);
}

// An invalid index, or one from another model, stands for the root; any other index's internal
// pointer is the Node given to createIndex.
const OperationsOverviewModel::Node* OperationsOverviewModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return m_root.get();
    return static_cast<const Node*>(index.internalPointer());
}

// The root and group nodes both hold -1, so only a leaf index gives a data row.
int OperationsOverviewModel::dataRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    return nodeOf(index)->dataRow;
}

// A depth-first search through the whole tree, giving a column 0 index, or an invalid one when the
// row is filtered out; its cost grows with the number of nodes.
QModelIndex OperationsOverviewModel::indexOfDataRow(int dataRow) const
{
    std::function<QModelIndex(const Node*, const QModelIndex&)> find = [&](const Node* node, const QModelIndex& at) {
        for (const auto& child : node->children) {
            // An index is made for every child visited, because an index of a nested child needs
            // its parent's index.
            const QModelIndex childIndex = index(child->rowInParent, 0, at);
            if (child->dataRow == dataRow)
                return childIndex;
            if (child->dataRow < 0) {
                const QModelIndex found = find(child.get(), childIndex);
                if (found.isValid())
                    return found;
            }
        }
        return QModelIndex();
    };
    return find(m_root.get(), QModelIndex());
}

// Each column of a row points to the same Node; children exist only under column 0, as in
// rowCount.
QModelIndex OperationsOverviewModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (row < 0 || column < 0 || column >= ColumnCount || row >= int(node->children.size()))
        return {};
    if (parent.isValid() && parent.column() != 0)
        return {};
    return createIndex(row, column, node->children.at(size_t(row)).get());
}

// Top-level nodes have the root as parent, which the invalid index stands for; a parent index is
// always in column 0.
QModelIndex OperationsOverviewModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* node = nodeOf(child);
    const Node* parentNode = node->parent;
    if (!parentNode || parentNode == m_root.get())
        return {};
    return createIndex(parentNode->rowInParent, 0, const_cast<Node*>(parentNode));
}

int OperationsOverviewModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, so the tree is drawn in the first column.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int OperationsOverviewModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent);
    return ColumnCount;
}

// A group answers GroupRole true and shows text only in column 0: tool 5 with three rows beneath
// it, at any depth, shows "Tool: 5 (3)", and a null key leaves the value empty. A leaf answers
// GroupRole false and gives its stored cell for display and edit.
QVariant OperationsOverviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    const Node* node = nodeOf(index);
    if (node->dataRow < 0) {
        if (role == GroupRole)
            return true;
        if (role == Qt::DisplayRole && index.column() == 0) {
            const QString key = node->key.isNull() ? QString() : node->key.toString();
            return QStringLiteral("%1: %2 (%3)")
                .arg(headerData(node->groupColumn, Qt::Horizontal).toString(), key)
                .arg(node->leafCount());
        }
        return {};
    }
    if (role == GroupRole)
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_rows.at(node->dataRow).at(index.column());
    // Every column except Operation holds a number and is aligned right.
    if (role == Qt::TextAlignmentRole && index.column() != Operation)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant OperationsOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractItemModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole) {
        // The words of the job editor's operations grid for the same values.
        switch (section) {
        case TMin: return _("lower torque limit in Nm (0: none)");
        case Torque: return _("torque in Nm");
        case TMax: return _("upper torque limit in Nm (0: none)");
        case AMin: return _("lower angle limit in degrees (0: none)");
        case Angle: return _("angle in degrees");
        case AMax: return _("upper angle limit in degrees (0: none)");
        default: return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Id: return QStringLiteral("ID");
    case Operation: return _("Operation");
    case Tool: return _("Tool");
    case Prg: return _("Prg");
    case TMin: return _("T(-)");
    case Torque: return _("Torque");
    case TMax: return _("T(+)");
    case AMin: return _("A(-)");
    case Angle: return _("Angle");
    case AMax: return _("A(+)");
    case Socket: return _("Socket");
    case Check: return _("Check");
    case Type: return _("Type");
    default: return {};
    }
}

// Leaves are marked as never having children; groups and leaves are both enabled and selectable.
Qt::ItemFlags OperationsOverviewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (nodeOf(index)->dataRow >= 0)
        f |= Qt::ItemNeverHasChildren;
    return f;
}
