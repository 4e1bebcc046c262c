#include "firebird/FbStatement.h"
#include "base/LongRead.h"
#include "firebird/FbStatementCount.h"

#include <atomic>

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbParameters.h"
#include "firebird/FbRow.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransaction.h"
#include "firebird/FbTransactionImpl.h"

#include <QDateTime>

#include <limits>

namespace {
constexpr unsigned kDialect = 1;
}

struct FbStatement::Impl final : FbSessionMember
{
    std::shared_ptr<FbSession> session;   // of the connection the statement was prepared on
    std::shared_ptr<FbTxState> transaction;
    Firebird::IStatement* statement = nullptr;
    Firebird::IMessageMetadata* input = nullptr;
    Firebird::IResultSet* cursor = nullptr;
    bool hasCursor = false;
    bool writes = false; // executing it changes data or metadata
    bool singletonPending = false; // EXECUTE PROCEDURE output not yet handed out by fetch()
    bool atEnd = false;
    FbParameters parameters;
    FbRow row;
    std::function<void()> beforeCursorEnds;
    FbStatus fetchStatus; // one for every fetch: a status object is made and freed per call otherwise

    ~Impl() { release(); }

    void closeCursor()
    {
        beforeCursorEnds = nullptr;
        row.invalidate();
        singletonPending = false;
        atEnd = false;
        if (cursor) {
            FbStatus st;
            cursor->close(st.get()); // releases on success
            if (st.failed())
                cursor->release();
            cursor = nullptr;
        }
    }

    void release()
    {
        closeCursor();
        parameters.resize(0);
        row.reset(nullptr);
        if (input) {
            input->release();
            input = nullptr;
        }
        if (statement) {
            FbStatus st;
            statement->free(st.get()); // releases on success
            if (st.failed())
                statement->release();
            statement = nullptr;
        }
        hasCursor = false;
        writes = false;
        if (session) {
            session->remove(this);
            session.reset();
        }
    }

    void transactionEnding(const FbTxState* tx) override
    {
        if (tx != transaction.get())
            return;
        if (cursor && beforeCursorEnds) {
            const std::function<void()> hook = std::move(beforeCursorEnds);
            beforeCursorEnds = nullptr;
            hook();
        }
        closeCursor();
    }

    void sessionClosing() override
    {
        // Called while the session walks its members: drop the handles, but leave the
        // unregistering to the session itself.
        std::shared_ptr<FbSession> keep = std::move(session);
        release();
    }

    const TextCodec& codec() const
    {
        static const TextCodec fallback;
        return session ? *session->codec : fallback;
    }

    // The open attachment and active transaction this statement runs in.
    Firebird::ITransaction* activeTransaction() const
    {
        if (!statement)
            throw FbError(QStringLiteral("The statement is not prepared."));
        if (!session || !session->isOpen())
            throw FbError(QStringLiteral("The database connection of the statement is closed."));
        if (!transaction->handle)
            throw FbError(QStringLiteral("The transaction of the statement is not active."));
        if (transaction->session != session)
            throw FbError(QStringLiteral("The transaction belongs to another connection than the statement."));
        return transaction->handle;
    }
};

FbStatement::FbStatement(FbTransaction& transaction, const QString& sql)
    : FbStatement(transaction)
{
    prepare(sql);
}

FbStatement::FbStatement(FbTransaction& transaction)
    : m_transaction(&transaction)
    , m_impl(std::make_unique<Impl>())
{
    m_impl->transaction = transaction.impl()->state;
}

FbStatement::~FbStatement() = default;

void FbStatement::prepare(const QString& sql)
{
    Impl& d = *m_impl;
    d.release();
    m_sql = sql;
    FbConnection::Impl* conn = m_transaction->connection().impl();
    if (!conn->session || !conn->session->isOpen())
        throw FbError(QStringLiteral("The database connection is closed."));
    std::shared_ptr<FbSession> session = conn->session;
    // Statement texts are sent in the connection character set NONE, encoded like the data.
    const QByteArray text = session->codec->encode(sql);
    FbStatus st;
    // The engine prepares inside a transaction; a statement prepared before its transaction
    // starts gets a short read-only one (the prepared statement outlives it).
    Firebird::ITransaction* tx = d.transaction->session == session ? d.transaction->handle : nullptr;
    Firebird::ITransaction* temporary = nullptr;
    if (!tx) {
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        temporary = session->attachment->startTransaction(st.get(), sizeof tpb, tpb);
        st.check();
        tx = temporary;
    }
    Firebird::IStatement* statement = session->attachment->prepare(
        st.get(), tx, static_cast<unsigned>(text.size()), text.constData(), kDialect,
        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    if (temporary) {
        FbStatus end;
        temporary->commit(end.get());
        if (end.failed())
            temporary->release();
    }
    st.check();
    d.statement = statement;
    d.session = session;
    session->add(&d);

    d.hasCursor = (statement->getFlags(st.get()) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    st.check();
    const unsigned type = statement->getType(st.get());
    st.check();
    switch (type) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_ddl:
    case isc_info_sql_stmt_put_segment:
    case isc_info_sql_stmt_exec_procedure:
    case isc_info_sql_stmt_set_generator:
        d.writes = true;
        break;
    default:
        d.writes = false;
        break;
    }
    d.input = statement->getInputMetadata(st.get());
    st.check();
    const unsigned inputs = d.input->getCount(st.get());
    st.check();
    d.parameters.resize(static_cast<int>(inputs));
    Firebird::IMessageMetadata* output = statement->getOutputMetadata(st.get());
    st.check();
    try {
        d.row.reset(output);
    } catch (...) {
        output->release();
        throw;
    }
    output->release();
}

bool FbStatement::isPrepared() const
{
    return m_impl->statement != nullptr;
}

void FbStatement::setTransaction(FbTransaction& transaction)
{
    m_impl->closeCursor();
    m_transaction = &transaction;
    m_impl->transaction = transaction.impl()->state;
}

int FbStatement::parameterCount() const
{
    return m_impl->parameters.count();
}

void FbStatement::setNull(int index)
{
    m_impl->parameters.setNull(index);
}

void FbStatement::setInt(int index, qint32 value)
{
    m_impl->parameters.setInteger(index, FbParameters::Kind::Int32, value);
}

void FbStatement::setSmallint(int index, qint16 value)
{
    m_impl->parameters.setInteger(index, FbParameters::Kind::Int16, value);
}

void FbStatement::setInt64(int index, qint64 value)
{
    m_impl->parameters.setInteger(index, FbParameters::Kind::Int64, value);
}

void FbStatement::setDouble(int index, double value)
{
    m_impl->parameters.setDouble(index, value);
}

void FbStatement::setText(int index, const QString& value)
{
    m_impl->parameters.setText(index, value);
}

void FbStatement::setBlob(int index, const QByteArray& bytes)
{
    m_impl->parameters.setBytes(index, bytes);
}

void FbStatement::setDateTime(int index, const QDateTime& value)
{
    m_impl->parameters.setTimestamp(index, value);
}

void FbStatement::setBool(int index, bool value)
{
    m_impl->parameters.setBoolean(index, value);
}

void FbStatement::setValue(int index, const QVariant& value)
{
    if (value.isNull()) {
        setNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        setBool(index, value.toBool());
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        setInt(index, value.toInt());
        break;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        setInt64(index, value.toLongLong());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        setDouble(index, value.toDouble());
        break;
    case QMetaType::QByteArray:
        setBlob(index, value.toByteArray());
        break;
    case QMetaType::QDateTime:
        setDateTime(index, value.toDateTime());
        break;
    case QMetaType::QDate:
        setDateTime(index, value.toDate().startOfDay());
        break;
    default:
        setText(index, value.toString());
        break;
    }
}

void FbStatement::clearParameters()
{
    m_impl->parameters.clear();
}

bool FbStatement::hasCursor() const
{
    return m_impl->hasCursor;
}

FbStatement::TransactionEffect FbStatement::transactionEffect() const
{
    Firebird::IStatement* statement = m_impl->statement;
    if (!statement)
        throw FbError(QStringLiteral("The statement is not prepared."));
    FbStatus st;
    const unsigned type = statement->getType(st.get());
    st.check();
    switch (type) {
    case isc_info_sql_stmt_start_trans:
        return TransactionEffect::StartsTransaction;
    case isc_info_sql_stmt_commit:
        return TransactionEffect::Commits;
    case isc_info_sql_stmt_rollback:
        return TransactionEffect::RollsBack;
    default:
        return TransactionEffect::None;
    }
}

namespace {
std::atomic<quint64> g_executions{0};
}

quint64 fbStatementExecutions()
{
    return g_executions.load();
}

void countFbStatementExecution()
{
    ++g_executions;
}

void FbStatement::execute()
{
    ++g_executions;
    LongRead::tick();
    Impl& d = *m_impl;
    d.closeCursor();
    Firebird::ITransaction* tx = d.activeTransaction();
    Firebird::IAttachment* att = d.session->attachment;
    d.parameters.build(d.input, att, tx, *d.session->codec);
    FbStatus st;
    if (d.hasCursor) {
        d.cursor = d.statement->openCursor(st.get(), tx, d.parameters.metadata(), d.parameters.buffer(),
                                           d.row.metadata(), 0);
        st.check();
        if (d.writes)
            d.transaction->setPendingWork(true);
        return;
    }
    ++d.transaction->changeSerial;
    d.statement->execute(st.get(), tx, d.parameters.metadata(), d.parameters.buffer(), d.row.metadata(),
                         d.row.buffer());
    st.check();
    if (d.writes)
        d.transaction->setPendingWork(true);
    if (d.row.count() > 0)
        d.singletonPending = true;
}

bool FbStatement::fetch()
{
    Impl& d = *m_impl;
    if (d.singletonPending) {
        d.singletonPending = false;
        d.atEnd = true;
        d.row.setCurrent(d.session->attachment, d.transaction->handle);
        return true;
    }
    if (d.atEnd) {
        d.row.invalidate();
        return false;
    }
    if (!d.cursor)
        throw FbError(QStringLiteral("Cannot fetch: the statement has no open cursor (execute it first)."));
    Firebird::ITransaction* tx = d.activeTransaction();
    LongRead::tick();
    FbStatus& st = d.fetchStatus;
    st.clear();
    const int rc = d.cursor->fetchNext(st.get(), d.row.buffer());
    st.check();
    if (rc == Firebird::IStatus::RESULT_OK) {
        d.row.setCurrent(d.session->attachment, tx);
        return true;
    }
    d.row.invalidate();
    d.atEnd = true;
    return false;
}

bool FbStatement::isOpen() const
{
    return m_impl->cursor != nullptr;
}

void FbStatement::close()
{
    m_impl->closeCursor();
}

void FbStatement::setBeforeCursorEnds(std::function<void()> hook)
{
    m_impl->beforeCursorEnds = m_impl->cursor ? std::move(hook) : nullptr;
}

int FbStatement::affectedRows() const
{
    Impl& d = *m_impl;
    if (!d.statement)
        return 0;
    const unsigned char items[] = {isc_info_sql_records, isc_info_end};
    unsigned char buffer[64] = {};
    FbStatus st;
    d.statement->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    st.check();
    // isc_info_sql_records, length, then (item, length, count) for select, insert, update, delete.
    if (buffer[0] != isc_info_sql_records)
        return 0;
    int total = 0;
    const unsigned char* p = buffer + 3;
    const unsigned char* end = buffer + sizeof buffer;
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (p + 2 > end)
            break;
        const int length = isc_vax_integer(reinterpret_cast<const ISC_SCHAR*>(p), 2);
        p += 2;
        if (p + length > end)
            break;
        const int count = isc_vax_integer(reinterpret_cast<const ISC_SCHAR*>(p), static_cast<short>(length));
        p += length;
        if (item == isc_info_req_insert_count || item == isc_info_req_update_count
            || item == isc_info_req_delete_count)
            total += count;
    }
    return total;
}

int FbStatement::columnCount() const
{
    return m_impl->row.count();
}

QStringList FbStatement::columnNames() const
{
    return m_impl->row.names();
}

int FbStatement::columnIndex(const QString& name) const
{
    return m_impl->row.indexOf(name);
}

int FbStatement::indexOf(const QString& name) const
{
    const int index = m_impl->row.indexOf(name);
    if (index < 0)
        throw FbError(QStringLiteral("The statement has no column named \"%1\".").arg(name));
    return index;
}

bool FbStatement::isNull(int column) const
{
    return m_impl->row.isNull(column);
}

qint32 FbStatement::integer(int column) const
{
    const qint64 v = m_impl->row.int64(column);
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
        throw FbError(QStringLiteral("The value %1 of column %2 does not fit into a 32-bit integer.")
                          .arg(v)
                          .arg(m_impl->row.names().value(column)));
    return static_cast<qint32>(v);
}

qint64 FbStatement::int64(int column) const
{
    return m_impl->row.int64(column);
}

double FbStatement::number(int column) const
{
    return m_impl->row.number(column);
}

QString FbStatement::text(int column) const
{
    return m_impl->row.text(column, m_impl->codec());
}

QByteArray FbStatement::blob(int column) const
{
    return m_impl->row.bytes(column);
}

const FbRow& FbStatement::currentRow() const
{
    return m_impl->row;
}

const TextCodec& FbStatement::codec() const
{
    return m_impl->codec();
}

QVariant FbStatement::value(int column) const
{
    return m_impl->row.value(column, m_impl->codec());
}
