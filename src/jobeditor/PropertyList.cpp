/*
 * A two-column model of titled property values, one row per property. Every value passes through
 * shown() on its way in, so the text "(null)" is held as empty. Edits from the view run setData →
 * enter. There an optional rule may rewrite the text or refuse it; a refusal is announced by
 * entryRefused, and an accepted value goes through setValue. setValue signals only a real change.
 * setRows replaces everything with a model reset.
 */
#include "jobeditor/PropertyList.h"

#include "base/NumberEntry.h"
#include "base/ProgramSettings.h"
#include "base/Translation.h"

PropertyList::PropertyList(QObject* parent) : QAbstractTableModel(parent) {}

void PropertyList::setRows(const QList<Row>& rows)
{
    beginResetModel();
    m_rows = rows;
    for (Row& row : m_rows)
        row.value = shown(row.value);
    endResetModel();
}

// A linear search that answers the first row whose title matches exactly, or -1.
int PropertyList::rowOf(const QString& title) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).title == title)
            return i;
    }
    return -1;
}

QString PropertyList::shown(const QString& value)
{
    // Only the exact, case-sensitive text "(null)" is turned into empty.
    return value == QLatin1String("(null)") ? QString() : value;
}

void PropertyList::setValue(int row, const QString& value)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QString text = shown(value);
    // When nothing changed, no signal is sent, so clearValues signals only the rows that had text.
    if (m_rows[row].value == text)
        return;
    m_rows[row].value = text;
    emit dataChanged(index(row, ValueColumn), index(row, ValueColumn));
}

void PropertyList::setEditable(int row, bool editable)
{
    if (row < 0 || row >= m_rows.size() || m_rows[row].editable == editable)
        return;
    m_rows[row].editable = editable;
    // Both columns are signalled: the title's background and the value's edit flag both depend on
    // `editable`.
    emit dataChanged(index(row, PropertyColumn), index(row, ValueColumn));
}

void PropertyList::clearValues()
{
    for (int row = 0; row < m_rows.size(); ++row)
        setValue(row, QString());
}

bool PropertyList::enter(int row, const QString& text)
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).editable)
        return false;
    // Without a rule the trimmed text is taken; a rule gets the untrimmed text and decides the
    // stored value itself.
    Entry entry{text.trimmed(), QString()};
    if (m_rule)
        entry = m_rule(row, text);
    // A non-empty refusal rejects the entry, and the stored value stays as it was.
    if (!entry.refusal.isEmpty()) {
        emit entryRefused(entry.refusal);
        return false;
    }
    setValue(row, entry.value);
    return true;
}

int PropertyList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PropertyList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PropertyList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: // the whole text where the cell is too narrow
        if (index.column() == PropertyColumn)
            return row.title;
        // Numbers are shown (and edited) in the form of the program's language.
        if (row.type == PropertyInteger || row.type == PropertyFloat)
            return NumberEntry::shownText(row.value);
        return row.value;
    case Qt::BackgroundRole:
        // Only the title cell of a read-only row is tinted, and only once a valid colour has been
        // set.
        if (index.column() == PropertyColumn && !row.editable && m_readOnlyColour.isValid())
            return m_readOnlyColour;
        return {};
    case TypeRole:
        return row.type;
    case EditableRole:
        return row.editable;
    default:
        return {};
    }
}

bool PropertyList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only value-column edits in the edit role reach enter, which also refuses rows that are not
    // editable.
    if (!index.isValid() || role != Qt::EditRole || index.column() != ValueColumn)
        return false;
    return enter(index.row(), value.toString());
}

Qt::ItemFlags PropertyList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the value cell of an editable row can be edited; title cells never can.
    if (index.column() == ValueColumn && m_rows.at(index.row()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant PropertyList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == PropertyColumn ? _("Property") : _("Value");
}
