// RowSet: changing rows (edit, insert, post, cancel, delete) and suspending the views.
#include "firebird/RowSet.h"

#include "firebird/FbError.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

// ------------------------------------------------------------------ changing

void RowSet::requireBrowse(const char* what) const
{
    // Only checks that the set is open: Browse, Edit and Insert all pass. `what` names the refused
    // operation in the error text.
    if (!isOpen())
        throw FbError(QStringLiteral("%1: %2 needs an open data set").arg(m_name, QLatin1String(what)));
}

// The open check runs first, so a closed set is reported as closed, not as read-only. A set is
// read-only while its table declaration has no name.
void RowSet::requireEditable(const char* what) const
{
    requireBrowse(what);
    if (isReadOnly())
        throw FbError(QStringLiteral("%1: the data set is read-only (%2)").arg(m_name, QLatin1String(what)));
}

void RowSet::run(Event event)
{
    // Because the hooks are copied first, a rule that calls on() for this event adds to the member
    // list without disturbing this loop; the new rule runs from the next time on. A rule that
    // throws leaves the later rules unrun, and the exception reaches the caller.
    const QList<Hook> hooks = m_hooks[int(event)]; // a rule may add rules
    for (const Hook& hook : hooks)
        hook(*this);
}

void RowSet::edit()
{
    requireEditable("edit");
    // A second edit() during a pending change keeps the first snapshot, so cancel() and the
    // update's where clause still see the row as it was stored.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_current < 0)
        throw FbError(QStringLiteral("%1: no current row to edit").arg(m_name));
    m_oldValues = m_rows.at(m_current).values;
    m_modified = false;
    m_state = State::Edit;
}

void RowSet::startNewRow(int position)
{
    // BeforeInsert runs before anything changes, so a rule that throws leaves the rows and the
    // state untouched. The new row gets a fresh bookmark and one invalid value per column.
    run(Event::BeforeInsert);
    Row row;
    row.id = m_nextId++;
    row.values.resize(m_columns.size());
    // The generator is asked before the row is inserted, so the views already see the key value
    // when they are told of the new row.
    if (!m_table.generator.isEmpty()) {
        const int keyColumn = columnOrThrow(m_table.generatorColumn);
        // The generator's name is a fixed word of the declaration, never a person's value.
        FbStatement gen(transaction(), QStringLiteral("select gen_id(%1, 1) from RDB$DATABASE").arg(m_table.generator));
        gen.execute();
        if (gen.fetch())
            row.values[keyColumn] = QVariant(int(gen.int64(0)));
    }
    if (viewsFollow())
        emit rowsAboutToBeInserted(position, position);
    m_rows.insert(position, row);
    m_newRow = position;
    m_oldValues.clear();
    m_modified = false;
    m_state = State::Insert;
    m_eof = false;
    m_current = position;
    if (viewsFollow()) {
        emit rowsInserted(position, position);
        emit currentChanged(position);
    }
    run(Event::AfterInsert);
}

// A pending change is settled first. The new row takes the current row's index and pushes that row
// down by one; on a set with no current row (-1) it goes to index 0.
void RowSet::insert()
{
    requireEditable("insert");
    checkBrowseMode();
    startNewRow(m_current < 0 ? 0 : m_current);
}

void RowSet::append()
{
    requireEditable("append");
    checkBrowseMode();
    // Every remaining row is read first, so rowCount() is the real end of the result and the
    // appended row does not end up among rows read later.
    fetchAll();
    startNewRow(rowCount());
}

void RowSet::setValue(const QString& column, const QVariant& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw FbError(QStringLiteral("%1: not in edit or insert mode").arg(m_name));
    const int i = columnOrThrow(column);
    m_rows[m_current].values[i] = value;
    m_modified = true;
    if (viewsFollow())
        emit rowChanged(m_current);

}

QVariant RowSet::oldValue(const QString& column) const
{
    // For an unknown column, i is -1. In Edit mode the answer is invalid; in Browse mode valueAt()
    // decides.
    const int i = columnIndex(column);
    if (m_state == State::Edit)
        return i >= 0 && i < m_oldValues.size() ? m_oldValues.at(i) : QVariant();
    if (m_state == State::Insert)
        return {};
    return valueAt(m_current, i);
}

// Columns missing from the select are skipped, names are upper-cased and case-insensitive
// duplicates are dropped. For example, updatable {part, Part, Qty, Xyz} over select columns PART,
// QTY gives {PART, QTY}.
QStringList RowSet::writableColumns() const
{
    QStringList cols;
    const QStringList wanted = m_table.updatableColumns.isEmpty() ? m_columns : m_table.updatableColumns;
    for (const QString& c : wanted)
        if (columnIndex(c) >= 0 && !cols.contains(c, Qt::CaseInsensitive))
            cols.append(c.toUpper());
    return cols;
}

void RowSet::writeInsert()
{
    // Key columns come first, then the writable columns not yet listed. Keys {PART} with writable
    // {PART, QTY} give "insert into T (PART,QTY) values (?,?)", and both values are bound from the
    // current row in that order.
    QStringList cols;
    for (const QString& k : m_table.keyColumns)
        if (columnIndex(k) >= 0)
            cols.append(k.toUpper());
    for (const QString& c : writableColumns())
        if (!cols.contains(c, Qt::CaseInsensitive))
            cols.append(c);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks.append(QStringLiteral("?"));
    FbStatement st(transaction(), QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(m_table.name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (int i = 0; i < cols.size(); ++i)
        st.setValue(i, valueAt(m_current, columnIndex(cols.at(i))));
    st.execute();
}

void RowSet::writeUpdate()
{
    // With nothing writable, no statement is sent. The values for the set list are bound first and
    // the old key values after them, matching the order of the '?' marks. This way a key changed
    // by the edit still finds the stored row.
    const QStringList cols = writableColumns();
    if (cols.isEmpty())
        return;
    QStringList sets;
    for (const QString& c : cols)
        sets.append(c + QStringLiteral(" = ?"));
    QStringList where;
    for (const QString& k : m_table.keyColumns)
        where.append(k.toUpper() + QStringLiteral(" = ?"));
    FbStatement st(transaction(), QStringLiteral("update %1 set %2 where %3")
                                      .arg(m_table.name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and "))));
    int p = 0;
    for (const QString& c : cols)
        st.setValue(p++, valueAt(m_current, columnIndex(c)));
    for (const QString& k : m_table.keyColumns)
        st.setValue(p++, m_oldValues.value(columnOrThrow(k)));
    st.execute();
}

void RowSet::writeDelete()
{
    QStringList where;
    for (const QString& k : m_table.keyColumns)
        where.append(k.toUpper() + QStringLiteral(" = ?"));
    // The current values are used as keys: remove() reverts any pending edit before calling this,
    // so they equal the stored ones.
    FbStatement st(transaction(), QStringLiteral("delete from %1 where %2").arg(m_table.name, where.join(QStringLiteral(" and "))));
    int p = 0;
    for (const QString& k : m_table.keyColumns)
        st.setValue(p++, valueAt(m_current, columnOrThrow(k)));
    st.execute();
}

void RowSet::post()
{
    // Outside Edit or Insert this does nothing. If BeforePost or the write throws, the state stays
    // Edit or Insert, so the change can still be cancelled or posted again.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    run(Event::BeforePost);
    // The cursor must not see the rows this statement writes: read the rest first.
    fetchAll();
    if (m_state == State::Insert)
        writeInsert();
    else
        writeUpdate();
    m_state = State::Browse;
    m_newRow = -1;
    m_modified = false;
    m_oldValues.clear();
    if (viewsFollow())
        emit rowChanged(m_current);
    run(Event::AfterPost);
}

void RowSet::cancel()
{
    if (m_state == State::Edit) {
        m_rows[m_current].values = m_oldValues;
        m_state = State::Browse;
        m_modified = false;
        m_oldValues.clear();
        if (viewsFollow())
            emit rowChanged(m_current);

    } else if (m_state == State::Insert) {
        // The pending row is removed, and the row that took its place becomes current, or the last
        // row if none did. For example, a new row at index 4 of 5 leaves 4 rows and qMin(4, 3) = 3
        // becomes current; if no rows are left, current becomes -1.
        const int row = m_newRow;
        m_state = State::Browse;
        m_modified = false;
        m_newRow = -1;
        if (viewsFollow())
            emit rowsAboutToBeRemoved(row, row);
        m_rows.removeAt(row);
        if (viewsFollow())
            emit rowsRemoved(row, row);

        m_eof = m_rows.isEmpty();
        const int now = qMin(row, int(m_rows.size()) - 1);
        m_current = -2; // force the signal
        setCurrent(now);
    }
}

// A change in which nothing was set is dropped rather than written, so leaving an untouched new
// row removes it.
void RowSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void RowSet::remove()
{
    requireEditable("delete");
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // The edit is reverted before the delete, so the where clause uses the stored key values. The
    // row leaves memory only after the delete statement has succeeded.
    if (m_state == State::Edit)
        cancel();
    if (m_current < 0)
        throw FbError(QStringLiteral("%1: no current row to delete").arg(m_name));
    run(Event::BeforeDelete);
    fetchAll();
    writeDelete();
    const int row = m_current;
    if (viewsFollow())
        emit rowsAboutToBeRemoved(row, row);
    m_rows.removeAt(row);
    if (viewsFollow())
        emit rowsRemoved(row, row);

    m_eof = m_rows.isEmpty();
    m_current = -2;
    setCurrent(qMin(row, int(m_rows.size()) - 1));
    run(Event::AfterDelete);
}

// ------------------------------------------------------------------ views

void RowSet::disableControls()
{
    // The calls nest: only the first one announces the reset, and the later ones only count.
    if (m_disabled++ == 0)
        emit rowsAboutToBeReset();
}

void RowSet::enableControls()
{
    // An enableControls() without a matching disableControls() is ignored, so the counter never
    // goes below zero.
    if (viewsFollow())
        return;
    if (--m_disabled == 0) {
        emit rowsReset();
        emit currentChanged(m_current);
    }
}
