#include "firebird/FbImmediate.h"

#include "firebird/FbConnectionImpl.h"
#include "firebird/FbStatementCount.h"
#include "firebird/FbStatus.h"
#include "firebird/FbTransactionImpl.h"
#include "firebird/TextCodec.h"

namespace {

constexpr unsigned kDialect = 1;

// Frees the engine's statement on every way out.
struct FreeStatement
{
    Firebird::IStatement* statement;
    ~FreeStatement()
    {
        FbStatus st;
        statement->free(st.get()); // releases on success
        if (st.failed())
            statement->release();
    }
};

bool plainType(unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_ddl:
    case isc_info_sql_stmt_set_generator:
        return true;
    default:
        return false;
    }
}

} // namespace

bool FbImmediate::runPlain(FbTransaction& transaction, const QString& sql)
{
    // A parameter marker, or a question mark in a literal: FbStatement binds them.
    if (sql.contains(QLatin1Char('?')))
        return false;
    FbConnection::Impl* conn = transaction.connection().impl();
    const std::shared_ptr<FbTxState>& tx = transaction.impl()->state;
    if (!conn->session || !conn->session->isOpen() || !tx->handle || tx->session != conn->session)
        return false; // FbStatement says what is wrong
    FbSession& session = *conn->session;
    const QByteArray text = session.codec->encode(sql);
    FbStatus st;
    Firebird::IStatement* prepared = session.attachment->prepare(
        st.get(), tx->handle, static_cast<unsigned>(text.size()), text.constData(), kDialect,
        Firebird::IStatement::PREPARE_PREFETCH_TYPE | Firebird::IStatement::PREPARE_PREFETCH_FLAGS);
    st.check();
    const FreeStatement release{prepared};
    const unsigned type = prepared->getType(st.get());
    st.check();
    const unsigned flags = prepared->getFlags(st.get());
    st.check();
    if (!plainType(type) || (flags & Firebird::IStatement::FLAG_HAS_CURSOR) != 0)
        return false;
    countFbStatementExecution();
    ++tx->changeSerial;
    prepared->execute(st.get(), tx->handle, nullptr, nullptr, nullptr, nullptr);
    st.check();
    tx->setPendingWork(true);
    return true;
}
