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

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// An INSERT, UPDATE or DELETE that returns nothing, read from its words: it starts with one
// of them and has no RETURNING anywhere (also not in a literal or a name: such a statement
// takes the way through the statement's description). Its type needs no description then.
bool plainChangeByItsWords(QStringView sql)
{
    qsizetype end = 0;
    while (end < sql.size() && end < 7 && isWordChar(sql[end]))
        ++end;
    if (end < sql.size() && isWordChar(sql[end]))
        return false;
    const QStringView first = sql.left(end);
    if (first.compare(u"INSERT", Qt::CaseInsensitive) != 0 && first.compare(u"UPDATE", Qt::CaseInsensitive) != 0
        && first.compare(u"DELETE", Qt::CaseInsensitive) != 0)
        return false;
    return !sql.contains(u"RETURNING", Qt::CaseInsensitive);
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
    if (plainChangeByItsWords(sql)) {
        // prepared, executed and freed by the engine in one call
        countFbStatementExecution();
        ++tx->changeSerial;
        session.attachment->execute(st.get(), tx->handle, static_cast<unsigned>(text.size()), text.constData(),
                                    kDialect, nullptr, nullptr, nullptr, nullptr);
        st.check();
        tx->setPendingWork(true);
        return true;
    }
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
