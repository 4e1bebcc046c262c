/*
 * Keeps a select's result in memory as rows of QVariant values, with a current row, navigation,
 * locate and bookmarks. Qt signals tell views about resets, inserts and current-row changes, but
 * only when viewsFollow() allows it. setSql turns named parameters into '?' and remembers their
 * names for binding at open. Rows are read from the cursor on demand, all at once, or as a first
 * batch followed by the rest on a later event-loop turn. An optional rest statement can continue
 * after a limited first piece, bound from the last row read. Closed statements can be kept
 * prepared for reuse, and m_openSerial makes deferred reads from an earlier open do nothing.
 */
#include "firebird/RowSet.h"

#include "firebird/FbError.h"
#include "firebird/FbRow.h"
#include "firebird/FbStatement.h"
#include "firebird/FbTransaction.h"

#include <QTimer>

#include <cstring>
#include <limits>

namespace {

bool isNameChar(QChar c)
{
    // Letters, digits, '_' and '$' form a parameter name.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The statement with every ":NAME" replaced by '?', and the names in their order. Quoted
// texts and comments are left alone.
QString rewriteParameters(const QString& sql, QStringList* names)
{
    // Worked example: "where A = :id and B = ':x' -- :y" becomes "where A = ? and B = ':x' -- :y",
    // with names ["ID"].
    QString out;
    out.reserve(sql.size());
    names->clear();
    const int n = int(sql.size());
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) { // doubled quote inside the text
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of the text, and j is capped at n.
            j = qMin(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            // Copies up to the newline but not including it; the newline is then copied as an
            // ordinary character.
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // An unclosed block comment runs to the end of the text.
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // Names are upper-cased, so setParam() and param() match regardless of case. A name
            // used twice appears twice, each with its own '?'.
            names->append(sql.mid(i + 1, j - i - 1).toUpper());
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Bool counts as a number, so sameValue() finds true equal to 1.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

RowSet::RowSet(TransactionSource transaction, const QString& name, QObject* parent)
    : QObject(parent), m_transaction(std::move(transaction)), m_name(name)
{
}

RowSet::~RowSet() = default;

void RowSet::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    m_sentSql = rewriteParameters(sql, &m_paramNames);
    // Values survive only for names still in the statement. New names start as invalid QVariants
    // and so bind as NULL.
    QHash<QString, QVariant> kept;
    for (const QString& p : std::as_const(m_paramNames))
        kept.insert(p, m_params.value(p));
    m_params = kept;
}

void RowSet::setRestSql(const QString& sql)
{
    close();
    m_restSql = sql;
    // An empty rest statement turns off reading in pieces in openReading().
    m_restSentSql = sql.isEmpty() ? QString() : rewriteParameters(sql, &m_restParamNames);
    if (sql.isEmpty())
        m_restParamNames.clear();
    // A kept rest statement is reused only while its text matches.
    if (m_restKept && m_restKept->sql() != m_restSentSql)
        m_restKept.reset();
}

void RowSet::setParam(const QString& name, const QVariant& value)
{
    // Only names of the main statement are accepted. A rest-statement name that is missing from
    // the main one cannot be set here.
    const QString key = name.toUpper();
    if (!m_paramNames.contains(key))
        throw FbError(QStringLiteral("%1: unknown parameter %2").arg(m_name, name));
    m_params.insert(key, value);
}

QVariant RowSet::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void RowSet::setTable(const RowSetTable& table)
{
    m_table = table;
}

void RowSet::open()
{
    // -1 means no limit. Without m_fetchAll only one row is read at open, and the rest come
    // through fetchMore().
    openReading(m_fetchAll ? -1 : 1);
}

void RowSet::openFirstRows(int rows)
{
    // Without m_fetchAll there is no later full read to defer, so this falls back to open().
    if (!m_fetchAll || rows <= 0) {
        open();
        return;
    }
    if (isOpen())
        return;
    openReading(rows, rows);
    // The cursor already ended within the first rows, so nothing is left to read.
    if (!m_cursorOpen)
        return;
    // A transaction that ends first leaves no row unread.
    m_restBeforeEnd = true;
    m_select->setBeforeCursorEnds([this] { readRestBeforeEnd(); });
    // The rest once the event loop runs again: after the views have shown the first rows.
    const quint64 opened = m_openSerial;
    QTimer::singleShot(0, this, [this, opened] {
        if (opened != m_openSerial || !m_cursorOpen)
            return; // closed, opened again, or read meanwhile
        try {
            fetchAll();
        } catch (const FbError& error) {
            // Errors become a signal here, because nothing above the event loop could catch them.
            emit restUnread(error.text());
        }
    });
}

void RowSet::readRestBeforeEnd()
{
    try {
        fetchAll();
    } catch (const FbError& error) {
        emit restUnread(error.text());
    }
}

bool RowSet::restDue() const
{
    // Worked example: with a first piece of 500, the 500th row read means the limit cut the
    // result, so the rest is due. If only 499 rows came, the result really ended.
    return m_firstPiece > 0 && !m_readingRest && m_firstPieceRows >= m_firstPiece;
}

// The statement `kept` when it is still prepared with `sql`, for this set's transaction and
// without parameters; otherwise `sql` prepared anew.
std::unique_ptr<FbStatement> RowSet::keptOrPrepared(std::unique_ptr<FbStatement>& kept, const QString& sql)
{
    // Reuse rebinds the statement to the current transaction and clears old parameter values. A
    // statement with other text is dropped and a new one is prepared.
    if (kept && kept->isPrepared() && kept->sql() == sql) {
        std::unique_ptr<FbStatement> statement = std::move(kept);
        statement->setTransaction(transaction());
        statement->clearParameters();
        return statement;
    }
    kept.reset();
    return std::make_unique<FbStatement>(transaction(), sql);
}

// The first piece ended with as many rows as it was allowed: the rest's select goes on after
// its last row, in the same transaction.
void RowSet::startRest()
{
    std::unique_ptr<FbStatement> rest = keptOrPrepared(m_restKept, m_restSentSql);
    // QStringList comparison: the names must match in order and case.
    if (rest->columnNames() != m_select->columnNames())
        throw FbError(QStringLiteral("%1: the rest's select reads other columns").arg(m_name));
    for (int i = 0; i < m_restParamNames.size(); ++i) {
        const QString& name = m_restParamNames.at(i);
        // Worked example: LAST_ID is bound to column ID of the last row of the first piece, looked
        // up among the visible columns only.
        if (name.startsWith(QLatin1String("LAST_"))) {
            const int column = columnIndex(name.mid(5));
            if (column < 0)
                throw FbError(QStringLiteral("%1: unknown column %2").arg(m_name, name.mid(5)));
            rest->setValue(i, m_lastRead.value(column));
        } else {
            rest->setValue(i, m_params.value(name));
        }
    }
    // The rest is executed before the first select is closed, so a failure here leaves the first
    // select in place.
    rest->execute();
    std::unique_ptr<FbStatement> first = std::move(m_select);
    first->close();
    if (m_keepPrepared)
        m_kept = std::move(first);
    m_select = std::move(rest);
    m_readingRest = true;
    // The callback belongs to one statement, so it is set again on the new select.
    if (m_restBeforeEnd)
        m_select->setBeforeCursorEnds([this] { readRestBeforeEnd(); });
}

void RowSet::openReading(int limit, int firstPiece)
{
    if (isOpen())
        return;
    if (m_sentSql.isEmpty())
        throw FbError(QStringLiteral("%1: no statement").arg(m_name));
    // Takes m_kept if it matches. When execute throws, that statement is destroyed with `select`.
    std::unique_ptr<FbStatement> select = keptOrPrepared(m_kept, m_sentSql);
    // With a rest's select the set's own reads the first piece (all of it for open()).
    const bool inPieces = !m_restSql.isEmpty();
    for (int i = 0; i < m_paramNames.size(); ++i) {
        // Without a first piece, FIRST_ROWS is set to the largest qint32, so the set's own select
        // reads everything.
        if (inPieces && m_paramNames.at(i) == QLatin1String("FIRST_ROWS"))
            select->setInt(i, firstPiece > 0 ? firstPiece : std::numeric_limits<qint32>::max());
        else
            select->setValue(i, m_params.value(m_paramNames.at(i)));
    }
    // Nothing in the set has changed yet, so a failing execute leaves the open state as it was.
    select->execute();
    m_readingRest = false;
    m_restBeforeEnd = false;
    // -1 turns off first-piece counting in readRow() and restDue().
    m_firstPiece = inPieces && firstPiece > 0 ? firstPiece : -1;
    m_firstPieceRows = 0;
    m_lastRead.clear();

    if (viewsFollow())
        emit rowsAboutToBeReset();
    m_select = std::move(select);
    m_cursorOpen = m_select->hasCursor();
    m_columns.clear();
    m_ownSource.clear();
    m_sideNames.clear();
    m_sideSource.clear();
    m_sideBlob.clear();
    const QStringList selected = m_select->columnNames();
    // Worked example: for a select of ID, NOTE, NAME with NOTE as a side column, m_columns is [ID,
    // NAME], m_ownSource is [0, 2] and m_sideSource is [1].
    for (int i = 0; i < selected.size(); ++i) {
        if (m_sideColumns.contains(selected.at(i), Qt::CaseInsensitive)) {
            m_sideNames << selected.at(i);
            m_sideSource << i;
            m_sideBlob << m_select->currentRow().isBlob(i);
        } else {
            m_columns << selected.at(i);
            m_ownSource << i;
        }
    }
    // Raw-column names that match no visible column are ignored.
    m_raw.fill(false, m_columns.size());
    for (const QString& raw : std::as_const(m_rawColumns)) {
        const int i = columnIndex(raw);
        if (i >= 0)
            m_raw[i] = true;
    }
    m_rows.clear();
    m_state = State::Browse;
    m_modified = false;
    m_newRow = -1;
    m_oldValues.clear();
    // Incremented before reading, so a timer from an earlier open no longer matches.
    ++m_openSerial;
    try {
        while ((limit < 0 || m_rows.size() < limit) && readRow(m_rows)) {
        }
    } catch (...) {
        m_select.reset();
        m_cursorOpen = false;
        m_state = State::Inactive;
        m_rows.clear();
        if (viewsFollow())
            emit rowsReset();
        throw;
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    // rowsRead is emitted even when views are not following.
    emit rowsRead();
    if (viewsFollow()) {
        emit rowsReset();
        emit currentChanged(m_current);
    }
    run(Event::AfterOpen);
}

// Fills the set from the given values without a statement. m_cursorOpen stays false, so no more
// rows can be fetched.
void RowSet::openWith(const QStringList& columns, const QVector<QVector<QVariant>>& rows)
{
    close();
    if (viewsFollow())
        emit rowsAboutToBeReset();
    m_cursorOpen = false;
    m_columns = columns;
    m_ownSource.clear();
    for (int i = 0; i < columns.size(); ++i)
        m_ownSource << i;
    m_sideNames.clear();
    m_sideSource.clear();
    m_sideBlob.clear();
    m_raw.fill(false, m_columns.size());
    for (const QString& raw : std::as_const(m_rawColumns)) {
        const int i = columnIndex(raw);
        if (i >= 0)
            m_raw[i] = true;
    }
    m_rows.clear();
    for (const QVector<QVariant>& values : rows) {
        Row row;
        row.values = values;
        // Short rows are padded with invalid values and long rows are cut to the column count.
        row.values.resize(m_columns.size());
        row.id = m_nextId++;
        m_rows.append(row);
    }
    m_state = State::Browse;
    m_modified = false;
    m_newRow = -1;
    m_oldValues.clear();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    emit rowsRead();
    if (viewsFollow()) {
        emit rowsReset();
        emit currentChanged(m_current);
    }
    run(Event::AfterOpen);
}

// Runs the statement once with the current parameters. The set stays closed and no rows are kept.
void RowSet::execSql()
{
    close();
    if (m_sentSql.isEmpty())
        throw FbError(QStringLiteral("%1: no statement").arg(m_name));
    FbStatement st(transaction(), m_sentSql);
    for (int i = 0; i < m_paramNames.size(); ++i)
        st.setValue(i, m_params.value(m_paramNames.at(i)));
    st.execute();
}

void RowSet::close()
{
    // An open set or a leftover statement goes through the full close and its signals.
    if (!isOpen() && !m_select)
        return;
    if (viewsFollow())
        emit rowsAboutToBeReset();
    // Makes any pending deferred read return without reading.
    ++m_openSerial;
    // A statement reading the rest is always kept for reuse. The first select is kept only with
    // m_keepPrepared.
    if (m_select && m_readingRest) {
        m_select->close();
        m_restKept = std::move(m_select);
    } else if (m_keepPrepared && m_select) {
        m_select->close();
        m_kept = std::move(m_select);
    }
    // Covers the case where neither branch moved the statement out.
    m_select.reset();
    m_readingRest = false;
    m_restBeforeEnd = false;
    m_firstPiece = -1;
    m_cursorOpen = false;
    m_rows.clear();
    m_columns.clear();
    m_state = State::Inactive;
    m_current = -1;
    m_eof = true;
    m_modified = false;
    m_newRow = -1;
    m_oldValues.clear();
    if (viewsFollow())
        emit rowsReset();
}

// Returns false once the cursor has ended, without touching m_select.
bool RowSet::readRow(QVector<Row>& into)
{
    if (!m_cursorOpen)
        return false;
    bool got = false;
    try {
        got = m_select->fetch();
        // The first piece reached its limit, so the rest's select takes over and its first row is
        // fetched in the same call.
        if (!got && restDue()) {
            startRest();
            got = m_select->fetch();
        }
    } catch (const FbError&) {
        // The cursor ended with its transaction: what was read so far stays.
        m_cursorOpen = false;
        throw;
    }
    // The end of the cursor closes the statement once. Later calls stop at the check for
    // m_cursorOpen.
    if (!got) {
        m_cursorOpen = false;
        m_select->close();
        return false;
    }
    Row row;
    row.id = m_nextId++;
    row.values.resize(m_columns.size());
    // Straight from the row message: the columns are described once per statement, and a
    // value that is not a blob converts as FbStatement::value() converts it.
    const FbRow& message = m_select->currentRow();
    const std::vector<FbRow::Column>& described = message.columns();
    const unsigned char* bytes = message.message();
    const TextCodec& codec = m_select->codec();
    QVariant* values = row.values.data();
    for (int i = 0; i < m_columns.size(); ++i) {
        const int source = m_ownSource.at(i);
        const FbRow::Column& c = described[size_t(source)];
        // The null indicator is read straight from the message. A nonzero value leaves the value
        // as an invalid QVariant.
        ISC_SHORT null = 0;
        std::memcpy(&null, bytes + c.nullOffset, sizeof null);
        if (null)
            continue;
        // Raw columns come as blob bytes. Other blobs go through FbStatement::value(), and
        // everything else is converted from the message bytes.
        if (m_raw.at(i))
            values[i] = QVariant(m_select->blob(source));
        else if (c.type == SQL_BLOB)
            values[i] = m_select->value(source);
        else
            values[i] = FbRow::valueAt(c, bytes + c.offset, codec);
    }
    if (!m_sideNames.isEmpty()) {
        for (int i = 0; i < m_sideNames.size(); ++i) {
            const int source = m_sideSource.at(i);
            if (m_select->isNull(source))
                continue;
            // The side vector is allocated only when a value is not NULL. sideValue() reads it
            // with value(i), so an empty vector gives invalid values.
            if (row.side.isEmpty()) // most rows carry none
                row.side.resize(m_sideNames.size());
            // A side blob is held as its id, not its contents.
            row.side[i] = m_sideBlob.at(i) ? QVariant(qulonglong(m_select->currentRow().blobId(source)))
                                           : m_select->value(source);
        }
    }
    // Counts toward restDue() and keeps the last row for the LAST_ parameters.
    if (m_firstPiece > 0 && !m_readingRest) {
        ++m_firstPieceRows;
        m_lastRead = row.values;
    }
    into.append(std::move(row));
    return true;
}

int RowSet::columnIndex(const QString& column) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSet::columnOrThrow(const QString& column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw FbError(QStringLiteral("%1: unknown column %2").arg(m_name, column));
    return i;
}

bool RowSet::canFetchMore() const
{
    return m_cursorOpen;
}

int RowSet::fetchMore(int count)
{
    const int before = rowCount();
    // A pending new row stays where it is; fetched rows go after the stored ones.
    QVector<Row> fetched;
    while (int(fetched.size()) < count && readRow(fetched)) {
    }
    const int got = int(fetched.size());
    if (got == 0)
        return 0;
    // Worked example: with 10 stored rows and a new row at 10, before is 11 and at is 10. 64
    // fetched rows go to 10..73, and the new row moves to 74.
    const int at = m_state == State::Insert && m_newRow == before - 1 ? before - 1 : before;
    if (viewsFollow())
        emit rowsAboutToBeInserted(at, at + got - 1);
    for (int i = 0; i < got; ++i)
        m_rows.insert(at + i, fetched.at(i));
    // The current row moves only when it is the pending new row, the one row at or after `at`.
    if (m_newRow >= at)
        m_newRow += got;
    if (m_current >= at && m_current < before)
        m_current += got;
    if (viewsFollow())
        emit rowsInserted(at, at + got - 1);
    return got;
}

void RowSet::fetchAll()
{
    // readRow() clears m_cursorOpen at the end of the cursor or on an error, so this loop ends. An
    // error propagates to the caller.
    while (m_cursorOpen)
        fetchMore(256);
}

int RowSet::recordCount()
{
    fetchAll();
    // A pending new row is not counted.
    return rowCount() - (m_state == State::Insert ? 1 : 0);
}

QVector<QVector<QVariant>> RowSet::heldRows() const
{
    // Copies only the visible values. Side values and ids are not kept, and a closed set gives an
    // empty list.
    QVector<QVector<QVariant>> rows;
    if (!isOpen())
        return rows;
    rows.reserve(m_rows.size());
    for (const Row& row : std::as_const(m_rows))
        rows.append(row.values);
    return rows;
}

void RowSet::restoreRows(const QVector<QVector<QVariant>>& rows)
{
    if (!isOpen())
        return;
    checkBrowseMode();
    // Reads the rest first, so the cursor cannot add rows after the replaced ones.
    fetchAll();
    if (viewsFollow())
        emit rowsAboutToBeReset();
    m_rows.clear();
    // Every row gets a new id, so earlier bookmarks no longer match.
    for (const QVector<QVariant>& values : rows) {
        Row row;
        row.values = values;
        row.values.resize(m_columns.size());
        row.id = m_nextId++;
        m_rows.append(row);
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    if (viewsFollow()) {
        emit rowsReset();
        emit currentChanged(m_current);
    }
}

QVariant RowSet::sideValue(int row, const QString& column) const
{
    // Out-of-range rows, unknown names and NULL side values all give an invalid QVariant.
    if (row < 0 || row >= m_rows.size())
        return {};
    for (int i = 0; i < m_sideNames.size(); ++i)
        if (m_sideNames.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).side.value(i);
    return {};
}

QVariant RowSet::valueAt(int row, int column) const
{
    // Also covers no current row (-1) and an unknown column (-1 from columnIndex).
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return {};
    return m_rows.at(row).values.at(column);
}

QVariant RowSet::value(const QString& column) const
{
    return valueAt(m_current, columnIndex(column));
}

QVariant RowSet::value(int column) const
{
    return valueAt(m_current, column);
}

void RowSet::setCurrent(int row)
{
    // No signal is emitted when the row does not change.
    if (row == m_current)
        return;
    m_current = row;
    if (viewsFollow())
        emit currentChanged(row);
}

bool RowSet::setCurrentRow(int row)
{
    if (!isOpen())
        return false;
    checkBrowseMode();
    // Fetches 64 rows at a time until the row is held or the cursor ends.
    while (row >= rowCount() && canFetchMore())
        fetchMore(64);
    if (row < 0 || row >= rowCount())
        return false;
    m_eof = false;
    setCurrent(row);
    return true;
}

bool RowSet::first()
{
    if (!isOpen())
        return false;
    checkBrowseMode();
    m_eof = m_rows.isEmpty();
    setCurrent(m_rows.isEmpty() ? -1 : 0);
    return !m_eof;
}

bool RowSet::next()
{
    if (!isOpen())
        return false;
    checkBrowseMode();
    // Fetches one batch of 64 at the end of the held rows. When there is still no next row, eof is
    // set and the current row stays.
    if (m_current + 1 >= rowCount() && canFetchMore())
        fetchMore(64);
    if (m_current + 1 >= rowCount()) {
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1);
    return true;
}

bool RowSet::prior()
{
    if (!isOpen())
        return false;
    checkBrowseMode();
    // Eof is cleared even when the current row is already the first, in which case false is
    // returned.
    m_eof = false;
    if (m_current <= 0)
        return false;
    setCurrent(m_current - 1);
    return true;
}

bool RowSet::last()
{
    if (!isOpen())
        return false;
    checkBrowseMode();
    // Reads everything, so the last row is the last row of the result.
    fetchAll();
    m_eof = m_rows.isEmpty();
    setCurrent(int(m_rows.size()) - 1);
    return !m_eof;
}

bool RowSet::sameValue(const QVariant& a, const QVariant& b) const
{
    // NULL and invalid values equal each other and nothing else.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return (!a.isValid() || a.isNull()) && (!b.isValid() || b.isNull());
    // Compared as doubles when either side is floating, otherwise as integers. Worked examples:
    // int 3 equals qlonglong 3, and 3 does not equal 3.5.
    if (isNumber(a) && isNumber(b)) {
        if (a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double
            || a.typeId() == QMetaType::Float || b.typeId() == QMetaType::Float)
            return a.toDouble() == b.toDouble();
        return a.toLongLong() == b.toLongLong();
    }
    // A number never equals a non-number, so int 3 does not equal the string "3".
    if (isNumber(a) != isNumber(b))
        return false;
    return a == b;
}

bool RowSet::locate(const QStringList& columns, const QVariantList& values)
{
    if (!isOpen() || columns.size() != values.size())
        return false;
    checkBrowseMode();
    // Unknown columns throw before any row is read.
    QVector<int> idx;
    for (const QString& c : columns)
        idx.append(columnOrThrow(c));
    fetchAll();
    // The first match in row order becomes current.
    for (int r = 0; r < m_rows.size(); ++r) {
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k)
            match = sameValue(m_rows.at(r).values.at(idx.at(k)), values.at(k));
        if (match) {
            m_eof = false;
            setCurrent(r);
            return true;
        }
    }
    return false;
}

RowSet::Bookmark RowSet::bookmark() const
{
    // 0 stands for no row, and gotoBookmark() rejects it.
    if (m_current < 0 || m_current >= m_rows.size())
        return 0;
    return m_rows.at(m_current).id;
}

bool RowSet::gotoBookmark(Bookmark bookmark)
{
    if (!isOpen() || bookmark == 0)
        return false;
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.at(r).id == bookmark) {
            // Runs only after the row is found, so an unknown bookmark leaves the pending change
            // untouched.
            checkBrowseMode();
            // The pending change may have been a new row before this one that was dropped.
            for (int k = 0; k < m_rows.size(); ++k)
                if (m_rows.at(k).id == bookmark) {
                    m_eof = false;
                    setCurrent(k);
                    return true;
                }
            return false;
        }
    return false;
}
